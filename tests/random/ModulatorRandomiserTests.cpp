// The modulator randomisers: what each variant may move, the approach limits, the shuffle's donor
// sets and the sequencer's sync share.

#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

using namespace VondTest;
using namespace VondParameters;

namespace
{
// Returns values in the order of the ids, so two results can be compared element by element.
// Comparisons are exact: a parameter that moved by the smallest step counts as touched.
std::vector<float> valuesOf (VondMurvAudioProcessor& p, const std::vector<juce::String>& ids)
{
    std::vector<float> values;
    for (const auto& id : ids)
        values.push_back (normalised (p, id));
    return values;
}

// Covers LFOs and wander sources alike, since the main gesture has to leave the mode and polarity
// of both alone.
std::vector<juce::String> timingAndPolarityIds()
{
    std::vector<juce::String> ids;
    for (int i = 0; i < numLfos; ++i)
        ids.insert (ids.end(), { lfoMode[i].get(), lfoUnipolar[i].get() });
    for (int j = 0; j < numMotionSources; ++j)
        ids.insert (ids.end(), { motionMode[j].get(), motionUnipolar[j].get() });
    return ids;
}

std::vector<juce::String> sequencerIds()
{
    std::vector<juce::String> ids { stepSeqDivision.get(), stepSeqModifier.get(), stepSeqSmooth.get(), stepSeqBipolar.get(),
                                    stepSeqSync.get(), stepSeq2Division.get(), stepSeq2Modifier.get(), stepSeq2Smooth.get(),
                                    stepSeq2Bipolar.get(), stepSeq2Sync.get() };
    for (int s = 0; s < numSequencerSteps; ++s)
        ids.insert (ids.end(), { stepSeqValues[s].get(), stepSeq2Values[s].get() });
    return ids;
}

// The order is the same for each LFO, so the set of one can be matched against the set of another.
std::vector<juce::String> lfoGroup (int lfo)
{
    return { lfoShape[lfo].get(), lfoMode[lfo].get(), lfoRate[lfo].get(), lfoDivision[lfo].get(), lfoModifier[lfo].get(),
             lfoPhase[lfo].get(), lfoFade[lfo].get(), lfoSmooth[lfo].get(), lfoUnipolar[lfo].get(), lfoRetrigger[lfo].get() };
}

// Every LFO and wander source off its defaults, each in its own way.
void spreadModulators (VondMurvAudioProcessor& p)
{
    // LFO 0 gets 1/7 of the range, LFO 1 gets 2/7 and so on. Parameters with few steps may round
    // to the same value, but the continuous ones keep the sets distinct, which the shuffle test
    // needs to recognise a donor.
    for (int i = 0; i < numLfos; ++i)
        for (const auto& id : lfoGroup (i))
            p.apvts.getParameter (id)->setValueNotifyingHost ((float) (i + 1) / 7.0f);
    for (int j = 0; j < numMotionSources; ++j)
        p.apvts.getParameter (motionMode[j].get())->setValueNotifyingHost (j == 1 ? 1.0f : 0.0f);
}
} // namespace

TEST (ModulatorRandomiser, TheLfosRightClickNeverTouchesModesPolarityOrSequencers)
{
    for (int seed = 0; seed < 20; ++seed)
    {
        VondMurvAudioProcessor p;
        spreadModulators (p);
        // Taken after spreading, which itself moves the modes and polarities.
        const auto fixedBefore = valuesOf (p, timingAndPolarityIds());
        const auto sequencersBefore = valuesOf (p, sequencerIds());
        p.messageRandom.setSeed (seed);

        p.randomizeInternalModulatorsFromMainGesture();

        EXPECT_EQ (valuesOf (p, timingAndPolarityIds()), fixedBefore);
        EXPECT_EQ (valuesOf (p, sequencerIds()), sequencersBefore);
        // Amount 1: every approach lands on its target.
        for (int i = 0; i < numLfos; ++i)
            EXPECT_LE (normalised (p, lfoFade[i].get()), 0.35f + 1.0e-6f);
        for (int j = 0; j < numMotionSources; ++j)
            EXPECT_GE (normalised (p, motionRange[j].get()), 0.35f - 1.0e-3f);
    }
}

