/*
 * Checks the complete parameter list that the processor exposes: its order, ids, names, ranges and
 * defaults. Most tests read one shared processor, either by position in the list or by id through
 * its parameter tree. Slot parameters are compared with the catalogue rows they come from, while
 * the fixed groups are compared with written values. The last test builds a second processor to
 * show that construction gives the same list again. The shared processor must stay unmodified,
 * since some checks read current values as defaults.
 */
#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <set>

using VondTest::LayoutProcessor;

namespace
{
// Built on first use and kept for the rest of the run, so the 3260 parameters aren't rebuilt for
// each test.
const LayoutProcessor& sharedLayout()
{
    static const LayoutProcessor processor;
    return processor;
}

// Gives nullptr when the entry isn't a ranged parameter. idAt dereferences the result directly, so
// it needs a valid position.
juce::RangedAudioParameter* at (int index)
{
    return dynamic_cast<juce::RangedAudioParameter*> (sharedLayout().getParameters()[index]);
}

juce::String idAt (int index) { return at (index)->getParameterID(); }

// Converts the normalised default back to the parameter's own units. A missing id gives -12345,
// far from any expected value, so the comparison fails and the test carries on.
float plainDefault (const juce::String& id)
{
    auto* p = const_cast<LayoutProcessor&> (sharedLayout()).tree.getParameter (id);
    return p == nullptr ? -12345.0f : p->convertFrom0to1 (p->getDefaultValue());
}

// Returns nullptr both for an unknown id and for a parameter of another class, so a successful
// lookup also proves the type.
template <typename Param>
Param* as (const juce::String& id)
{
    return dynamic_cast<Param*> (const_cast<LayoutProcessor&> (sharedLayout()).tree.getParameter (id));
}
} // namespace

TEST (ParameterLayout, CountAndUniqueIds)
{
    const auto& list = sharedLayout().getParameters();
    // The total is 460 fixed parameters, 2720 for the slots, 72 rate intermodulation amounts, 6
    // LFO run flags and 2 sequencer lengths.
    ASSERT_EQ (list.size(), 3260);

    std::set<juce::String> ids;
    for (auto* p : list)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        EXPECT_TRUE (ids.insert (ranged->getParameterID()).second) << ranged->getParameterID();
        // These properties are the same for the whole list, so a parameter built with different
        // attributes fails here.
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
    }
}

