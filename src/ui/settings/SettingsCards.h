#pragma once

// The rounded, accent-framed cards the settings window draws: its panel, the UI page's colours
// panel, the colour profile dialog, the About page's dedication card and slideshow frame.
// Message thread (painting).

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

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

// One row of a dialog's file list: the file name without extension, the selected row on a
// rounded violet bar in bold white, odd rows faintly shaded. Rows outside the list draw nothing.
void paintFileRow (juce::Graphics&, const std::vector<juce::File>& files, int row, int width, int height, bool selected);

// The look the settings window's file dialogs share: title, help and status lines, the name
// field with its text shown while empty, and the file list.
void styleFileDialog (juce::Label& title, juce::Label& help, juce::Label& status, juce::TextEditor& nameEditor,
                      const juce::String& emptyNameText, juce::ListBox& list);
} // namespace VondSettingsCards
