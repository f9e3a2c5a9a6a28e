/*
 * Converts interface settings to and from XML and turns an edit into one chain of effects. The
 * free functions translate between a document and a SettingsDocument, clamping on the way in,
 * without touching the disk. Manager holds the live copy: a setter clamps and compares,
 * applyOffsets feeds the colour model, and commit publishes to the recall store, arms the delayed
 * save and broadcasts. Code that edits settings or palettes directly has to call commit itself,
 * after applyOffsets when hues or gains changed.
 */
#include "ui/theme/ThemeManager.h"

#include "files/UserFolders.h"
#include "theme/ColourRecall.h"
#include "ui/theme/ColourModel.h"
#include "xml/SafeXml.h"

#include <cmath>

namespace VondTheme
{
namespace
{
const char* const rootTag = "VondMurvUiSettings";
const char* const hueNames[4] { "hueCyan", "huePurple", "hueMagenta", "hueBackground" };
const char* const brightNames[4] { "brightCyan", "brightPurple", "brightMagenta", "brightBackground" };

constexpr int firstUserSlot = 1;
constexpr int lastUserSlot = 16;
constexpr int oldLayoutSlots = 12;     // "palette0" .. "palette11"
constexpr int saveDelayMs = 400;
constexpr double broadcastIntervalMs = 25.0;
constexpr float changeTolerance = 1.0e-4f;

float clampHue (float degrees) { return juce::jlimit (0.0f, 360.0f, degrees); }
// The background may be dimmed to 0 or doubled, while an accent stays within 0.5 to 1.5: a gain of
// 0.2 is kept for the background and becomes 0.5 for cyan.
float clampGain (int family, float gain) { return family == background ? juce::jlimit (0.0f, 2.0f, gain) : juce::jlimit (0.5f, 1.5f, gain); }

// A decimal attribute, or the fallback when it is absent or no finite number.
float readNumber (const juce::XmlElement& xml, const char* name, float fallback)
{
    if (! xml.hasAttribute (name))
        return fallback;
    const double value = xml.getDoubleAttribute (name);
    return std::isfinite (value) ? (float) juce::jlimit (-1.0e6, 1.0e6, value) : fallback;
}

// The comma-separated pieces of an attribute, trimmed, blanks dropped.
juce::StringArray pieces (const juce::XmlElement& xml, const juce::String& name)
{
    juce::StringArray result;
    result.addTokens (xml.getStringAttribute (name), ",", {});
    result.trim();
    result.removeEmptyStrings (true);
    return result;
}

// Four finite numbers, or nothing.
bool readFour (const juce::StringArray& text, std::array<float, 4>& values)
{
    if (text.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
    {
        // Text without a number reads as 0 and is accepted. Values already written stay in the
        // array when a later one fails, so a caller must ignore the array after false.
        const double value = text[i].getDoubleValue();
        if (! std::isfinite (value))
            return false;
        values[(size_t) i] = (float) juce::jlimit (-1.0e6, 1.0e6, value);
    }
    return true;
}

// A slot counts as used when its four hues can be read; the gains are optional and stay at 1 when
// missing or malformed. Hues "370,10,-5,200" become 360, 10, 0 and 200.
PaletteSlot readPaletteSlot (const juce::XmlElement& xml, const juce::String& key)
{
    PaletteSlot slot;
    std::array<float, 4> hues {};
    if (! readFour (pieces (xml, key), hues))
        return slot;

    slot.used = true;
    for (size_t i = 0; i < 4; ++i)
        slot.hue[i] = clampHue (hues[i]);

    std::array<float, 4> gains {};
    // "userPalette3" leads to "userPaletteBright3". Keys of the older layout start with "palette"
    // and fail the test, so those slots keep gains of 1.
    if (key.startsWith ("userPalette") && readFour (pieces (xml, key.replace ("userPalette", "userPaletteBright")), gains))
        for (size_t i = 0; i < 4; ++i)
            slot.bright[i] = clampGain ((int) i, gains[i]);
    return slot;
}

// Exactly that many decimals, halves rounded up.
juce::String fixedDecimals (float value, int decimals)
{
    // With 2 decimals, 0.125 becomes 12.5, then 13 after adding a half and taking the floor, and
    // finally 0.13.
    const double scale = std::pow (10.0, decimals);
    return juce::String (std::floor ((double) value * scale + 0.5) / scale, decimals);
}

juce::String joinFixed (const std::array<float, 4>& values, int decimals)
{
    juce::StringArray text;
    for (const auto value : values)
        text.add (fixedDecimals (value, decimals));
    return text.joinIntoString (",");
}

juce::String userPaletteKey (int slot) { return "userPalette" + juce::String (slot); }
} // namespace

SettingsDocument readSettingsDocument (const juce::XmlElement* xml)
{
    SettingsDocument document;
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (rootTag))
        return document;

