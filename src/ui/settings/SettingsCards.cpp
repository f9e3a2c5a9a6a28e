#include "ui/settings/SettingsCards.h"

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
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), VondTheme::cyan).withAlpha (alpha));
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f, std::max (area.getWidth() - 1.0f, 0.0f),
                            std::max (area.getHeight() - 1.0f, 0.0f), corner, thickness);
}

void draw (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour designColour, float corner, juce::uint8 alpha, float thickness)
{
    fill (g, area, designColour, corner);
    outline (g, area, corner, alpha, thickness);
}
} // namespace VondSettingsCards
