#pragma once

// The vocabulary of the nine internal modulation sources (LFO 1..6, Displace, Affect, Alter):
// short names, kinds and their colours, and the two drag descriptions that carry a source.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondModSources
{
constexpr int numSources = 9;
constexpr int firstWander = 6;

// A description that selects a source in a matrix row or copies it onto another source.
inline constexpr const char* sourcePrefix = "vondmurv-modsource:";
// A description that asks to swap two sources' settings.
inline constexpr const char* swapPrefix = "vondmurv-modswap:";

// "LFO1".."LFO6", "DISP", "AFF", "ALT"; the index clamped to 0..8.
juce::String shortName (int source);

constexpr bool isLfo (int source) noexcept { return source < firstWander; }
constexpr bool sameKind (int a, int b) noexcept { return isLfo (a) == isLfo (b); }

// The kind's accent through the current theme: cyan for the LFOs, magenta for the wander sources.
juce::Colour kindColour (int source);
// The design colours behind kindColour.
constexpr juce::uint32 lfoColour = 0xff58cbfd;
constexpr juce::uint32 wanderColour = 0xffff4fd8;

// The prefix followed by source + 1 in decimal.
juce::var dragDescription (const char* prefix, int source);

// The source 0..8 carried by a description that begins with prefix, else -1.
int sourceWithPrefix (const juce::var& description, const char* prefix);
} // namespace VondModSources
