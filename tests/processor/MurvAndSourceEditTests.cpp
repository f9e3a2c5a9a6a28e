/*
 * Checks how the processor edits its modulation matrix and its modulation sources. Matrix rows are
 * written as plain parameters, then the snapshot, the MURV assignment clicks or the panner's link
 * sync is called, and the rows are read back. The source tests copy or swap the settings of LFOs
 * and the other sources and compare parameter values. Undo checks depend on order: the tree has to
 * be flushed before the history is cleared and again before it is read, or pending writes would be
 * counted wrongly or missed.
 */
#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
using VondTest::setPlain;
using VondTest::plain;
using namespace VondParameters;

// Rows count from 0 here, while the parameter ids count from 1: row 2 is read back as
// "mod03Enabled". Source 16 is MURV and destination 0 is Off.
void setRow (VondMurvAudioProcessor& p, int row, bool enabled, int source, int destination, float amount)
{
    setPlain (p, modEnabled[row].get(), enabled ? 1.0f : 0.0f);
    setPlain (p, modSource[row].get(), (float) source);
    setPlain (p, modDestination[row].get(), (float) destination);
    setPlain (p, modAmount[row].get(), amount);
}

// The tree takes parameter changes (and their undo actions) on a timer; copyState flushes them.
juce::String lastUndo (VondMurvAudioProcessor& p)
{
    p.apvts.copyState();
    return p.undoManager.getUndoDescription();
}

constexpr auto panner = VondEffects::Type::multibandPanner;
constexpr int cutoffOfSlot1 = 56;   // slot 1, key 2
// Keys 70, 71 and 72 are the pans of the low, mid and high band of a multiband panner.
int bandPan (int slot, int key) { return VondEffects::slotDestination (slot, key); }
} // namespace

TEST (ModulationSnapshot, SumsEnabledRowsAndClampsAfterSumming)
{
    VondMurvAudioProcessor p;
    p.refreshModulationUiSnapshot();
    EXPECT_TRUE (p.modulationUiSnapshot.valid);
    for (int d = 0; d < VondModulation::numDestinations; ++d)
        ASSERT_FALSE (p.modulationUiSnapshot.modulated[(size_t) d]) << d;

    // Three rows of 0.5 add up to 1.5, which the snapshot reports as 1.0.
    for (int row = 0; row < 3; ++row)
        setRow (p, row, true, 1, cutoffOfSlot1, 0.5f);
    // These rows must leave no mark: the first is disabled, and the one after it is enabled but
    // points at Off.
    setRow (p, 3, false, 1, 57, 0.5f);
    setRow (p, 4, true, 16, 0, 0.5f);
    setRow (p, 5, true, 16, 794, -0.25f);
    p.refreshModulationUiSnapshot();

    const auto& s = p.modulationUiSnapshot;
    EXPECT_EQ (s.amountSum[cutoffOfSlot1], 1.0f);
    EXPECT_TRUE (s.modulated[cutoffOfSlot1]);
    // The murvModulated flag belongs to rows whose source is 16. This destination is modulated
    // from source 1, so it carries the general flag alone.
    EXPECT_FALSE (s.murvModulated[cutoffOfSlot1]);
    EXPECT_FALSE (s.modulated[57]);
    EXPECT_FALSE (s.modulated[0]);
    EXPECT_TRUE (s.murvModulated[794]);
    // The amount passes through the parameter's normalised range and back, hence a tolerance
    // instead of an exact match.
    EXPECT_NEAR (s.amountSum[794], -0.25f, 1.0e-6f);
}

TEST (MurvAssignment, PannerLinksForbidBandPans)
{
    VondMurvAudioProcessor p;
    p.setSlotType (2, panner, false);
    const auto id = [] (const char* key) { return VondEffects::slotParameterIdRef (2, panner, key); };

    struct Case { float mode; bool lowMid, midHigh; bool low, mid, high; };
    // With mode 1 a link takes away the pans of both bands it joins: low-mid leaves the high pan,
    // mid-high leaves the low one, and both links leave none. With mode 0 the links have no effect
    // on the assignments.
    for (const auto& c : { Case { 1, true, false, false, false, true }, Case { 1, false, true, true, false, false },
                           Case { 1, true, true, false, false, false }, Case { 1, false, false, true, true, true },
                           Case { 0, true, true, true, true, true } })
    {
        setPlain (p, id ("mode"), c.mode);
        setPlain (p, id ("linkLowMid"), c.lowMid ? 1.0f : 0.0f);
        setPlain (p, id ("linkMidHigh"), c.midHigh ? 1.0f : 0.0f);
        EXPECT_EQ (p.isMurvAssignmentAllowed (bandPan (2, 70)), c.low) << c.mode << c.lowMid << c.midHigh;
        EXPECT_EQ (p.isMurvAssignmentAllowed (bandPan (2, 71)), c.mid) << c.mode << c.lowMid << c.midHigh;
        EXPECT_EQ (p.isMurvAssignmentAllowed (bandPan (2, 72)), c.high) << c.mode << c.lowMid << c.midHigh;
    }
    // The same pans of a slot that holds another effect, and destinations outside the slots.
    EXPECT_TRUE (p.isMurvAssignmentAllowed (bandPan (3, 70)));
    EXPECT_TRUE (p.isMurvAssignmentAllowed (794));
    EXPECT_TRUE (p.isMurvAssignmentAllowed (20));
}

