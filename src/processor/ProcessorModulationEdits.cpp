// Matrix edits made from the interface: MURV assignment, the MULTIBAND PANNER link upkeep of MURV
// rows, the modulation ring summary, and copy and swap between internal sources. Message thread.

#include "processor/PluginProcessor.h"

#include "processor/GuardedWrite.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"

namespace
{
using namespace VondParameters;

// The value a row's source parameter holds for MURV. Those values use 0 for no source, unlike the
// zero-based indices taken by the copy and swap functions below.
constexpr int murvSource = 16;

using VondEdits::isOn;
using VondEdits::plainOf;
using VondEdits::roundedOf;

bool isBandPanKey (int key) { return key >= 70 && key <= 72; }

// The lists are matched by position: entry i of two sources of one kind names the same setting. An
// LFO has 12 entries and a wander source 7, which is why whole copies and swaps refuse mixed
// kinds.
std::vector<juce::String> copyableIdsFor (int index)
{
    if (index < numLfos)
        return { lfoShape[index].get(), lfoMode[index].get(), lfoRate[index].get(), lfoDivision[index].get(),
                 lfoModifier[index].get(), lfoPhase[index].get(), lfoFade[index].get(), lfoSmooth[index].get(),
                 lfoUnipolar[index].get(), lfoRetrigger[index].get(), lfoPlaybackSync[index].get(), lfoRunStopped[index].get() };
    const int m = index - numLfos;
    return { motionMode[m].get(), motionRate[m].get(), motionDivision[m].get(), motionModifier[m].get(),
             motionSmooth[m].get(), motionRange[m].get(), motionUnipolar[m].get() };
}

// Mode, Rate, Division and Modifier, in that order.
std::array<juce::String, 4> timingIdsFor (int index)
{
    if (index < numLfos)
        return { lfoMode[index].get(), lfoRate[index].get(), lfoDivision[index].get(), lfoModifier[index].get() };
    const int m = index - numLfos;
    return { motionMode[m].get(), motionRate[m].get(), motionDivision[m].get(), motionModifier[m].get() };
}

bool isLfo (int index) { return index < numLfos; }
bool isSourceIndex (int index) { return index >= 0 && index < numInternalSources; }
} // namespace

//==============================================================================
void VondMurvAudioProcessor::refreshModulationUiSnapshot() const
{
    auto& snapshot = modulationUiSnapshot;
    snapshot.amountSum.fill (0.0f);
    snapshot.modulated.fill (false);
    snapshot.murvModulated.fill (false);

    for (int row = 0; row < numMatrixRows; ++row)
    {
        const auto* enabled = apvts.getParameter (modEnabled[row].get());
        const auto* destinationParameter = apvts.getParameter (modDestination[row].get());
        if (! isOn (enabled) || destinationParameter == nullptr)
            continue;
        const int d = roundedOf (destinationParameter);
        // Destination 0 means none, and the upper check keeps d inside the snapshot arrays.
        if (d < 1 || d >= VondModulation::numDestinations)
            continue;

        snapshot.modulated[(size_t) d] = true;
        if (const auto* amount = apvts.getParameter (modAmount[row].get()))
            snapshot.amountSum[(size_t) d] += plainOf (amount);
        // Set for an enabled MURV row even when its amount is 0.
        if (const auto* source = apvts.getParameter (modSource[row].get()); source != nullptr && roundedOf (source) == murvSource)
            snapshot.murvModulated[(size_t) d] = true;
    }

    // Limited once at the end, not per row: amounts of 0.8, 0.7 and -0.6 give 0.9, whereas
    // limiting on the way would give 0.4.
    for (auto& sum : snapshot.amountSum)
        sum = juce::jlimit (-1.0f, 1.0f, sum);
    snapshot.stampMs = juce::Time::getMillisecondCounter();
    snapshot.valid = true;
}

void VondMurvAudioProcessor::refreshModulationUiSnapshotIfStale() const
{
    constexpr std::uint32_t maxAgeMs = 40;
    // Repeated calls share one scan of the matrix for 40 ms; an edit that sets valid to false
    // forces a new scan at the next call.
    if (! modulationUiSnapshot.valid || juce::Time::getMillisecondCounter() - modulationUiSnapshot.stampMs >= maxAgeMs)
        refreshModulationUiSnapshot();
}

bool VondMurvAudioProcessor::isMurvAssignmentAllowed (int destination) const
{
    int slot = -1, key = -1;
    if (! VondEffects::decodeSlotDestination (destination, slot, key) || ! isBandPanKey (key))
        return true;
    if (chainSlotType (slot) != VondEffects::Type::multibandPanner)
        return true;

    const auto type = VondEffects::Type::multibandPanner;
    const auto* mode = apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, "mode"));
    // With mode off the links have no say, so the pan destinations stay open.
    if (! isOn (mode))
        return true;

    const bool lowMid = isOn (apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, "linkLowMid")));
    const bool midHigh = isOn (apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, "linkMidHigh")));
    // Key 71 sits between the other two and takes part in both links: with linkLowMid alone on, 70
    // and 71 are refused and 72 is allowed.
    if (key == 70)
        return ! lowMid;
    if (key == 72)
        return ! midHigh;
    return ! lowMid && ! midHigh;
}

