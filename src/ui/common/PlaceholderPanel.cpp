/*
 * Paints a rounded, theme-tinted box with its title centred on it, and uses the title as component
 * ID too.
 */
#include "ui/common/PlaceholderPanel.h"

#include "ui/theme/ColourModel.h"

PlaceholderPanel::PlaceholderPanel (juce::String titleText)
    : title (std::move (titleText))
{
    setComponentID (title);
}

void PlaceholderPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (VondTheme::themed (juce::Colour (0xff0a0e22), -1));
    g.fillRoundedRectangle (area, 8.0f);
    g.setColour (VondTheme::themed (juce::Colour (0xff594ca1), -1));
    // The half-pixel inset keeps the 1 px outline inside the bounds, where it is not clipped.
    g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha (0.55f));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (title, getLocalBounds().reduced (12), juce::Justification::centred, 2);
}
