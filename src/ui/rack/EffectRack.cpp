#include "ui/rack/EffectRack.h"

#include "processor/PluginProcessor.h"

EffectRack::EffectRack (VondMurvAudioProcessor& p)
    : PlaceholderPanel ("EFFECT RACK"), processor (p)
{
    selectedSlot = juce::jlimit (0, 9, processor.selectedSlot.load());
}

void EffectRack::selectSlot (int slot)
{
    selectedSlot = juce::jlimit (0, 9, slot);
    processor.selectedSlot.store (selectedSlot);
    if (onSlotSelected)
        onSlotSelected (selectedSlot);
}

void EffectRack::relayoutFromOrder() { repaint(); }

void EffectRack::refreshTypes() { repaint(); }
