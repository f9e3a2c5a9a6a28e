/*
 * Shifts the hue and scales the brightness of design colours, family by family, from one state
 * shared by the whole process. applyOffsets and setTransientShift only change that state, so
 * colours set through setColour follow once retint has walked the component tree. setColour keeps
 * the untinted colour in the component's properties beside the tinted one it applies, and retint
 * starts again from that stored colour, so repeated changes do not add up.
 */
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace VondTheme
{
namespace
{
struct FamilyRow
{
    float hue;
    const char* name;
    float previewSaturation;
    float previewBrightness;
};

// The design hues, saturations and brightnesses of the accents 0xff58cbfd, 0xff8e63ff, 0xffff4fd8
// and of the background swatch.
constexpr FamilyRow families[4] {
    { 198.18184f, "CYAN ELEMENTS", 0.65217394f, 0.99215686f },
    { 256.53845f, "PURPLE ELEMENTS", 0.6117647f, 1.0f },
    { 313.29544f, "MAGENTA ELEMENTS", 0.6901961f, 1.0f },
    { 228.57141f, "BACKGROUND", 0.7f, 0.62f },
};

// The one theme state of the process.
struct State
{
    float offsets[4] { 0.0f, 0.0f, 0.0f, 0.0f };   // fractions of a turn, [0, 1)
    float gains[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    float transientShift = 0.0f;
    bool anyOffset = false;
};

State& state()
{
    static State instance;
    return instance;
}

// Below this nothing counts as an offset.
constexpr float offsetThreshold = 1.0e-6f;

// themed tests this flag before anything else, so each change of the state has to end here; a
// stale false would leave every colour untinted.
void updateAnyOffset()
{
    auto& s = state();
    bool any = std::abs (s.transientShift) > offsetThreshold;
    for (int f = 0; f < 4; ++f)
        any = any || std::abs (s.offsets[f]) > offsetThreshold || std::abs (s.gains[f] - 1.0f) > offsetThreshold;
    s.anyOffset = any;
}

// The fractional part, in [0, 1): a tiny negative value would otherwise round up to 1.
float fraction (float value)
{
    const float result = value - std::floor (value);
    return result < 1.0f ? result : 0.0f;
}

// The family a design colour belongs to, or -1 when it is never tinted.
int classifyColour (float hue, float saturation, float brightness)
{
    // Tested before saturation and hue, so a dark colour is background whatever its hue:
    // 0xff0e142c has brightness 44 / 255, about 0.17.
    if (brightness < 0.36f)
        return background;
    if (saturation < 0.25f)
        return -1;
    const float degrees = hue * 360.0f;
    if (degrees >= 165.0f && degrees < 228.0f)
        return cyan;
    if (degrees >= 228.0f && degrees < 292.0f)
        return purple;
    if (degrees >= 292.0f && degrees < 345.0f)
        return magenta;
    return -1;
}
} // namespace

float defaultHue (int family)
{
    return family >= 0 && family < 4 ? families[family].hue : 0.0f;
}

juce::String familyName (int family)
{
    return family >= 0 && family < 4 ? juce::String (families[family].name) : juce::String();
}

juce::Colour previewColour (int family, float hueDegrees, float gain)
{
    const auto& row = families[juce::jlimit (0, 3, family)];
    const float brightness = juce::jlimit (0.0f, 1.0f, row.previewBrightness * gain);
    return juce::Colour::fromHSV (fraction (hueDegrees / 360.0f), row.previewSaturation, brightness, 1.0f);
}

juce::Colour themed (juce::Colour colour, int family)
{
    const auto& s = state();
    if (! s.anyOffset)
        return colour;

    float h = 0.0f, sat = 0.0f, b = 0.0f;
    colour.getHSB (h, sat, b);

    if (family == classify)
        family = classifyColour (h, sat, b);
    if (family < 0 || family > 3)
        return colour;

    // The transient shift moves all four families alike, on top of their own offsets. The sum with
    // the hue may pass a full turn and is wrapped below: 0.55 + 0.6 gives 0.15.
    const float offset = s.offsets[family] + s.transientShift;
    const float gain = s.gains[family];
    if (offset == 0.0f && gain == 1.0f)
        return colour;

    return juce::Colour::fromHSV (fraction (h + offset), sat, juce::jlimit (0.0f, 1.0f, b * gain), 1.0f).withAlpha (colour.getAlpha());
}

const juce::Identifier& rawPrefixId()
{
    static const juce::Identifier prefix { "vmraw_" };
    return prefix;
}

void setColour (juce::Component& component, int colourId, juce::Colour designColour)
{
    const auto key = rawPrefixId().toString() + juce::String::toHexString ((juce::uint32) colourId);
    // A var has no unsigned 32-bit type, so an opaque colour is stored as a negative int; retint
    // casts it back through uint32 to the same bits.
    component.getProperties().set (juce::Identifier (key), (int) designColour.getARGB());
    component.setColour (colourId, themed (designColour));
}

void retint (juce::Component& component)
{
    const auto prefix = rawPrefixId().toString();
    const auto& properties = component.getProperties();
    for (int i = 0; i < properties.size(); ++i)
    {
        const auto name = properties.getName (i).toString();
        // The same property set can hold other entries, among them the colours JUCE itself keeps
        // for a component, so the prefix picks out the design colours. The hex digits after it are
        // the colour id.
        if (! name.startsWith (prefix))
            continue;
        const auto colourId = (int) (juce::uint32) name.substring (prefix.length()).getHexValue32();
        const auto design = juce::Colour ((juce::uint32) (int) properties.getValueAt (i));
        component.setColour (colourId, themed (design));
    }

    if (auto* themeable = dynamic_cast<Themeable*> (&component))
        themeable->themeChanged();

    for (auto* child : component.getChildren())
        retint (*child);

    // Only the page on the current tab is a child of the tabbed component. The other pages are
    // reached here, and the parent test keeps the current one from being done twice.
    if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (&component))
        for (int i = 0; i < tabs->getNumTabs(); ++i)
            if (auto* page = tabs->getTabContentComponent (i); page != nullptr && page->getParentComponent() != tabs)
                retint (*page);
}

void applyOffsets (const Settings& settings)
{
    auto& s = state();
    for (int f = 0; f < 4; ++f)
    {
        // A set hue of 180 in the first family is about 18.18 degrees below its design hue, or
        // -0.0505 of a turn, stored as 0.9495.
        s.offsets[f] = fraction ((settings.hue[(size_t) f] - families[f].hue) / 360.0f);
        s.gains[f] = settings.bright[(size_t) f];
    }
    updateAnyOffset();
}

void setTransientShift (float fractionOfTurn)
{
    // A NaN or infinite shift would spread through fraction into the tinted hues, so it counts as
    // no shift.
    state().transientShift = std::isfinite (fractionOfTurn) ? fractionOfTurn : 0.0f;
    updateAnyOffset();
}

float transientShift()
{
    return state().transientShift;
}

bool anyOffset()
{
    return state().anyOffset;
}

float familyOffset (int family)
{
    return family >= 0 && family < 4 ? state().offsets[family] : 0.0f;
}

float familyGain (int family)
{
    return family >= 0 && family < 4 ? state().gains[family] : 1.0f;
}
} // namespace VondTheme