    auto& s = document.settings;
    document.factoryPalettesSeeded = xml->getBoolAttribute ("factoryPalettesSeeded", false);
    s.delayTimingCategories = juce::jlimit (1, 7, xml->getIntAttribute ("delayTimingCategories", s.delayTimingCategories));
    s.delayTimingByLength = xml->getBoolAttribute ("delayTimingByLength", s.delayTimingByLength);
    s.hideLfoLiveOutput = xml->getBoolAttribute ("hideLfoLiveOutput", s.hideLfoLiveOutput);
    s.hideWanderLiveOutput = xml->getBoolAttribute ("hideWanderLiveOutput", s.hideWanderLiveOutput);
    s.staticLfoDisplays = xml->getBoolAttribute ("staticLfoDisplays", s.staticLfoDisplays);
    s.scalingMode = juce::jlimit (0, 2, xml->getIntAttribute ("scalingMode", s.scalingMode));
    s.colourPresetRecall = xml->getBoolAttribute ("colourPresetRecall", s.colourPresetRecall);
    for (int f = 0; f < 4; ++f)
        s.hue[(size_t) f] = clampHue (readNumber (*xml, hueNames[f], defaultHue (f)));
    for (int f = 0; f < 4; ++f)
        s.bright[(size_t) f] = clampGain (f, readNumber (*xml, brightNames[f], 1.0f));

    bool userLayout = false;
    // One numbered user palette is enough to recognise the newer layout, even when the layout
    // attribute is absent.
    for (int n = firstUserSlot; n <= lastUserSlot && ! userLayout; ++n)
        userLayout = xml->hasAttribute (userPaletteKey (n));

    if (userLayout || xml->getBoolAttribute ("paletteLayoutR022", false))
    {
        for (int n = firstUserSlot; n <= lastUserSlot; ++n)
            document.palettes[(size_t) n] = readPaletteSlot (*xml, userPaletteKey (n));
    }
    else
    {
        // The older names count from 0, so "palette0" lands in slot 1 and "palette11" in slot 12;
        // slots 13 to 16 stay unused.
        for (int n = 1; n <= oldLayoutSlots; ++n)
            document.palettes[(size_t) n] = readPaletteSlot (*xml, "palette" + juce::String (n - 1));
    }
    return document;
}

std::unique_ptr<juce::XmlElement> makeSettingsDocument (const SettingsDocument& document)
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    const auto& s = document.settings;
    xml->setAttribute ("hideLfoLiveOutput", s.hideLfoLiveOutput ? 1 : 0);
    xml->setAttribute ("hideWanderLiveOutput", s.hideWanderLiveOutput ? 1 : 0);
    xml->setAttribute ("staticLfoDisplays", s.staticLfoDisplays ? 1 : 0);
    xml->setAttribute ("scalingMode", s.scalingMode);
    xml->setAttribute ("colourPresetRecall", s.colourPresetRecall ? 1 : 0);
    for (int f = 0; f < 4; ++f)
        xml->setAttribute (hueNames[f], (double) s.hue[(size_t) f]);
    for (int f = 0; f < 4; ++f)
        xml->setAttribute (brightNames[f], (double) s.bright[(size_t) f]);
    xml->setAttribute ("paletteLayoutR022", 1);
    xml->setAttribute ("factoryPalettesSeeded", document.factoryPalettesSeeded ? 1 : 0);
    xml->setAttribute ("delayTimingCategories", s.delayTimingCategories);
    xml->setAttribute ("delayTimingByLength", s.delayTimingByLength ? 1 : 0);

    for (int n = firstUserSlot; n <= lastUserSlot; ++n)
    {
        const auto& slot = document.palettes[(size_t) n];
        // An unused slot writes nothing, and reading back a missing attribute gives an unused slot
        // again.
        if (! slot.used)
            continue;
        xml->setAttribute (userPaletteKey (n), joinFixed (slot.hue, 2));
        xml->setAttribute ("userPaletteBright" + juce::String (n), joinFixed (slot.bright, 3));
    }
    return xml;
}