// The flag protects LFO modes and sequencer sync but not wander modes. One run may happen to pick
// the old wander modes again, so a change is required only once in the 20 seeds.
TEST (ModulatorRandomiser, KeepTimingLeavesLfoModesAndSyncButNotWanderModes)
{
    bool wanderModeMoved = false;
    for (int seed = 0; seed < 20; ++seed)
    {
        VondMurvAudioProcessor p;
        spreadModulators (p);
        // One sync is off and the other on, so forcing both to either state would be noticed.
        setPlain (p, stepSeqSync.get(), 0.0f);
        setPlain (p, stepSeq2Sync.get(), 1.0f);
        std::vector<juce::String> timing { stepSeqSync.get(), stepSeq2Sync.get() };
        for (int i = 0; i < numLfos; ++i)
            timing.push_back (lfoMode[i].get());
        const auto before = valuesOf (p, timing);
        const auto wanderBefore = valuesOf (p, { motionMode[0].get(), motionMode[1].get(), motionMode[2].get() });
        p.messageRandom.setSeed (seed);

        p.randomizeModulators (true);
        // The shuffle needs the flag as well: without it an LFO would take over its donor's mode
        // along with the rest.
        p.shuffleLfos (true);

        EXPECT_EQ (valuesOf (p, timing), before);
        wanderModeMoved = wanderModeMoved || valuesOf (p, { motionMode[0].get(), motionMode[1].get(), motionMode[2].get() }) != wanderBefore;
        EXPECT_LE (normalised (p, stepSeqSmooth.get()), 0.7f + 1.0e-6f);
    }
    EXPECT_TRUE (wanderModeMoved);
}

// Whole sets change places. An LFO with the rate of one donor and the shape of another would match
// no earlier set and fail here.
TEST (ModulatorRandomiser, ShuffleHandsEveryLfoTheWholeSetOfItsDonor)
{
    VondMurvAudioProcessor p;
    spreadModulators (p);
    std::vector<std::vector<float>> before;
    for (int i = 0; i < numLfos; ++i)
        before.push_back (valuesOf (p, lfoGroup (i)));
    p.messageRandom.setSeed (6);

    p.shuffleLfos (false);

    std::vector<bool> donorUsed (numLfos, false);
    bool anyMoved = false;
    for (int i = 0; i < numLfos; ++i)
    {
        const auto after = valuesOf (p, lfoGroup (i));
        const auto donor = std::find (before.begin(), before.end(), after);
        ASSERT_NE (donor, before.end()) << "LFO " << i + 1 << " holds a mix of donors";
        donorUsed[(size_t) (donor - before.begin())] = true;
        anyMoved = anyMoved || donor - before.begin() != i;
    }
    // As many donors used as there are LFOs means each was used exactly once: no set is lost and
    // none is doubled.
    EXPECT_EQ (std::count (donorUsed.begin(), donorUsed.end(), true), numLfos);
    // An unchanged order would pass the checks above, so at least one LFO must have received
    // another's set.
    EXPECT_TRUE (anyMoved);

    // With one LFO left unlocked there is no one to swap with.
    VondMurvAudioProcessor q;
    for (int i = 1; i < numLfos; ++i)
        lockModulator (q, i);
    spreadModulators (q);
    const auto alone = stateOf (q);
    // No draws at all, so a shuffle without a partner leaves the random sequence where it was.
    EXPECT_EQ (drawsOf (q, [&] { q.shuffleLfos (false); }), 0);
    EXPECT_TRUE (stateOf (q) == alone);
}

TEST (ModulatorRandomiser, AmountZeroMovesNothingAndAmountOneRefreshesEveryStep)
{
    VondMurvAudioProcessor p;
    spreadModulators (p);
    // These two arrays supply the amounts for the three calls below. At 0 each approach stays at
    // its starting value, whatever is drawn.
    p.randomProfile.modsLeft.fill (0.0f);
    p.randomProfile.headerRandom.fill (0.0f);
    p.messageRandom.setSeed (21);
    const auto before = stateOf (p);
    p.randomizeInternalModulatorsFromMainGesture();
    p.randomizeModulators (true);
    for (int i = 0; i < numLfos; ++i)
        p.randomizeLfoHeader (i);
    EXPECT_TRUE (stateOf (p) == before);

    int syncOn = 0, freshSteps = 0;
    constexpr int runs = 400;
    for (int run = 0; run < runs; ++run)
    {
        // The amount is passed in directly as 1, so the zeroed profile has no effect here, and the
        // same processor can be used for all runs.
        p.randomizeSequencerInternal (0, false, 1.0f);
        syncOn += plain (p, stepSeqSync.get()) >= 0.5f ? 1 : 0;
        for (int s = 0; s < numSequencerSteps; ++s)
        {
            const float value = plain (p, stepSeqValues[s].get());
            // Steps are whole numbers from 0 to 7.
            EXPECT_TRUE (value >= 0.0f && value <= 7.0f && value == std::round (value));
            freshSteps += value > 0.0f ? 1 : 0;
        }
    }
    // Sync should come on in 85 percent of the runs. Over 400 runs the spread is about 0.018, so
    // 0.05 leaves room for chance, and the fixed seed makes the result repeatable.
    EXPECT_NEAR ((double) syncOn / runs, 0.85, 0.05);
    // Of eight equally likely step values one is 0, so 7/8 of the steps should be above it. A
    // lower share would mean that old zeros were being kept.
    EXPECT_NEAR ((double) freshSteps / (runs * numSequencerSteps), 7.0 / 8.0, 0.03);
}
