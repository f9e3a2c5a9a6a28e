/*
 * Holds the process-wide colour store, fills it from the settings file when no one has published
 * yet, and converts colours to and from the comma-separated text of a state. requestApply carries
 * loaded colours to the message thread, where the registered function receives them. The store's
 * fields are separate atomics, so a reader gets each value whole but not all of them as one
 * snapshot.
 */
#include "theme/ColourRecall.h"

#include "xml/Fields.h"
#include "xml/SafeXml.h"

#include <juce_events/juce_events.h>

#include <cmath>

namespace VondColourRecall
{
Store& store()
{
    static Store instance;
    return instance;
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VondMurv")
        .getChildFile ("ui-settings.xml");
}

namespace
{
// A number from the settings file, kept to the range the state's colour text allows; a text
// that is no finite number gives the default.
float readClamped (const juce::XmlElement& settings, const juce::String& name, float fallback, float low, float high)
{
    // A hue of 400 is kept as 360 and a brightness of 3 as 2.
    const auto value = VondXml::parseNumber (settings.getStringAttribute (name));
    return value ? (float) juce::jlimit ((double) low, (double) high, *value) : fallback;
}
} // namespace

void loadFromSettings (const juce::XmlElement* settings)
{
    auto& s = store();
    if (settings == nullptr)
        return;

    static const char* const families[] { "Cyan", "Purple", "Magenta", "Background" };
    // Recall needs all four hue attributes as well as the flag: without hueBackground it stays off
    // even when colourPresetRecall is true.
    bool allHues = true;
    for (size_t k = 0; k < 4; ++k)
    {
        const juce::String hueName = juce::String ("hue") + families[k];
        allHues = allHues && settings->hasAttribute (hueName);
        s.hue[k].store (readClamped (*settings, hueName, 0.0f, 0.0f, 360.0f));
        s.bright[k].store (readClamped (*settings, juce::String ("bright") + families[k], 1.0f, 0.0f, 2.0f));
    }
    s.recall.store (allHues && settings->getBoolAttribute ("colourPresetRecall", false));
}

void loadFromSettingsFile (const juce::File& file)
{
    const auto settings = VondXml::readFile (file);
    loadFromSettings (settings.get());
}

juce::String formatHueList (const Colours& colours)
{
    // Fixed decimals, halves away from zero.
    auto fixed = [] (float value, int decimals)
    {
        // With two decimals the scale is 100: 123.456 becomes 12345.6, rounds to 12346 and is
        // written as 123.46.
        const double scale = std::pow (10.0, decimals);
        return juce::String (std::round ((double) value * scale) / scale, decimals);
    };

    juce::StringArray numbers;
    for (const auto hue : colours.hues)
        numbers.add (fixed (hue, 2));

    bool neutral = true;
    for (const auto gain : colours.gains)
        neutral = neutral && std::abs (gain - 1.0f) <= 0.0001f;
    // One changed gain brings in all four, because parseHueList accepts 4 or 8 numbers and nothing
    // between.
    if (! neutral)
        for (const auto gain : colours.gains)
            numbers.add (fixed (gain, 3));
    return numbers.joinIntoString (",");
}

std::optional<Colours> parseHueList (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, ",", {});
    // This also bounds the index into the eight-element array below.
    if (tokens.size() != 4 && tokens.size() != 8)
        return std::nullopt;
    std::array<double, 8> values {};
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto value = VondXml::parseNumber (tokens[i]);
        if (! value)
            return std::nullopt;
        values[(size_t) i] = *value;
    }

    Colours colours;
    for (size_t k = 0; k < 4; ++k)
    {
        colours.hues[k] = (float) juce::jlimit (0.0, 360.0, values[k]);
        // Gains follow the hues, so family k has its gain at 4 + k. With four numbers the gains
        // keep their initial 1.
        if (tokens.size() == 8)
            colours.gains[k] = (float) juce::jlimit (0.0, 2.0, values[4 + k]);
    }
    return colours;
}

void ensureLoaded()
{
    auto& s = store();
    // Concurrent first callers wait until the load is done. If a manager has already published,
    // the single run is spent without reading the file.
    std::call_once (s.once, [&s]
    {
        if (s.loaded.load())
            return;
        loadFromSettingsFile (settingsFile());
    });
}

void requestApply (const std::array<float, 4>& hues, const std::array<float, 4>& gains)
{
    // The recall flag may come from the settings file, so it must be loaded before it is tested.
    ensureLoaded();
    auto& s = store();
    if (! s.recall.load() || s.apply.load() == nullptr)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;

    // The arrays are copied because the caller's may be gone when this runs. The function is
    // loaded again, since it may have been unregistered meanwhile.
    juce::MessageManager::callAsync ([hues, gains]
    {
        if (auto* apply = store().apply.load())
            apply (hues, gains);
    });
}
} // namespace VondColourRecall
