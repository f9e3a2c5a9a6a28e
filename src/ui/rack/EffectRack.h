#pragma once

// The rack of the ten effect slots on the MAIN page. For now a panel that keeps the selected
// slot; the cards, reordering and type menus take its place. Message thread only.

#include "ui/common/PlaceholderPanel.h"

#include <functional>

class VondMurvAudioProcessor;

class EffectRack : public PlaceholderPanel
{
public:
    explicit EffectRack (VondMurvAudioProcessor& processor);

    // Told the slot whenever one is selected.
    std::function<void (int slot)> onSlotSelected;

    // Selects a slot (clamped to 0..9), stores it in the processor and tells onSlotSelected.
    void selectSlot (int slot);
    int getSelectedSlot() const noexcept { return selectedSlot; }

    // Follow a changed effect order and changed slot types.
    void relayoutFromOrder();
    void refreshTypes();

private:
    VondMurvAudioProcessor& processor;
    int selectedSlot = 0;
};
