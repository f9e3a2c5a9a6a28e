/*
 * Paints rounded cards and file rows and gives file dialogs their common look, as free functions
 * that keep no state between calls. draw fills before it outlines, so the frame stays visible on
 * top of the card. Card, frame and selection colours go through the theme's re-tinting when they
 * are painted, while the row text and the shading of odd rows use plain translucent or solid
 * white.
 */
#include "ui/settings/SettingsCards.h"

#include "ui/common/NameEditorStyle.h"
#include "ui/theme/ColourModel.h"

#include <algorithm>

namespace VondSettingsCards
{
void fill (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour designColour, float corner)
{
    g.setColour (VondTheme::themed (designColour, VondTheme::classify));
    g.fillRoundedRectangle (area, corner);
}

void outline (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::uint8 alpha, float thickness)
{
    // The alpha is set after theming, so the caller's value holds whatever alpha the themed accent
    // has.
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), VondTheme::cyan).withAlpha (alpha));
    // A 1 pixel line centred half a pixel inside the edge covers whole pixels instead of blurring
    // over two. An area 100 wide gives a frame 99 wide, and a width of 0 stays 0 instead of
    // becoming -1.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                            std::max (area.getHeight() - 1.0f, 0.0f), corner, thickness);
}

void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour designColour, float corner, juce::uint8 alpha, float thickness)
{
    fill (g, area, designColour, corner);
    outline (g, area, corner, alpha, thickness);
}

void paintFileRow (juce::Graphics& g, const std::vector<juce::File>& files, int row, int width, int height, bool selected)
{
    // A JUCE list may ask for rows past the last entry to fill its empty space, so the index is
    // checked before files is read.
    if (! juce::isPositiveAndBelow (row, (int) files.size()))
        return;
    if (selected)
    {
        g.setColour (VondTheme::themed (juce::Colour (0xff4f3b93), VondTheme::classify));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, 5.0f);
        g.setColour (juce::Colours::white);
    }
    else
    {
        if (row % 2 == 1)
            g.fillAll (juce::Colour (0x09ffffff));
        g.setColour (juce::Colour (0xd6ffffff));
    }
    g.setFont (juce::Font (12.5f, selected ? juce::Font::bold : juce::Font::plain));
    // Leaves 12 pixels free on both sides; a name too long for the rest ends in an ellipsis.
    g.drawText (files[(size_t) row].getFileNameWithoutExtension(), 12, 0, width - 24, height, juce::Justification::centredLeft, true);
}

void styleFileDialog (juce::Label& title, juce::Label& help, juce::Label& status, juce::TextEditor& nameEditor,
                      const juce::String& emptyNameText, juce::ListBox& list)
{
    const juce::Colour accent (0xff58cbfd), field (0xff090d1e);
    const auto style = [] (juce::Label& label, float height, bool bold, juce::Colour colour)
    {
        label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
        label.setJustificationType (juce::Justification::centredLeft);
        VondTheme::setColour (label, juce::Label::textColourId, colour);
    };
    style (title, 18.0f, true, accent);
    style (help, 12.0f, false, juce::Colour (0xb8ffffff));
    style (status, 11.5f, true, juce::Colour (0xc7ffffff));

    VondUi::styleNameEditor (nameEditor, emptyNameText);

    VondTheme::setColour (list, juce::ListBox::backgroundColourId, field);
    VondTheme::setColour (list, juce::ListBox::outlineColourId, juce::Colour (0xff4b3a80));
    list.setOutlineThickness (1);
    list.setRowHeight (30);
}
} // namespace VondSettingsCards