void VondMurvAudioProcessor::toggleMurvAssignment (int destination, float amount, bool clearRow)
{
    if (! isMurvAssignmentAllowed (destination))
        return;

    // The locks restrict the choice of a free row; a row that already carries MURV to this
    // destination is found and changed regardless of them.
    const bool pageLocked[2] { isOn (apvts.getParameter (matrixPageLocks[0].get())),
                               isOn (apvts.getParameter (matrixPageLocks[1].get())) };
    int disabledMurvRow = -1, freeRow = -1;

    // Scans on past a free row or a disabled match, because an enabled match in a later row takes
    // precedence and turns the call into a switch-off.
    for (int row = 0; row < numMatrixRows; ++row)
    {
        auto* enabled = apvts.getParameter (modEnabled[row].get());
        auto* source = apvts.getParameter (modSource[row].get());
        auto* destinationParameter = apvts.getParameter (modDestination[row].get());
        if (enabled == nullptr || source == nullptr || destinationParameter == nullptr)
            continue;

        // Rows 0 to 15 belong to the first page lock, 16 to 31 to the second.
        const bool locked = pageLocked[row / 16] || isOn (apvts.getParameter (matrixLocks[row].get()));
        const int d = roundedOf (destinationParameter), s = roundedOf (source);

        if (d == destination && s == murvSource)
        {
            if (isOn (enabled))
            {
                beginUndoTransaction (clearRow ? "Clear MURV Matrix row" : "Disable MURV assignment");
                VondEdits::writePlain (enabled, 0.0f);
                if (clearRow)
                {
                    VondEdits::writePlain (source, 0.0f);
                    VondEdits::writePlain (destinationParameter, 0.0f);
                    VondEdits::writePlain (apvts.getParameter (modAmount[row].get()), 0.0f);
                    VondEdits::writePlain (apvts.getParameter (modCurve[row].get()), 0.0f);
                    // The row no longer aims at the panner, so its link mark goes with the route.
                    pannerLinkSuspendedDestinations[(size_t) row] = 0;
                }
                endUndoTransaction();
                // The interface could otherwise show the old state until the snapshot is 40 ms
                // old.
                modulationUiSnapshot.valid = false;
                return;
            }
            if (disabledMurvRow < 0)
                disabledMurvRow = row;
        }
        else if (freeRow < 0 && ! locked && ! isOn (enabled) && s == 0 && d == 0)
        {
            // Free means switched off, unlocked and with source and destination both 0; the first
            // such row is kept.
            freeRow = row;
        }
    }

    const int row = disabledMurvRow >= 0 ? disabledMurvRow : freeRow;
    if (row < 0)
        return;

    beginUndoTransaction ("Assign MURV range");
    // A disabled match is preferred over a free row, so a destination does not collect duplicates;
    // it keeps its curve and receives a new amount.
    if (disabledMurvRow < 0)
    {
        VondEdits::writePlain (apvts.getParameter (modSource[row].get()), (float) murvSource);
        VondEdits::writePlain (apvts.getParameter (modDestination[row].get()), (float) destination);
        VondEdits::writePlain (apvts.getParameter (modCurve[row].get()), 0.0f);
    }
    // MURV ranges made here run from 0 to 1, so a negative request becomes 0.
    VondEdits::writePlain (apvts.getParameter (modAmount[row].get()), juce::jlimit (0.0f, 1.0f, amount));
    // Switched on last, so that the row does not act on a half-written route.
    VondEdits::writePlain (apvts.getParameter (modEnabled[row].get()), 1.0f);
    endUndoTransaction();
    pannerLinkSuspendedDestinations[(size_t) row] = 0;
    modulationUiSnapshot.valid = false;
}

