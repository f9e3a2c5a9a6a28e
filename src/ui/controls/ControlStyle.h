#pragma once

// Colours and fonts the parameter controls share. Message thread only.

#include "ui/theme/ColourModel.h"

namespace VondControlStyle
{
// The caption colour: the cyan accent, re-tinted, at alpha 0xEB.
inline juce::Colour captionColour()
{
    return VondTheme::themed (juce::Colour (0xff58cbfd), VondTheme::cyan).withAlpha ((juce::uint8) 0xEB);
}

constexpr juce::uint32 murvAssignedFill = 0x8c58cbfd;
constexpr juce::uint32 murvIdleFill = 0xff151629;
constexpr juce::uint32 murvAssignedText = 0xffffffff;
constexpr juce::uint32 murvIdleText = 0xa6ffffff;
} // namespace VondControlStyle
