/*
 * Builds a hidden panel whose close button only hides it again, so it can be shown repeatedly.
 */
#include "ui/common/PlaceholderLayer.h"

PlaceholderLayer::PlaceholderLayer (juce::String titleText)
    : PlaceholderPanel (std::move (titleText))
{
    setVisible (false);
    setAlwaysOnTop (true);
    closeButton.setName ("closeButton");
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);
}

void PlaceholderLayer::showLayer()
{
    setVisible (true);
    toFront (false);
    resized();
}

void PlaceholderLayer::resized()
{
    // At width 500 the button spans 408 to 490; at width 60 it starts at 0 and shrinks to 60.
    closeButton.setBounds (juce::jmax (0, getWidth() - 92), 6, juce::jmin (getWidth(), 82), 28);
}