// Opens no undo step, so the writes belong to whatever step is open around the call.
void VondMurvAudioProcessor::syncPannerMurvLinkState (int slot)
{
    slot = juce::jlimit (0, 9, slot);

    if (chainSlotType (slot) != VondEffects::Type::multibandPanner)
    {
        // The panner has left this slot: its marks are dropped, so a panner placed here later does
        // not switch old rows back on.
        for (auto& suspended : pannerLinkSuspendedDestinations)
        {
            int entrySlot = -1, key = -1;
            if (suspended >= 1 && VondEffects::decodeSlotDestination (suspended, entrySlot, key) && entrySlot == slot)
                suspended = 0;
        }
        return;
    }

    for (int row = 0; row < numMatrixRows; ++row)
    {
        auto* source = apvts.getParameter (modSource[row].get());
        auto* destinationParameter = apvts.getParameter (modDestination[row].get());
        auto* enabled = apvts.getParameter (modEnabled[row].get());
        if (source == nullptr || destinationParameter == nullptr || enabled == nullptr)
            continue;

        // Holds 0, or the destination that a link blocked when this ran before; the mark is what
        // lets the row be switched on again once the link is released.
        auto& suspended = pannerLinkSuspendedDestinations[(size_t) row];
        const int s = roundedOf (source), d = roundedOf (destinationParameter);

        if (suspended < 1 && s != murvSource)
            continue;
        if (suspended >= 1 && (s != murvSource || suspended != d))
        {
            suspended = 0;   // the row was changed since it was suspended
            continue;
        }

        int destinationSlot = -1, key = -1;
        if (! VondEffects::decodeSlotDestination (d, destinationSlot, key) || destinationSlot != slot || ! isBandPanKey (key))
            continue;

        if (! isMurvAssignmentAllowed (d))
        {
            if (isOn (enabled))
                VondEdits::writePlain (enabled, 0.0f);
            suspended = d;
        }
        else if (suspended == d)
        {
            VondEdits::writePlain (enabled, 1.0f);
            suspended = 0;
        }
    }
}

//==============================================================================
void VondMurvAudioProcessor::copyModSourceSettings (int from, int to)
{
    if (! isSourceIndex (from) || ! isSourceIndex (to) || isLfo (from) != isLfo (to))
        return;
    const auto fromIds = copyableIdsFor (from), toIds = copyableIdsFor (to);
    for (size_t i = 0; i < fromIds.size(); ++i)
    {
        const auto* source = apvts.getParameter (fromIds[i]);
        // A missing source parameter writes 0, the low end of the target.
        VondEdits::writeNormalised (apvts.getParameter (toIds[i]), source != nullptr ? source->getValue() : 0.0f);
    }
}

bool VondMurvAudioProcessor::copyModSourceTiming (int from, int to)
{
    if (! isSourceIndex (from) || ! isSourceIndex (to) || from == to)
        return false;

    const auto fromName = internalModSourceName (from), toName = internalModSourceName (to);
    // Sources of one kind copy their full settings, not just the timing; mixed kinds take the
    // four-value path below.
    if (isLfo (from) == isLfo (to))
    {
        beginUndoTransaction ("Copy " + fromName + " to " + toName);
        copyModSourceSettings (from, to);
        endUndoTransaction();
        return true;
    }

    beginUndoTransaction ("Copy " + fromName + " timing to " + toName);
    const auto fromIds = timingIdsFor (from), toIds = timingIdsFor (to);
    // Entry 1, the rate, is left out here and handled in Hz below.
    for (const size_t i : { 0u, 2u, 3u })   // Mode, Division, Modifier as normalised values
    {
        const auto* source = apvts.getParameter (fromIds[i]);
        VondEdits::writeNormalised (apvts.getParameter (toIds[i]), source != nullptr ? source->getValue() : 0.0f);
    }

    // The two kinds' rate ranges differ: the rate travels in Hz, clipped into the target's range.
    auto* fromRate = apvts.getParameter (fromIds[1]);
    if (auto* toRate = apvts.getParameter (toIds[1]))
    {
        const auto& range = toRate->getNormalisableRange();
        // Without a source rate the target gets the bottom of its own range.
        const float hz = fromRate != nullptr ? plainOf (fromRate) : range.convertFrom0to1 (0.0f);
        VondEdits::writeNormalised (toRate, toRate->convertTo0to1 (juce::jlimit (range.start, range.end, hz)));
    }
    endUndoTransaction();
    return true;
}

bool VondMurvAudioProcessor::swapModSourceSettings (int a, int b)
{
    // Refused before the undo step is opened, so a rejected swap leaves no entry behind; swapping
    // a source with itself counts as rejected.
    if (! isSourceIndex (a) || ! isSourceIndex (b) || a == b || isLfo (a) != isLfo (b))
        return false;

    beginUndoTransaction ("Swap " + internalModSourceName (a) + " / " + internalModSourceName (b));
    const auto aIds = copyableIdsFor (a), bIds = copyableIdsFor (b);
    for (size_t i = 0; i < aIds.size(); ++i)
    {
        auto* pa = apvts.getParameter (aIds[i]);
        auto* pb = apvts.getParameter (bIds[i]);
        // Both values are read before either is written: with 0.2 and 0.7, reading the second
        // source after the first write would leave 0.7 in both.
        const float va = pa != nullptr ? pa->getValue() : 0.0f, vb = pb != nullptr ? pb->getValue() : 0.0f;
        VondEdits::writeNormalised (pa, vb);
        VondEdits::writeNormalised (pb, va);
    }
    endUndoTransaction();
    return true;
}
