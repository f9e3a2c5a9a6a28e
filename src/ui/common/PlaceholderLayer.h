#pragma once

// A hidden, always-on-top layer over the whole window that names what comes in its place and
// closes with its CLOSE button. The layers that are not built yet derive from it. Message thread
// only.

#include "ui/common/PlaceholderPanel.h"

class PlaceholderLayer : public PlaceholderPanel
{
public:
    explicit PlaceholderLayer (juce::String title);

    // Shows the layer in front of its siblings.
    void showLayer();

    void resized() override;

private:
    juce::TextButton closeButton { "CLOSE" };
};