TEST (ParameterLayout, GroupBoundaries)
{
    struct Case { int position; const char* id; };
    // The positions mark the edges of each group. Inserting a parameter shifts all those after it,
    // and the first failing case shows roughly where. Matrix rows take five places each, so
    // mod32Curve is 253 + 5 * 32 - 1 = 412.
    const Case cases[] = {
        { 0, "inputDb" }, { 1, "outputDb" }, { 2, "murv" }, { 3, "limiterAmount" }, { 5, "outputBypass" },
        { 6, "apertureBypass" }, { 15, "reverbBypass" }, { 16, "apertureLock" }, { 25, "reverbLock" },
        { 26, "filterType" }, { 121, "reverbGateCurve" }, { 122, "lfo1Shape" }, { 133, "lfo2Shape" },
        { 187, "lfo6PlaybackSync" }, { 188, "displaceMode" }, { 202, "alterMode" }, { 208, "alterUnipolar" },
        { 209, "stepSeqDivision" }, { 215, "stepSeq01" }, { 230, "stepSeq16" }, { 231, "stepSeq2Division" },
        { 252, "stepSeq2_16" }, { 253, "mod01Enabled" }, { 258, "mod02Enabled" }, { 412, "mod32Curve" },
        { 413, "lfo1Lock" }, { 423, "stepSeq2Lock" }, { 424, "mod01Lock" }, { 455, "mod32Lock" },
        { 456, "matrixPage1Lock" }, { 457, "matrixPage2Lock" }, { 458, "combTuneSmoothing" },
        { 459, "resonatorTuneSmoothing" }, { 460, "slot01Bypass" }, { 461, "slot01Lock" },
        { 462, "slot01_aperture_type" }, { 731, "slot01_panner_msBalance" }, { 732, "slot02Bypass" },
        { 3179, "slot10_panner_msBalance" }, { 3180, "rateIntermod_0_1" }, { 3187, "rateIntermod_0_8" },
        { 3188, "rateIntermod_1_0" }, { 3251, "rateIntermod_8_7" }, { 3252, "lfo1RunStopped" },
        { 3257, "lfo6RunStopped" }, { 3258, "stepSeqPatternLength" }, { 3259, "stepSeq2PatternLength" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (idAt (c.position), c.id) << "position " << c.position;

    for (int s = 0; s < 10; ++s)
    {
        // Each slot fills 272 consecutive places, beginning with bypass and lock. Slot index 9
        // therefore starts at 460 + 2448 = 2908.
        EXPECT_EQ (idAt (460 + 272 * s), VondEffects::slotBypassIdRef (s));
        EXPECT_EQ (idAt (461 + 272 * s), VondEffects::slotLockIdRef (s));
    }
}

TEST (ParameterLayout, NamesThePartsPrint)
{
    struct Case { int position; const char* name; };
    // In the intermodulation names the second number of the id is the source and the first is the
    // target: rateIntermod_0_1 reads "LFO 2 to LFO 1 Rate".
    const Case cases[] = {
        { 0, "Input" }, { 3, "Safety Limiter" }, { 6, "Aperture Bypass" }, { 16, "Aperture Filter Random Lock" },
        { 9, "Corrode Bypass" }, { 123, "LFO 1 Timing" }, { 127, "LFO 1 Phase" }, { 189, "Displace Rate" },
        { 213, "Step Sequencer Note Retrigger" }, { 236, "Step Sequencer 2 Transport Sync" },
        { 252, "Step Sequencer 2 16" }, { 254, "Mod 1 Source" }, { 413, "LFO 1 Random Lock" },
        { 419, "Displace Random Lock" }, { 422, "Step Sequencer 1 Random Lock" }, { 424, "Matrix Slot 1 Random Lock" },
        { 456, "Matrix Page 1-16 Random Lock" }, { 457, "Matrix Page 17-32 Random Lock" },
        { 459, "Resonator Tune Click Reduction" }, { 462 + 1, "Slot 1 / APERTURE FILTER / CUTOFF" },
        { 460 + 272 * 9, "Slot 10 Bypass" }, { 461 + 272 * 2, "Slot 3 Random Lock" },
        { 3180, "LFO 2 to LFO 1 Rate" }, { 3187, "Alter to LFO 1 Rate" }, { 3188, "LFO 1 to LFO 2 Rate" },
        { 3251, "Affect to Alter Rate" }, { 3252, "LFO 1 Run While Stopped" }, { 3259, "Step Sequencer 2 Length" },
    };
    // The length limit of 1024 is far above these names, so none is cut short before the
    // comparison.
    for (const auto& c : cases)
        EXPECT_EQ (at (c.position)->getName (1024), c.name) << "position " << c.position;
}

TEST (ParameterLayout, SlotParametersFollowTheCatalogue)
{
    auto* cutoff = as<juce::AudioParameterFloat> ("slot01_aperture_cutoff");
    ASSERT_NE (cutoff, nullptr);
    const auto& range = cutoff->getNormalisableRange();
    EXPECT_EQ (range.start, 20.0f);
    EXPECT_EQ (range.end, 20000.0f);
    EXPECT_FLOAT_EQ (range.interval, 0.01f);
    EXPECT_FLOAT_EQ (range.skew, 0.29985148f);
    EXPECT_FALSE (range.symmetricSkew);
    EXPECT_EQ (cutoff->get(), 15000.0f);
    // The skew exists to put the row's centre, 2000 Hz, at half travel.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 2000.0f, 0.5f);

    for (const char* id : { "slot01_comb_tune", "slot07_resonator_tune" })
    {
        auto* tune = as<juce::AudioParameterFloat> (id);
        ASSERT_NE (tune, nullptr) << id;
        EXPECT_EQ (tune->getNormalisableRange().start, 22.0f);
        EXPECT_EQ (tune->getNormalisableRange().end, 8000.0f);
        EXPECT_EQ (tune->get(), 440.0f);
        // The cast is needed because AudioParameterFloat makes its own getDefaultValue private.
        // With the extended curve, 440 Hz sits at 0.546 rather than 0.5.
        EXPECT_NEAR (static_cast<juce::AudioProcessorParameter*> (tune)->getDefaultValue(), 0.546f, 1e-3f);
    }
    // The older rack's tune keeps its 35 Hz start, so the wider range must apply only to the slot
    // versions.
    EXPECT_EQ (as<juce::AudioParameterFloat> ("combTune")->getNormalisableRange().start, 35.0f);
    EXPECT_EQ (as<juce::AudioParameterFloat> ("slot01_ring_carrier")->getNormalisableRange().start, 0.1f);

    auto* pingPong = as<juce::AudioParameterBool> ("slot05_afterimage_pingPong");
    ASSERT_NE (pingPong, nullptr);
    EXPECT_TRUE (pingPong->get());
    EXPECT_EQ (as<juce::AudioParameterChoice> ("slot01_trancegate_division")->choices.size(), 16);
    EXPECT_EQ (as<juce::AudioParameterInt> ("slot02_repeater_repeats")->getRange().getStart(), -3);
    // The strong skew on this row places 0 at half travel although the range isn't symmetric about
    // it.
    EXPECT_NEAR (as<juce::AudioParameterFloat> ("slot03_panner_mid")->getNormalisableRange().convertFrom0to1 (0.5f), 0.0f, 1e-3f);
}

TEST (ParameterLayout, EverySlotParameterMatchesItsRow)
{
    using namespace VondEffects;
    for (int s = 0; s < numSlots; ++s)
    {
        for (int t = 0; t < numTypes; ++t)
        {
            const auto type = static_cast<Type> (t);
            for (const auto& spec : specsFor (type))
            {
                // The id is built from the same row that is then compared, so a row without a
                // parameter in any slot is found here.
                const auto& id = slotParameterIdRef (s, type, spec.id);
                auto* p = const_cast<LayoutProcessor&> (sharedLayout()).tree.getParameter (id);
                ASSERT_NE (p, nullptr) << id;
                // The row's kind must decide the parameter class, because the class fixes how
                // values are stepped and shown.
                switch (spec.kind)
                {
                    case ParameterKind::Bool:   EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << id; break;
                    case ParameterKind::Int:    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (p), nullptr) << id; break;
                    case ParameterKind::Float:  EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << id; break;
                    case ParameterKind::Choice:
                    {
                        auto* c = dynamic_cast<juce::AudioParameterChoice*> (p);
                        ASSERT_NE (c, nullptr) << id;
                        EXPECT_EQ (c->choices.size(), (int) spec.maximum + 1) << id;
                        // getIndex reads the current choice, which equals the default only while
                        // nothing has changed the shared processor.
                        EXPECT_EQ (c->getIndex(), (int) spec.defaultValue) << id;
                        break;
                    }
                }
                // Going through the normalised value costs float precision. The margin is 0.001 up
                // to a default of 100 and then grows in proportion: 15000 may be off by 0.15.
                EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.defaultValue,
                             std::max (1e-3f, std::abs (spec.defaultValue) * 1e-5f)) << id;
            }
        }
    }
}

