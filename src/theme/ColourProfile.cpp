/*
 * Converts the four hues and four gains to an XML element and back, with file versions that wrap
 * the same two functions. Both directions walk the two name tables by index, so entry k of a table
 * belongs to element k of the colour arrays.
 */
#include "theme/ColourProfile.h"

#include "ui/theme/ThemeSettings.h"
#include "xml/SafeXml.h"

#include <cmath>

namespace VondColourRecall
{
namespace
{
const char* const hueNames[] { "hueCyan", "huePurple", "hueMagenta", "hueBackground" };
const char* const gainNames[] { "brightCyan", "brightPurple", "brightMagenta", "brightBackground" };

// The attribute as a finite number, or nothing when it is absent or reads as nan or infinity.
std::optional<double> finiteAttribute (const juce::XmlElement& element, const char* name)
{
    if (! element.hasAttribute (name))
        return std::nullopt;
    // Passing through float turns a number beyond float range, such as 1e39, into infinity, which
    // the next test rejects.
    const auto value = (double) (float) element.getDoubleAttribute (name);
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

const std::array<float, 4>& designHues()
{
    // Taken once from a default-constructed Settings, so the returned reference stays valid and
    // later theme edits do not alter it.
    static const auto hues = VondTheme::Settings {}.hue;
    return hues;
}

std::unique_ptr<juce::XmlElement> makeColourProfile (const Colours& colours)
{
    auto element = std::make_unique<juce::XmlElement> (colourProfileTag);
    element->setAttribute ("version", 1);
    for (size_t k = 0; k < 4; ++k)
        element->setAttribute (hueNames[k], (double) colours.hues[k]);
    for (size_t k = 0; k < 4; ++k)
        element->setAttribute (gainNames[k], (double) colours.gains[k]);
    return element;
}

std::optional<Colours> readColourProfile (const juce::XmlElement* element)
{
    if (element == nullptr || ! element->getTagName().equalsIgnoreCase (colourProfileTag))
        return std::nullopt;

    Colours colours;
    for (size_t k = 0; k < 4; ++k)
    {
        const auto hue = finiteAttribute (*element, hueNames[k]);
        // A stored 400 becomes 360, while a missing hue takes the design hue of the same family.
        colours.hues[k] = hue ? juce::jlimit (0.0f, 360.0f, (float) *hue) : designHues()[k];
        colours.gains[k] = (float) finiteAttribute (*element, gainNames[k]).value_or (1.0);
    }
    return colours;
}

std::optional<Colours> readColourProfileFile (const juce::File& file)
{
    const auto xml = VondXml::readFile (file);
    // A null document from the reader passes through as no colours.
    return readColourProfile (xml.get());
}

bool writeColourProfileFile (const Colours& colours, const juce::File& file)
{
    return VondXml::writeFile (*makeColourProfile (colours), file);
}
} // namespace VondColourRecall
