/*
 * Supplies the names and theme colours of the sources, and writes and parses the drag texts that
 * carry a source number.
 */
#include "ui/modulation/ModSources.h"

#include "ui/theme/ColourModel.h"

#include <cstring>

namespace VondModSources
{
juce::String shortName (int source)
{
    static const char* const names[numSources] { "LFO1", "LFO2", "LFO3", "LFO4", "LFO5", "LFO6", "DISP", "AFF", "ALT" };
    return names[juce::jlimit (0, numSources - 1, source)];
}

juce::Colour kindColour (int source)
{
    return isLfo (source) ? VondTheme::themed (juce::Colour (lfoColour), 0)
                          : VondTheme::themed (juce::Colour (wanderColour), 2);
}

juce::var dragDescription (const char* prefix, int source)
{
    return juce::String (prefix) + juce::String (source + 1);
}

int sourceWithPrefix (const juce::var& description, const char* prefix)
{
    const auto text = description.toString();
    const auto prefixLength = std::strlen (prefix);
    // The length check comes first so that memcmp never reads past the end of a shorter text.
    if ((size_t) text.getNumBytesAsUTF8() < prefixLength || std::memcmp (text.toRawUTF8(), prefix, prefixLength) != 0)
        return -1;

    // The text counts from 1: "vondmurv-modsource:7" gives 6. A missing number parses as 0 and so
    // gives -1.
    const auto n = text.fromFirstOccurrenceOf (":", false, false).getIntValue();
    return n - 1 >= 0 && n - 1 < numSources ? n - 1 : -1;
}
} // namespace VondModSources