TEST (ParameterLayout, DefaultsOfTheModulationAndOlderRackGroups)
{
    struct Case { const char* id; float value; };
    // Choices are given as indices and switches as 0 or 1, because plainDefault returns a number
    // for any class.
    const Case cases[] = {
        { "lfo1Mode", 1 }, { "lfo4Mode", 0 }, { "lfo1Division", 2 }, { "lfo2Division", 1 }, { "lfo3Division", 0 },
        { "lfo6Division", 3 }, { "lfo3Unipolar", 1 }, { "lfo4Unipolar", 0 }, { "lfo5RunStopped", 1 },
        { "lfo2Rate", 1 }, { "lfo1Smooth", 0.25f }, { "lfo1PlaybackSync", 1 },
        { "displaceRate", 0.12f }, { "affectRate", 0.06f }, { "alterRate", 0.025f }, { "affectRange", 0.78f },
        { "alterDivision", 9 }, { "displaceSmooth", 0.72f }, { "affectSmooth", 0.88f },
        { "stepSeq01", 7 }, { "stepSeq03", 4 }, { "stepSeq16", 2 }, { "stepSeq2_02", 7 }, { "stepSeq2_04", 4 },
        { "stepSeq2_05", 1 }, { "stepSeqPatternLength", 14 }, { "stepSeq2PatternLength", 14 }, { "stepSeqBipolar", 1 },
        { "stepSeqDivision", 2 }, { "limiterAmount", 0.215f }, { "combTune", 440 }, { "pingPong", 1 },
        { "reverbAlgorithm", 3 }, { "delayBbdStages", 3 }, { "ratchetCount", 4 }, { "reverbGateThresholdDb", -28 },
        { "ratchetMode", 1 }, { "delayGateCutoff", 1 }, { "combTuneSmoothing", 50 }, { "ringStereoOffset", 45 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (plainDefault (c.id), c.value, 1e-4f) << c.id;
}

TEST (ParameterLayout, RangesOfTheFixedGroups)
{
    auto* count = as<juce::AudioParameterInt> ("ratchetCount");
    ASSERT_NE (count, nullptr);
    // The ends are tested through conversion, so this covers the mapping from normalised values as
    // well as the limits of 2 and 16.
    EXPECT_EQ (count->convertFrom0to1 (1.0f), 16.0f);
    EXPECT_EQ (count->convertFrom0to1 (0.0f), 2.0f);
    EXPECT_EQ (as<juce::AudioParameterInt> ("delayGateRepeats")->getRange().getEnd(), 32);

    struct Mid { const char* id; float value; float tolerance; };
    // The value at half travel pins each range's skew, which the end points alone would not
    // reveal. The older combTune reaches 440 here, unlike the slot tune parameters.
    const Mid mids[] = {
        { "cutoff", 2000.0f, 0.5f }, { "ringFrequency", 180.0f, 0.05f }, { "reverbDecay", 2.615f, 0.005f },
        { "lfo1Rate", 1.0f, 1e-3f }, { "displaceRate", 0.1f, 1e-4f }, { "delayTone", 6500.0f, 1.0f },
        { "combTune", 440.0f, 0.05f },
    };
    for (const auto& m : mids)
        EXPECT_NEAR (as<juce::AudioParameterFloat> (m.id)->getNormalisableRange().convertFrom0to1 (0.5f), m.value, m.tolerance) << m.id;

    EXPECT_EQ (as<juce::AudioParameterFloat> ("outputDb")->getNormalisableRange().end, 12.0f);
    EXPECT_EQ (as<juce::AudioParameterFloat> ("inputDb")->getNormalisableRange().end, 24.0f);

    auto* destination = as<juce::AudioParameterChoice> ("mod32Destination");
    ASSERT_NE (destination, nullptr);
    // The choice list must match the destination numbering entry for entry, because the chosen
    // index is the destination number, with 794 last.
    EXPECT_EQ (destination->choices.size(), 795);
    EXPECT_EQ (destination->choices[794], "Global MURV");
    EXPECT_EQ (as<juce::AudioParameterChoice> ("mod01Source")->choices[16], "Murv");
    EXPECT_EQ (as<juce::AudioParameterChoice> ("lfo1Division")->choices[7], "2 bars");
    EXPECT_EQ (as<juce::AudioParameterChoice> ("ratchetDivision")->choices.size(), 6);
    EXPECT_EQ (as<juce::AudioParameterChoice> ("delayDivision")->choices.size(), 11);
    EXPECT_EQ (as<juce::AudioParameterChoice> ("reverbGateDivision")->choices.size(), 8);
}

TEST (ParameterLayout, IdTablesNameLayoutParameters)
{
    using namespace VondParameters;
    auto& tree = const_cast<LayoutProcessor&> (sharedLayout()).tree;
    // Each of the six tables holds one id per matrix row, so a misspelt or missing entry shows up
    // as a failed lookup.
    for (int r = 0; r < numMatrixRows; ++r)
        for (const auto* table : { modEnabled, modSource, modDestination, modAmount, modCurve, matrixLocks })
            EXPECT_NE (tree.getParameter (table[r].get()), nullptr) << table[r].get();
    for (int i = 0; i < numModulatorLocks; ++i)
        EXPECT_NE (tree.getParameter (modulatorLocks[i].get()), nullptr) << modulatorLocks[i].get();
    // Comparing by position also fixes the order of effectLocks, which must follow the ten lock
    // parameters from 16 to 25.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (idAt (16 + i), effectLocks[i].get());
    for (int n = 0; n < numSequencerSteps; ++n)
    {
        EXPECT_NE (tree.getParameter (stepSeqValues[n].get()), nullptr);
        EXPECT_NE (tree.getParameter (stepSeq2Values[n].get()), nullptr);
    }
}

TEST (ParameterLayout, RateIntermodulationIdsAndNames)
{
    using namespace VondParameters;
    EXPECT_EQ (rateIntermodId (0, 1), "rateIntermod_0_1");
    // Indices clamp to 0 to 8, so -2 and 12 become 0 and 8.
    EXPECT_EQ (rateIntermodId (-2, 12), "rateIntermod_0_8");
    // The id builder still forms text for a source aimed at itself, but the layout holds no such
    // parameter.
    EXPECT_EQ (rateIntermodId (3, 3), "rateIntermod_3_3");
    EXPECT_EQ (const_cast<LayoutProcessor&> (sharedLayout()).tree.getParameter ("rateIntermod_3_3"), nullptr);
    // Names clamp in the same way: 0 to 5 are LFOs, followed by Displace, Affect and Alter.
    EXPECT_EQ (internalModSourceName (-3), "LFO 1");
    EXPECT_EQ (internalModSourceName (12), "Alter");
    EXPECT_EQ (internalModSourceName (6), "Displace");

    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
        {
            if (i != j)
            {
                // Each target owns eight places because its own index is skipped, so sources above
                // it move down by one. For i = 8, j = 7 this gives 3180 + 64 + 7 = 3251; for i =
                // 0, j = 1 it gives 3180.
                EXPECT_EQ (idAt (3180 + 8 * i + (j < i ? j : j - 1)), rateIntermodId (i, j));
            }
        }
}

TEST (ParameterLayout, BuildingTwiceGivesTheSameList)
{
    // Built separately from the shared processor, so state left over from the first construction
    // would show up as a difference.
    const LayoutProcessor second;
    const auto& a = sharedLayout().getParameters();
    const auto& b = second.getParameters();
    // Ends the test on a size mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ (a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
    {
        auto* pa = dynamic_cast<juce::RangedAudioParameter*> (a[i]);
        auto* pb = dynamic_cast<juce::RangedAudioParameter*> (b[i]);
        ASSERT_EQ (pa->getParameterID(), pb->getParameterID()) << i;
        EXPECT_EQ (pa->getName (1024), pb->getName (1024)) << i;
        // Exact comparison is right here: both sides come from the same calculation, so even a
        // rounding difference would mean that construction isn't repeatable.
        EXPECT_EQ (pa->getDefaultValue(), pb->getDefaultValue()) << i;
        EXPECT_EQ (pa->getNumSteps(), pb->getNumSteps()) << i;
        EXPECT_EQ (pa->getNormalisableRange().skew, pb->getNormalisableRange().skew) << i;
    }
}