TEST (MurvAssignment, ClicksAssignDisableReenableAndClear)
{
    VondMurvAudioProcessor p;
    // The arguments are the destination, the amount to assign and whether a click on an active
    // assignment clears its row instead of disabling it. With an empty matrix the first row is
    // taken.
    p.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    EXPECT_EQ (lastUndo (p), "Assign MURV range");
    EXPECT_EQ (plain (p, "mod01Source"), 16.0f);
    EXPECT_EQ (plain (p, "mod01Destination"), (float) cutoffOfSlot1);
    EXPECT_EQ (plain (p, "mod01Amount"), 1.0f);
    EXPECT_EQ (plain (p, "mod01Enabled"), 1.0f);
    // The assignment leaves the snapshot marked as out of date, so it needs a refresh before its
    // values are used again.
    EXPECT_FALSE (p.modulationUiSnapshot.valid);

    p.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    EXPECT_EQ (lastUndo (p), "Disable MURV assignment");
    EXPECT_EQ (plain (p, "mod01Enabled"), 0.0f);
    // Disabling keeps the destination in the row, which is how the next click finds that row
    // again.
    EXPECT_EQ (plain (p, "mod01Destination"), (float) cutoffOfSlot1);

    // The amount is altered while the row is off, to show that switching it back on writes the
    // amount of the call (1.0) and does not bring back the 0.3.
    setPlain (p, "mod01Amount", 0.3f);
    p.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    EXPECT_EQ (plain (p, "mod01Enabled"), 1.0f);
    EXPECT_EQ (plain (p, "mod01Amount"), 1.0f);
    EXPECT_EQ (plain (p, "mod02Source"), 0.0f) << "the disabled MURV row is re-used, not a new one";

    // On an active row the clearing click resets the whole row, curve included, and frees it for
    // other assignments.
    p.toggleMurvAssignment (cutoffOfSlot1, 0.5f, true);
    EXPECT_EQ (lastUndo (p), "Clear MURV Matrix row");
    for (const auto* id : { "mod01Enabled", "mod01Source", "mod01Destination", "mod01Amount", "mod01Curve" })
        EXPECT_EQ (plain (p, id), 0.0f) << id;

    // The same call with no row for this destination assigns one, so the last argument matters
    // just when there is something to switch off.
    p.toggleMurvAssignment (cutoffOfSlot1, 0.5f, true);
    EXPECT_NEAR (plain (p, "mod01Amount"), 0.5f, 1.0e-6f);
    EXPECT_EQ (plain (p, "mod01Enabled"), 1.0f);
}

TEST (MurvAssignment, LocksKeepRowsFromBeingChosenButNotFromBeingSwitchedOff)
{
    VondMurvAudioProcessor p;
    setPlain (p, "matrixPage1Lock", 1.0f);
    setPlain (p, "mod17Lock", 1.0f);
    p.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    EXPECT_EQ (plain (p, "mod01Source"), 0.0f);
    EXPECT_EQ (plain (p, "mod17Source"), 0.0f);
    // The page lock rules out rows 1 to 16 and the row lock rules out 17, which makes 18 the first
    // free one.
    EXPECT_EQ (plain (p, "mod18Source"), 16.0f);

    // The lock is set after the row was assigned. It protects the row from being picked for a new
    // assignment, yet a click on the existing one still turns it off.
    setPlain (p, "mod18Lock", 1.0f);
    p.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    EXPECT_EQ (plain (p, "mod18Enabled"), 0.0f);

    // Every row taken: nothing happens and no transaction opens.
    VondMurvAudioProcessor full;
    for (int row = 0; row < 32; ++row)
        setRow (full, row, true, 1, 57, 0.1f);
    // The flush puts the row writes into the history so that the next line can remove them. The
    // other way round they would arrive later and look like a step of the click.
    full.apvts.copyState();
    full.undoManager.clearUndoHistory();
    full.toggleMurvAssignment (cutoffOfSlot1, 1.0f, false);
    full.apvts.copyState();
    EXPECT_FALSE (full.undoManager.canUndo());

    // A forbidden band pan is left alone, even with a MURV row for it.
    VondMurvAudioProcessor linked;
    linked.setSlotType (0, panner, false);
    // The row is set after the type, because a type change drops routings that the new effect does
    // not offer.
    setRow (linked, 0, true, 16, bandPan (0, 70), 1.0f);
    setPlain (linked, VondEffects::slotParameterIdRef (0, panner, "mode"), 1.0f);
    setPlain (linked, VondEffects::slotParameterIdRef (0, panner, "linkLowMid"), 1.0f);
    linked.toggleMurvAssignment (bandPan (0, 70), 1.0f, false);
    // A click on an active row would normally disable it; the row staying on shows that the link
    // check comes first.
    EXPECT_EQ (plain (linked, "mod01Enabled"), 1.0f);
}

