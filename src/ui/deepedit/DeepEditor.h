#pragma once

// The Deep Edit panel of the selected slot on the MAIN page. For now a panel that names the
// slot it shows. Message thread only.

#include "ui/common/PlaceholderPanel.h"

class VondMurvAudioProcessor;

class DeepEditor : public PlaceholderPanel
{
public:
    explicit DeepEditor (VondMurvAudioProcessor& processor);

    // Shows the slot (clamped to 0..9).
    void setSlot (int slot);
    int getSlot() const noexcept { return slot; }

private:
    VondMurvAudioProcessor& processor;
    int slot = 0;
};
