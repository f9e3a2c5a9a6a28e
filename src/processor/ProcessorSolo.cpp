// Solo of one slot from its card's I|O button. Message thread.

#include "processor/PluginProcessor.h"

#include "processor/GuardedWrite.h"
#include "parameters/SlotIds.h"

namespace
{
// Soloing slot s saves the current bypasses, then writes 0 to the bypass of s and 1 to the others,
// all in one undo transaction; toggling s again writes the saved values back. soloSlot holds the
// soloed slot, or -1 for none. toggleSolo calls dropBrokenSolo first, so a solo whose bypasses
// were changed elsewhere counts as ended and the present bypasses are saved afresh.
bool bypassOn (juce::AudioProcessorValueTreeState& state, int slot)
{
    const auto* value = state.getRawParameterValue (VondEffects::slotBypassIdRef (slot));
    return value != nullptr && value->load() >= 0.5f;
}
} // namespace

void VondMurvAudioProcessor::dropBrokenSolo()
{
    if (soloSlot < 0)
        return;
    // A solo of slot 3 stands only while bypass 3 is off and the others are on. One slot that
    // differs ends it, and no bypass is written.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (bypassOn (apvts, slot) != (slot != soloSlot))
        {
            soloSlot = -1;
            return;
        }
}

void VondMurvAudioProcessor::toggleSolo (int slot)
{
    if (slot < 0 || slot >= VondEffects::numSlots)
        return;
    dropBrokenSolo();
    beginUndoTransaction ("Solo " + displayNameForSlot (slot));
    if (soloSlot == slot)
    {
        for (int i = 0; i < VondEffects::numSlots; ++i)
            VondEdits::writePlain (apvts.getParameter (VondEffects::slotBypassIdRef (i)), soloSavedBypass[(size_t) i] ? 1.0f : 0.0f);
        soloSlot = -1;
    }
    else
    {
        // Soloing another slot keeps the bypasses saved by the first solo.
        if (soloSlot < 0)
            for (int i = 0; i < VondEffects::numSlots; ++i)
                soloSavedBypass[(size_t) i] = bypassOn (apvts, i);
        for (int i = 0; i < VondEffects::numSlots; ++i)
            VondEdits::writePlain (apvts.getParameter (VondEffects::slotBypassIdRef (i)), i == slot ? 0.0f : 1.0f);
        soloSlot = slot;
    }
    endUndoTransaction();
}