TEST (MurvAssignment, PannerLinkSuspendsAndRestoresMurvRows)
{
    VondMurvAudioProcessor p;
    p.setSlotType (4, panner, false);
    const auto link = VondEffects::slotParameterIdRef (4, panner, "linkLowMid");
    setPlain (p, VondEffects::slotParameterIdRef (4, panner, "mode"), 1.0f);
    const int low = bandPan (4, 70);
    setRow (p, 2, true, 16, low, 1.0f);
    // This row goes to the same slot but not to a band pan, so the link must not suspend it.
    setRow (p, 3, true, 16, VondEffects::slotDestination (4, 66), 1.0f);   // Beat is never touched

    setPlain (p, link, 1.0f);
    // The sync acts on a change of the link: it switches off the MURV rows whose pan is now
    // forbidden and remembers each row's destination, so that it can tell later whether the row is
    // still the same.
    p.syncPannerMurvLinkState (4);
    EXPECT_EQ (plain (p, "mod03Enabled"), 0.0f);
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[2], low);
    EXPECT_EQ (plain (p, "mod04Enabled"), 1.0f);

    setPlain (p, link, 0.0f);
    p.syncPannerMurvLinkState (4);
    EXPECT_EQ (plain (p, "mod03Enabled"), 1.0f);
    // Zero means that nothing is remembered for the row.
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[2], 0);

    // Changed while suspended: forgotten and left off.
    setPlain (p, link, 1.0f);
    p.syncPannerMurvLinkState (4);
    // The row now points at the high pan instead of the remembered low one. Switching it on would
    // start a routing that was not the suspended one, so the memory is dropped.
    setPlain (p, "mod03Destination", (float) bandPan (4, 72));
    setPlain (p, link, 0.0f);
    p.syncPannerMurvLinkState (4);
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[2], 0);
    EXPECT_EQ (plain (p, "mod03Enabled"), 0.0f);

    // Another effect in the slot: the slot's remembered rows are forgotten.
    setPlain (p, "mod03Destination", (float) low);
    setPlain (p, "mod03Enabled", 1.0f);
    setPlain (p, link, 1.0f);
    p.syncPannerMurvLinkState (4);
    ASSERT_EQ (p.pannerLinkSuspendedDestinations[2], low);
    p.setSlotType (4, VondEffects::Type (0), false);
    p.syncPannerMurvLinkState (4);
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[2], 0);
}

//==============================================================================
TEST (ModSourceEdits, NamesClampTheirIndex)
{
    // Indexes 0 to 5 are the LFOs, 6 is Displace, 7 Affect and 8 Alter. -3 is taken as 0 and 12 as
    // 8.
    EXPECT_EQ (internalModSourceName (-3), "LFO 1");
    EXPECT_EQ (internalModSourceName (5), "LFO 6");
    EXPECT_EQ (internalModSourceName (6), "Displace");
    EXPECT_EQ (internalModSourceName (12), "Alter");
}

TEST (ModSourceEdits, FullCopyBetweenLfosIsOneUndoStep)
{
    VondMurvAudioProcessor p;
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    juce::Random random (7);
    const juce::StringArray keys { "Shape", "Mode", "Rate", "Division", "Modifier", "Phase", "Fade", "Smooth",
                                   "Unipolar", "Retrigger", "PlaybackSync", "RunStopped" };
    for (const auto& key : keys)
        p.apvts.getParameter ("lfo2" + key)->setValueNotifyingHost (random.nextFloat());
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();

    ASSERT_TRUE (p.copyModSourceTiming (1, 4));
    EXPECT_EQ (lastUndo (p), "Copy LFO 2 to LFO 5");
    for (const auto& key : keys)
        EXPECT_EQ (p.apvts.getParameter ("lfo5" + key)->getValue(), p.apvts.getParameter ("lfo2" + key)->getValue()) << key;

    p.undoManager.undo();
    // One undo empties the history, which shows that the twelve parameter writes were joined in
    // one step.
    EXPECT_FALSE (p.undoManager.canUndo());
    // LFO 5 was not touched before the copy, so undoing it has to lead back to the default rate.
    EXPECT_EQ (plain (p, "lfo5Rate"), p.apvts.getParameter ("lfo5Rate")->convertFrom0to1 (p.apvts.getParameter ("lfo5Rate")->getDefaultValue()));
}