// The entry at index i belongs to slot i + 1. The background gain of 0 in the first scheme is
// valid because that family's range starts at 0.
const std::array<PaletteSlot, 4>& factoryPalettes()
{
    static const std::array<PaletteSlot, 4> schemes {
        PaletteSlot { true, { 230.0f, 228.31f, 229.5f, 230.0f }, { 1.0f, 1.0f, 1.0f, 0.0f } },
        PaletteSlot { true, { 116.03f, 189.42f, 10.37f, 277.36f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
        PaletteSlot { true, { 317.7f, 234.5f, 106.93f, 220.5f }, { 1.0f, 1.0f, 1.0f, 0.48f } },
        PaletteSlot { true, { 170.73f, 273.88f, 49.59f, 249.27f }, { 1.0f, 1.0f, 1.0f, 1.0f } },
    };
    return schemes;
}

// A used slot is kept, so a user's own palette survives. The flag is set even when no slot was
// free, and a factory slot cleared later is therefore not filled again.
bool seedFactoryPalettes (SettingsDocument& document)
{
    if (document.factoryPalettesSeeded)
        return false;
    for (size_t i = 0; i < factoryPalettes().size(); ++i)
        if (! document.palettes[i + 1].used)
            document.palettes[i + 1] = factoryPalettes()[i];
    document.factoryPalettesSeeded = true;
    return true;
}

//==============================================================================
void Manager::BroadcastThrottle::timerCallback()
{
    // Stopping first makes the timer fire once per start and leaves the callback free to start it
    // again.
    stopTimer();
    if (callback)
        callback();
}

Manager::Manager()
{
    load();
    applyOffsets (settings);
    publishColourRecall();
}

// Both timers stop before the last write. A change still waiting for its delayed save is written
// here, while a colour broadcast still waiting is dropped.
Manager::~Manager()
{
    stopTimer();
    throttle.stopTimer();
    if (dirty)
        save();
}

juce::File Manager::settingsFile()
{
    const auto file = VondColourRecall::settingsFile();
    file.getParentDirectory().createDirectory();
    return file;
}

juce::File Manager::colourProfileFolder()
{
    return VondFolders::userDocumentsFolder().getChildFile ("Colours");
}

void Manager::load()
{
    const auto xml = VondXml::readFile (settingsFile());
    auto loaded = readSettingsDocument (xml.get());
    const bool seeded = seedFactoryPalettes (loaded);

    settings = loaded.settings;
    palettes = loaded.palettes;
    factoryPalettesSeeded = loaded.factoryPalettesSeeded;
    // save works from the members, so the loaded values must be copied into them first.
    if (seeded)
        save();
}

SettingsDocument Manager::document() const
{
    return { settings, palettes, factoryPalettesSeeded };
}

// dirty is left as it is, so a timed save that is already pending still runs.
void Manager::save() const
{
    VondXml::writeFile (*makeSettingsDocument (document()), settingsFile());
}

void Manager::timerCallback()
{
    stopTimer();
    if (dirty)
    {
        dirty = false;
        save();
    }
}

void Manager::publishColourRecall()
{
    auto& store = VondColourRecall::store();
    for (size_t f = 0; f < 4; ++f)
    {
        store.hue[f].store (settings.hue[f]);
        store.bright[f].store (settings.bright[f]);
    }
    store.recall.store (settings.colourPresetRecall);
    // loaded is set last, so a reader that waits for it finds the values already in place.
    store.loaded.store (true);
}

// Publishing comes before the broadcast, so listeners find the store up to date. Each call
// restarts the save timer, so a drag whose steps follow closely is written once, after it ends.
void Manager::commit (bool coloursChanged)
{
    publishColourRecall();
    dirty = true;
    startTimer (saveDelayMs);
    broadcast (coloursChanged);
}

// Colour changes wait inside the 25 ms window; other changes go out at once. With the last
// broadcast at 1000 ms, a colour change at 1010 starts a 15 ms timer, one at 1018 finds it pending
// and returns, and at about 1025 the listeners get a single call and read the latest values.
void Manager::broadcast (bool coloursChanged)
{
    // The flag gathers across calls, so a colour change held back by the throttle is still
    // reported when a settings change goes out first.
    pendingColoursChanged = pendingColoursChanged || coloursChanged;
    const double now = juce::Time::getMillisecondCounterHiRes();

    if (coloursChanged)
    {
        if (broadcastPending)
            return;
        if (now - lastBroadcastMs < broadcastIntervalMs)
        {
            broadcastPending = true;
            throttle.callback = [this]
            {
                broadcastPending = false;
                // Passing false gets past the throttle; the gathered flag still tells the
                // listeners that colours changed.
                broadcast (false);
            };
            throttle.startTimer (juce::jmax (1, juce::roundToInt (lastBroadcastMs + broadcastIntervalMs - now)));
            return;
        }
    }

    // A waiting broadcast is absorbed by this one. The state is reset before the listeners run,
    // because a listener may change a setting and enter broadcast again.
    throttle.stopTimer();
    const bool flag = pendingColoursChanged;
    broadcastPending = false;
    pendingColoursChanged = false;
    lastBroadcastMs = now;
    callListeners (flag);
}

void Manager::broadcastThemeRefresh()
{
    callListeners (true);
}

void Manager::callListeners (bool coloursChanged)
{
    // In the order of registration (the framework's list calls the last added first); a
    // listener removed meanwhile is skipped, one added meanwhile waits for the next broadcast.
    const auto snapshot = listeners.getListeners();
    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            listener->uiSettingsChanged (coloursChanged);
}

void Manager::setColours (const std::array<float, 4>& hues, const std::array<float, 4>& gains)
{
    bool changed = false;
    for (int f = 0; f < 4; ++f)
    {
        const auto k = (size_t) f;
        // A non-finite entry keeps that family's current value while the others are still applied.
        const float hue = std::isfinite (hues[k]) ? clampHue (hues[k]) : settings.hue[k];
        const float gain = std::isfinite (gains[k]) ? clampGain (f, gains[k]) : settings.bright[k];
        changed = changed || std::abs (hue - settings.hue[k]) >= changeTolerance
                  || std::abs (gain - settings.bright[k]) >= changeTolerance;
        settings.hue[k] = hue;
        settings.bright[k] = gain;
    }
    if (! changed)
        return;
    // The offsets must be current before commit, because listeners may recolour through themed.
    applyOffsets (settings);
    commit (true);
}

void Manager::setFamilyHue (int family, float degrees)
{
    if (family >= 0 && family <= 3 && std::isfinite (degrees))
        setFamilyValue (settings.hue[(size_t) family], clampHue (degrees));
}

void Manager::setFamilyBrightness (int family, float gain)
{
    if (family >= 0 && family <= 3 && std::isfinite (gain))
        setFamilyValue (settings.bright[(size_t) family], clampGain (family, gain));
}

// field refers into settings, so the value written here is the one applyOffsets then reads.
void Manager::setFamilyValue (float& field, float clamped)
{
    if (std::abs (clamped - field) < changeTolerance)
        return;
    field = clamped;
    applyOffsets (settings);
    commit (true);
}

void Manager::storePalette (int slot)
{
    if (slot < firstUserSlot || slot > lastUserSlot)
        return;
    palettes[(size_t) slot] = PaletteSlot { true, settings.hue, settings.bright };
    commit (false);
}

void Manager::clearPalette (int slot)
{
    if (slot < firstUserSlot || slot > lastUserSlot)
        return;
    palettes[(size_t) slot] = PaletteSlot {};
    commit (false);
}

void Manager::applyPalette (int slot)
{
    if (slot < firstUserSlot || slot > lastUserSlot || ! palettes[(size_t) slot].used)
        return;
    const auto palette = palettes[(size_t) slot];
    setColours (palette.hue, palette.bright);
}

void Manager::setDelayTimingView (int categories, bool byLength)
{
    categories = juce::jlimit (1, 7, categories);
    // Compared after clamping, so asking for 9 categories while 7 is stored counts as no change.
    if (categories == settings.delayTimingCategories && byLength == settings.delayTimingByLength)
        return;
    settings.delayTimingCategories = categories;
    settings.delayTimingByLength = byLength;
    commit (false);
}

void Manager::randomiseVisible (const std::array<bool, 4>& brightnessMode, bool keepBackground)
{
    juce::Random random;
    random.setSeedRandomly();
    auto hues = settings.hue;
    auto gains = settings.bright;

    const auto wrap = [] (float degrees)
    {
        float wrapped = std::fmod (degrees, 360.0f);
        // fmod keeps the sign, so 20 - 95 = -75 needs the added 360 to become 285.
        return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
    };

    // The other hues are placed relative to cyan; when cyan is in brightness mode, its present hue
    // serves as the reference.
    float reference = hues[cyan];
    if (! brightnessMode[cyan])
    {
        reference = random.nextFloat() * 360.0f;
        hues[cyan] = reference;
    }
    // One shared direction puts purple 50 to 140 and magenta 165 to 255 degrees away on the same
    // way round. With reference 300, direction 1 and both draws at 0.5, purple is 395, wrapped to
    // 35, and magenta 510, wrapped to 150.
    const float direction = random.nextBool() ? 1.0f : -1.0f;
    if (! brightnessMode[purple])
        hues[purple] = wrap (reference + direction * (50.0f + random.nextFloat() * 90.0f));
    if (! brightnessMode[magenta])
        hues[magenta] = wrap (reference + direction * (165.0f + random.nextFloat() * 90.0f));
    if (! brightnessMode[background] && ! keepBackground)
        hues[background] = random.nextFloat() * 360.0f;

    for (const int f : { (int) cyan, (int) purple, (int) magenta })
        if (brightnessMode[(size_t) f])
            gains[(size_t) f] = random.nextFloat() + 0.5f;
    if (brightnessMode[background] && ! keepBackground)
        gains[background] = 0.5f + random.nextFloat() * 1.5f;

    setColours (hues, gains);
}
} // namespace VondTheme
