#pragma once

// The rounded, accent-framed cards the settings window draws: its panel, the UI page's colours
// panel, the colour profile dialog, the About page's dedication card and slideshow frame.
// Message thread (painting).

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondSettingsCards
{
// Fills the area as a rounded rectangle in the design colour re-tinted with the family chosen
// from the colour itself.
void fill (juce::Graphics&, juce::Rectangle<float> area, juce::Colour designColour, float corner);

// Frames the area, inset by half a pixel (sizes not below 0), in the cyan accent re-tinted as
// the cyan family with its alpha replaced.
void outline (juce::Graphics&, juce::Rectangle<float> area, float corner, juce::uint8 alpha, float thickness);

// fill, then outline.
void draw (juce::Graphics&, juce::Rectangle<float> area, juce::Colour designColour, float corner, juce::uint8 alpha, float thickness);
} // namespace VondSettingsCards