TEST (ModSourceEdits, TimingCopyAcrossKindsCarriesTheRateInHz)
{
    VondMurvAudioProcessor p;
    auto* displaceRate = p.apvts.getParameter ("displaceRate");
    auto* lfoRate = p.apvts.getParameter ("lfo1Rate");
    const auto& wanderRange = displaceRate->getNormalisableRange();
    // The rate lies 30 % up the Displace range and is then held inside the LFO range, so that both
    // parameters can represent it and no clamping disturbs the comparison.
    const float hz = juce::jlimit (lfoRate->getNormalisableRange().start, lfoRate->getNormalisableRange().end,
                                   wanderRange.start + 0.3f * (wanderRange.end - wanderRange.start));
    setPlain (p, "displaceRate", hz);
    // The smoothing is moved off its old value so that a copy which took it along would show in
    // the LFO.
    setPlain (p, "displaceSmooth", plain (p, "displaceSmooth") + 0.1f);
    const float lfoSmoothBefore = plain (p, "lfo1Smooth");

    ASSERT_TRUE (p.copyModSourceTiming (6, 0));
    EXPECT_EQ (lastUndo (p), "Copy Displace timing to LFO 1");
    // The two rates are compared in Hz, not as normalised values, because each parameter has its
    // own range. The tolerance grows with the rate and is at least 0.001.
    EXPECT_NEAR (plain (p, "lfo1Rate"), plain (p, "displaceRate"), 1.0e-3f * std::max (1.0f, hz));
    EXPECT_EQ (plain (p, "lfo1Smooth"), lfoSmoothBefore);

    // An LFO rate beyond the wander range lands at the range's end.
    setPlain (p, "lfo3Rate", lfoRate->getNormalisableRange().end);
    // The clamp can be seen only if the LFO's range reaches higher than the other one; otherwise
    // there is nothing to check.
    if (lfoRate->getNormalisableRange().end > wanderRange.end)
    {
        ASSERT_TRUE (p.copyModSourceTiming (2, 6));
        EXPECT_NEAR (plain (p, "displaceRate"), wanderRange.end, 1.0e-4f * wanderRange.end);
    }
}

TEST (ModSourceEdits, RejectedCallsAddNoUndoStep)
{
    VondMurvAudioProcessor p;
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();
    // Refused are a source copied onto itself, an index above 8, a negative index, a swap of an
    // LFO with Alter, and a swap of a source with itself.
    EXPECT_FALSE (p.copyModSourceTiming (3, 3));
    EXPECT_FALSE (p.copyModSourceTiming (0, 9));
    EXPECT_FALSE (p.copyModSourceTiming (-1, 2));
    EXPECT_FALSE (p.swapModSourceSettings (0, 8));
    EXPECT_FALSE (p.swapModSourceSettings (7, 7));
    // The flush matters here: a write made by a refused call would otherwise still wait in the
    // tree and not show up as an undo step.
    p.apvts.copyState();
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (ModSourceEdits, SwapExchangesAndASecondSwapRestores)
{
    VondMurvAudioProcessor p;
    const juce::StringArray keys { "Mode", "Rate", "Division", "Modifier", "Smooth", "Range", "Unipolar" };
    juce::Random random (3);
    // Affect alone is randomised and Alter keeps its defaults, which makes the two sides differ
    // before the swap.
    for (const auto& key : keys)
        p.apvts.getParameter ("affect" + key)->setValueNotifyingHost (random.nextFloat());

    // Both sides are stored before the swap, as normalised values, and serve as the reference for
    // the exchange and for the way back.
    std::vector<float> affect, alter;
    for (const auto& key : keys)
    {
        affect.push_back (p.apvts.getParameter ("affect" + key)->getValue());
        alter.push_back (p.apvts.getParameter ("alter" + key)->getValue());
    }

    ASSERT_TRUE (p.swapModSourceSettings (7, 8));
    EXPECT_EQ (lastUndo (p), "Swap Affect / Alter");
    for (int i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ (p.apvts.getParameter ("affect" + keys[i])->getValue(), alter[(size_t) i]) << keys[i];
        EXPECT_EQ (p.apvts.getParameter ("alter" + keys[i])->getValue(), affect[(size_t) i]) << keys[i];
    }

    ASSERT_TRUE (p.swapModSourceSettings (7, 8));
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ (p.apvts.getParameter ("affect" + keys[i])->getValue(), affect[(size_t) i]) << keys[i];
}
