#include "modulation/ModulationEngine.h"

#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace VondModulation;
namespace ids = VondParameters;

// The cache is keyed by address, so it must refuse texts that are not constant tables.
static_assert (! std::is_convertible_v<const char*, ids::StaticId>);
static_assert (! std::is_convertible_v<juce::String, ids::StaticId>);
static_assert (! std::is_convertible_v<std::string, ids::StaticId>);

namespace
{
class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = std::make_unique<Engine>();
        engine->prepare (processor.tree, 48000.0);
        engine->reset();
    }

    void set (const juce::String& id, float plainValue) { VondTest::setParameter (processor, id, plainValue); }

    // A free, bipolar LFO 4 held at +1 (phase 0) or -1 (phase 0.5) by a square at 0.01 Hz.
    void holdLfo4 (bool positive, bool unipolar = false)
    {
        set ("lfo4Shape", 4.0f);
        set ("lfo4Rate", 0.01f);
        set ("lfo4Phase", positive ? 0.0f : 0.5f);
        set ("lfo4Unipolar", unipolar ? 1.0f : 0.0f);
    }

    void setRow (int row, int source, int destination, float amount, int curve = 0, bool enabled = true)
    {
        set (ids::modEnabled[row].get(), enabled ? 1.0f : 0.0f);
        set (ids::modSource[row].get(), static_cast<float> (source));
        set (ids::modDestination[row].get(), static_cast<float> (destination));
        set (ids::modAmount[row].get(), amount);
        set (ids::modCurve[row].get(), static_cast<float> (curve));
    }

    void run (int numSamples = 480, double bpm = 120.0, bool noteOn = false, std::optional<double> ppq = {},
              bool playing = false, bool restarted = false)
    {
        engine->processAfterMidi (processor.tree, bpm, numSamples, noteOn, ppq, playing, restarted);
        engine->noteOnThisBlock = false;  // the processor's MIDI step clears it before each block
    }

    VondTest::LayoutProcessor processor;
    std::unique_ptr<Engine> engine;
};

int cachedEntries (const Engine& engine)
{
    int n = 0;
    for (const auto& entry : engine.parameterCache)
        n += entry.key != nullptr ? 1 : 0;
    return n;
}
} // namespace

//==================================================================================================
// Sources

TEST_F (EngineTest, FreeLfoShapesAtKnownPhases)
{
    // 1 Hz at 48 kHz in 480-sample blocks: the phase advances 0.01 per block.
    struct Case { int shape; int blocks; float expected; };
    const Case cases[] = {
        { 0, 25, 1.0f },  { 0, 75, -1.0f }, { 0, 50, 0.0f },     // Sine
        { 1, 25, 0.0f },  { 1, 50, 1.0f },  { 1, 100, -1.0f },   // Triangle (p = 1 wraps to 0)
        { 2, 25, -0.5f }, { 2, 75, 0.5f },                       // Saw Up
        { 3, 25, 0.5f },  { 3, 75, -0.5f },                      // Saw Down
        { 4, 25, 1.0f },  { 4, 49, 1.0f },  { 4, 51, -1.0f }, { 4, 99, -1.0f }, { 4, 101, 1.0f },  // Square
    };

    for (const auto& c : cases)
    {
        SetUp();
        set ("lfo4Shape", static_cast<float> (c.shape));
        for (int b = 0; b < c.blocks; ++b)
            run();
        EXPECT_NEAR (engine->sources[Source::lfo4], c.expected, 2e-3f) << "shape " << c.shape << " after " << c.blocks;
    }

    SetUp();
    run();
    EXPECT_NEAR (engine->lfos[3].phase, 0.01, 1e-8);  // the default 1 Hz, within the skewed range's rounding
    EXPECT_NEAR (engine->lfoRateHz[3], 1.0, 1e-6);
}

TEST_F (EngineTest, SyncedRatesFollowDivisionFeelAndTempo)
{
    struct Case { int division; int feel; double bpm; double hz; };
    const Case cases[] = {
        { 2, 0, 120.0, 2.0 }, { 2, 1, 120.0, 4.0 / 3.0 }, { 2, 2, 120.0, 3.0 },
        { 0, 0, 120.0, 0.5 }, { 7, 0, 120.0, 0.25 },      { 6, 0, 120.0, 32.0 },
        { 2, 0, 90.0, 1.5 },
        { 2, 0, 0.0, 2.0 },   { 2, 0, std::nan (""), 2.0 }, { 2, 0, -30.0, 2.0 },  // unusable tempo: 120
    };

    for (const auto& c : cases)
    {
        set ("lfo1Division", static_cast<float> (c.division));
        set ("lfo1Modifier", static_cast<float> (c.feel));
        run (480, c.bpm);
        EXPECT_NEAR (engine->lfoRateHz[0], c.hz, 1e-9) << c.division << "/" << c.feel << " at " << c.bpm;
    }

    // Wander sources take the same table; the 1/64 rate exceeds their 16 Hz ceiling.
    set ("displaceDivision", 7.0f);
    set ("affectDivision", 6.0f);
    run();
    EXPECT_NEAR (engine->wanderRateHz[0], 0.25, 1e-9);
    EXPECT_DOUBLE_EQ (engine->wanderRateHz[1], 16.0);
}

TEST_F (EngineTest, HostLockedLfoFollowsThePlayPosition)
{
    set ("lfo1Division", 0.0f);   // 1/1: four beats per cycle
    set ("lfo1Phase", 0.25f);
    set ("lfo1Shape", 2.0f);      // Saw Up
    set ("lfo1Unipolar", 0.0f);

    run (480, 120.0, false, 6.0, true);
    EXPECT_NEAR (engine->sources[Source::lfo1], 0.5f, 1e-6f);  // p = 6/4 + 0.25 - 1 = 0.75
    EXPECT_NEAR (engine->lfos[0].phase, 0.5, 1e-12);            // stored without the offset
    EXPECT_EQ (engine->lfos[0].lastCycle, 1);

    // Sample & Hold draws only when the cycle (floor of ppq / 4 + 0.25) changes.
    set ("lfo1Shape", 5.0f);
    run (480, 120.0, false, 6.0, true);
    const float held = engine->sources[Source::lfo1];
    run (480, 120.0, false, 6.9, true);
    EXPECT_EQ (engine->sources[Source::lfo1], held);
    run (480, 120.0, false, 7.0, true);
    EXPECT_NE (engine->sources[Source::lfo1], held);

    // A playback restart starts the fade-in again and re-anchors the cycle.
    set ("lfo1Shape", 4.0f);   // Square: +1 at p = 0.25
    set ("lfo1Fade", 1.0f);
    run (480, 120.0, false, 0.0, true, true);
    EXPECT_NEAR (engine->sources[Source::lfo1], 0.01f, 1e-6f);
    EXPECT_EQ (engine->lfos[0].lastCycle, 0);
    set ("lfo1Fade", 0.0f);

    // Stopped with Run While Stopped off, a synced LFO holds still.
    set ("lfo1RunStopped", 0.0f);
    const double phase = engine->lfos[0].phase;
    run();
    EXPECT_NEAR (engine->lfos[0].phase, phase, 1e-12);
    set ("lfo1RunStopped", 1.0f);
    run();
    EXPECT_NEAR (engine->lfos[0].phase, phase + 0.005, 1e-12);  // runs on at 0.5 Hz
}

TEST_F (EngineTest, RateIntermodulationScalesByUpToFourBothWays)
{
    set ("lfo1Mode", 0.0f);
    set ("lfo1Rate", 40.0f);
    set ("rateIntermod_0_1", 1.0f);     // LFO 2 moves LFO 1
    set ("lfo2Mode", 0.0f);
    set ("lfo2Shape", 4.0f);
    set ("lfo2Rate", 0.01f);

    // Unipolar LFO 2 at 1 maps to +1: four times faster (once LFO 2 has a previous block).
    run();
    EXPECT_DOUBLE_EQ (engine->lfoRateHz[0], 10.0);  // the previous block's 0 maps to -1 for a unipolar source
    run();
    EXPECT_DOUBLE_EQ (engine->lfoRateHz[0], 160.0);

    // Bipolar LFO 2 at -1: a quarter.
    set ("lfo2Unipolar", 0.0f);
    set ("lfo2Phase", 0.5f);
    run();
    run();
    EXPECT_DOUBLE_EQ (engine->lfoRateHz[0], 10.0);

    // A switch that is off takes no part; the average of several switched sources counts.
    set ("rateIntermod_0_3", 1.0f);     // LFO 4: free, bipolar sine near 0 early on
    set ("lfo4Shape", 4.0f);
    set ("lfo4Rate", 0.01f);            // square at +1
    run();
    run();
    EXPECT_DOUBLE_EQ (engine->lfoRateHz[0], 40.0);  // (-1 + 1) / 2 = 0: factor 1
}

TEST_F (EngineTest, SmoothRandomGlidesBetweenDrawsPerCycle)
{
    // LFO 4: free 1 Hz, one cycle per 100 blocks of 480 samples.
    set ("lfo4Shape", 6.0f);
    std::vector<float> fast, slow;
    for (float smooth : { 0.0f, 1.0f })
    {
        SetUp();
        set ("lfo4Smooth", smooth);
        auto& out = smooth == 0.0f ? fast : slow;
        float to = engine->lfos[3].smoothTo;
        int draws = 0;
        for (int b = 1; b <= 300; ++b)
        {
            run();
            out.push_back (engine->sources[Source::lfo4]);
            ASSERT_LE (std::abs (out.back()), 1.0f);
            if (engine->lfos[3].smoothTo != to)
            {
                // Each new cycle glides on from where the last one was heading.
                EXPECT_EQ (engine->lfos[3].smoothFrom, to) << b;
                EXPECT_NEAR (b % 100, 0, 1) << b;
                to = engine->lfos[3].smoothTo;
                ++draws;
            }
        }
        EXPECT_GE (draws, 2);
        EXPECT_LE (draws, 3);
    }

    // Smooth 0 follows the segment closely; Smooth 1 lags it with a far smaller step per block.
    float fastStep = 0.0f, slowStep = 0.0f;
    for (size_t b = 1; b < fast.size(); ++b)
    {
        fastStep = std::max (fastStep, std::abs (fast[b] - fast[b - 1]));
        slowStep = std::max (slowStep, std::abs (slow[b] - slow[b - 1]));
    }
    EXPECT_LT (slowStep, 0.04f);
    EXPECT_GT (fastStep, slowStep);
}

TEST_F (EngineTest, RetriggerFadesTheLfoInOverItsFadeTime)
{
    set ("lfo4Shape", 4.0f);
    set ("lfo4Rate", 0.01f);
    set ("lfo4Retrigger", 1.0f);
    set ("lfo4Fade", 2.0f);
    for (int b = 0; b < 10; ++b)
        run();
    EXPECT_NEAR (engine->lfos[3].phase, 0.001, 1e-9);
    EXPECT_EQ (engine->sources[Source::lfo4], 1.0f);

    run (480, 120.0, true);  // note-on: phase 0, fade from 0
    EXPECT_NEAR (engine->sources[Source::lfo4], 0.005f, 1e-6f);
    EXPECT_NEAR (engine->lfos[3].phase, 0.0001, 1e-9);
    for (int b = 1; b < 100; ++b)
        run();
    EXPECT_NEAR (engine->sources[Source::lfo4], 0.5f, 1e-4f);
    for (int b = 100; b < 201; ++b)
        run();
    EXPECT_EQ (engine->sources[Source::lfo4], 1.0f);

    // Without Retrigger a note-on changes nothing.
    set ("lfo4Retrigger", 0.0f);
    run (480, 120.0, true);
    EXPECT_EQ (engine->sources[Source::lfo4], 1.0f);
}

TEST_F (EngineTest, WanderTargetsStayOnTheirSides)
{
    // Free at 4 Hz (12000-sample steps) with longer blocks: one new target per block.
    for (int k = 0; k < 3; ++k)
    {
        set (ids::motionMode[k].get(), 0.0f);
        set (ids::motionRate[k].get(), 4.0f);
        set (ids::motionRange[k].get(), 0.5f);
    }

    float previousAlter = engine->wanders[2].target;
    for (int b = 0; b < 300; ++b)
    {
        run (13000);
        const auto& w = engine->wanders;
        ASSERT_GE (w[0].target, -0.5f);
        ASSERT_LE (w[0].target, 0.5f);
        ASSERT_GE (w[1].target, -0.5f);
        ASSERT_LE (w[1].target, 0.0f);
        ASSERT_GE (std::abs (w[2].target), 0.225f - 1e-6f);
        ASSERT_LE (std::abs (w[2].target), 0.5f);
        ASSERT_NE (w[2].target >= 0.0f, previousAlter >= 0.0f) << "Alter must change side, block " << b;
        previousAlter = w[2].target;
    }

    // Unipolar folds -r..r onto 0..r.
    set ("displaceUnipolar", 1.0f);
    for (int b = 0; b < 300; ++b)
    {
        run (13000);
        ASSERT_GE (engine->wanders[0].target, 0.0f);
        ASSERT_LE (engine->wanders[0].target, 0.5f);
    }
}

TEST_F (EngineTest, AlterUnipolarSwingsAcrossItsRange)
{
    set ("alterMode", 0.0f);
    set ("alterRate", 4.0f);
    set ("alterRange", 1.0f);
    set ("alterUnipolar", 1.0f);

    int low = 0, high = 0;
    bool wasHigh = false;
    for (int b = 0; b < 200; ++b)
    {
        run (13000);
        const float t = engine->wanders[2].target;
        ASSERT_TRUE (t <= 0.2751f || t >= 0.7249f) << t;  // 0.5 ± (0.45..1) / 2
        const bool isHigh = t > 0.5f;
        if (b > 0)
        {
            ASSERT_NE (isHigh, wasHigh) << "block " << b;
        }
        wasHigh = isHigh;
        (isHigh ? high : low)++;
    }
    EXPECT_EQ (high, 100);
    EXPECT_EQ (low, 100);
}

TEST_F (EngineTest, WanderGlidesAndCatchesUpWhenStepsAreShorterThanBlocks)
{
    set ("displaceMode", 0.0f);
    set ("displaceRate", 4.0f);        // period 0.25 s
    set ("displaceSmooth", 1.0f);      // tau = 0.72 * 0.25 = 0.18 s
    run (480);
    const float target = engine->wanders[0].target;
    EXPECT_NEAR (engine->sources[Source::displace], target * (1.0f - std::exp (-0.01f / 0.18f)), 1e-6f);

    set ("displaceSmooth", 0.0f);      // tau = 0.004 s
    for (int b = 0; b < 5; ++b)
        run (480);
    EXPECT_NEAR (engine->sources[Source::displace], engine->wanders[0].target, 1e-3f);

    // 1/64 synced is 32 Hz, clamped to 16 Hz: 3000-sample steps against 4096-sample blocks.
    SetUp();
    set ("displaceMode", 1.0f);
    set ("displaceDivision", 6.0f);
    float last = engine->wanders[0].target;
    for (int b = 1; b <= 3; ++b)
    {
        run (4096);
        EXPECT_NE (engine->wanders[0].target, last);
        last = engine->wanders[0].target;
        EXPECT_DOUBLE_EQ (engine->wanders[0].countdown, -1096.0 * b);
    }

    // When the rate drops, targets keep coming every block until the countdown is positive again.
    set ("displaceMode", 0.0f);
    set ("displaceRate", 1.0f);        // 48000-sample steps
    run (4096);
    EXPECT_NEAR (engine->wanders[0].countdown, -3288.0 - 4096.0 + 48000.0, 0.1);
    last = engine->wanders[0].target;
    run (4096);
    EXPECT_EQ (engine->wanders[0].target, last);
}

TEST_F (EngineTest, StepSequencerTimingAtBothPatternLengths)
{
    // "1/16" at 120 BPM and 48 kHz: one step per 6000 samples; blocks of 1000.
    struct Case { int lengthChoice; int length; };
    for (const auto c : { Case { 2, 4 }, Case { 14, 16 } })
    {
        SetUp();
        set ("stepSeqPatternLength", static_cast<float> (c.lengthChoice));
        set ("stepSeq2PatternLength", static_cast<float> (c.lengthChoice));
        for (int b = 1; b <= 200; ++b)
        {
            run (1000);
            const int expected = (b / 6) % c.length;
            ASSERT_EQ (engine->sequencers[0].step, expected) << "length " << c.length << " block " << b;
            ASSERT_EQ (engine->sequencerStepForDisplay (1), expected);
        }
    }

    // A block longer than a step advances several: "1/64" is 1500 samples.
    SetUp();
    set ("stepSeqDivision", 0.0f);
    run (4096);
    EXPECT_EQ (engine->sequencers[0].step, 2);
    EXPECT_DOUBLE_EQ (engine->sequencers[0].countdown, 404.0);

    // Retrigger restarts at step 0; a shortened pattern wraps at the next block.
    set ("stepSeqRetrigger", 1.0f);
    run (1, 120.0, true);
    EXPECT_EQ (engine->sequencers[0].step, 0);
    for (int b = 0; b < 7; ++b)
        run (1500);
    EXPECT_EQ (engine->sequencers[0].step, 7);
    set ("stepSeqPatternLength", 2.0f);
    run (1);
    EXPECT_EQ (engine->sequencers[0].step, 3);
}

TEST_F (EngineTest, StepLevelsMapByPolarityAndSmoothing)
{
    struct Case { float level; bool bipolar; float expected; };
    const Case cases[] = { { 7, true, 1.0f }, { 0, true, -1.0f }, { 7, false, 1.0f }, { 0, false, 0.0f },
                           { 4, true, 1.0f / 7.0f }, { 2, false, 2.0f / 7.0f } };
    for (const auto& c : cases)
    {
        SetUp();
        set ("stepSeq01", c.level);
        set ("stepSeqBipolar", c.bipolar ? 1.0f : 0.0f);
        set ("stepSeq2_01", c.level);
        set ("stepSeq2Bipolar", c.bipolar ? 1.0f : 0.0f);
        run (480);
        EXPECT_NEAR (engine->sources[Source::stepSequencer1], c.expected, 1e-6f) << c.level << " " << c.bipolar;
        EXPECT_NEAR (engine->sources[Source::stepSequencer2], c.expected, 1e-6f) << c.level << " " << c.bipolar;
    }

    // Smooth 1 glides with a time constant of 0.25 s.
    SetUp();
    set ("stepSeq01", 7.0f);
    set ("stepSeqBipolar", 1.0f);
    set ("stepSeqSmooth", 1.0f);
    run (480);
    EXPECT_NEAR (engine->sources[Source::stepSequencer1], 1.0f - std::exp (-0.01f / 0.25f), 1e-6f);
}

TEST_F (EngineTest, MidiAndEnvelopeSources)
{
    engine->inputLevel = 0.3f;
    run();
    EXPECT_EQ (engine->sources[Source::velocity], 0.0f);
    EXPECT_EQ (engine->sources[Source::midiNote], -1.0f);
    EXPECT_EQ (engine->sources[Source::modWheel], 0.0f);
    EXPECT_EQ (engine->sources[Source::randomPerHit], 0.0f);
    EXPECT_EQ (engine->sources[Source::envelope], 0.3f);

    engine->inputLevel = 0.0f;
    engine->handleNoteOn (127, 100);
    engine->handleModWheel (127);
    EXPECT_TRUE (engine->noteOnThisBlock);
    run();
    EXPECT_NEAR (engine->sources[Source::velocity], 100.0f / 127.0f, 1e-6f);
    EXPECT_EQ (engine->sources[Source::midiNote], 1.0f);
    EXPECT_EQ (engine->sources[Source::modWheel], 1.0f);
    EXPECT_NE (engine->sources[Source::randomPerHit], 0.0f);
    EXPECT_NEAR (engine->sources[Source::envelope], std::exp (-0.01f / 0.65f), 1e-6f);

    // While a note is held the envelope rests at 0.12; after release it decays on.
    for (int b = 0; b < 400; ++b)
        run();
    EXPECT_FLOAT_EQ (engine->sources[Source::envelope], 0.12f);
    engine->handleNoteOn (127, 0);  // velocity 0 is a note-off
    run();
    EXPECT_NEAR (engine->sources[Source::envelope], 0.12f * std::exp (-0.01f / 0.65f), 1e-6f);

    // Continuous random moves towards its target and stays within -1..1.
    for (int b = 0; b < 2000; ++b)
    {
        run();
        ASSERT_LE (std::abs (engine->sources[Source::continuousRandom]), 1.0f);
    }
}

TEST_F (EngineTest, GeneratorIsDrand48AndResetContinuesIt)
{
    // The upper 32 of the 48 state bits, as libc's jrand48 returns them.
    engine->randomState = 0x1234ABCD5678ull;
    unsigned short xsubi[3] = { 0x5678, 0xABCD, 0x1234 };
    for (int i = 0; i < 8; ++i)
    {
        const auto bits = static_cast<std::uint32_t> (jrand48 (xsubi));
        EXPECT_EQ (engine->draw(), std::min (static_cast<float> (bits) * 0x1.0p-32f, 0.99999988f)) << i;
    }

    const float firstStart = engine->wanders[0].target;
    engine->reset();
    EXPECT_NE (engine->wanders[0].target, firstStart);
    EXPECT_NE (engine->lfos[0].heldValue, engine->lfos[1].heldValue);
}

//==================================================================================================
// Matrix

TEST_F (EngineTest, PolarityAndCurves)
{
    constexpr int d = 55;  // Slot 1 Mix
    struct Case { const char* name; bool positive; bool unipolar; int curve; float expected; };
    const Case cases[] = {
        { "bipolar +1", true, false, 0, 0.5f },
        { "unipolar 1", true, true, 0, 1.0f },
        { "bipolar -1", false, false, 0, -0.5f },
        { "unipolar at 0", false, true, 0, 0.0f },
        { "soft bipolar -1", false, false, 1, -0.5f },
        { "hard bipolar -1", false, false, 2, -0.5f },
    };
    for (const auto& c : cases)
    {
        SetUp();
        holdLfo4 (c.positive, c.unipolar);
        setRow (0, Source::lfo4, d, 1.0f, c.curve);
        run();
        EXPECT_FLOAT_EQ (engine->offsets[d], c.expected) << c.name;
    }

    // Soft on 0.25 gives 0.5; Hard on -0.5 gives -0.25 (halved again for the bipolar note).
    SetUp();
    engine->modWheel = 0.25f;
    engine->lastNote = 0.25f;  // MIDI note source -0.5
    setRow (0, Source::modWheel, 55, 1.0f, 1);
    setRow (1, Source::midiNote, 56, 1.0f, 2);
    setRow (2, Source::modWheel, 57, -0.5f, 2);
    run();
    EXPECT_FLOAT_EQ (engine->offsets[55], 0.5f);
    EXPECT_FLOAT_EQ (engine->offsets[56], -0.125f);
    EXPECT_FLOAT_EQ (engine->offsets[57], -0.03125f);
}

TEST_F (EngineTest, RowsSumAndClampAfterEveryRow)
{
    engine->modWheel = 1.0f;
    setRow (0, Source::modWheel, 100, 0.8f);
    setRow (1, Source::modWheel, 100, 0.8f);
    run();
    EXPECT_EQ (engine->offsets[100], 1.0f);

    setRow (2, Source::modWheel, 100, -0.8f);
    run();
    EXPECT_FLOAT_EQ (engine->offsets[100], 0.2f);

    // Disabled rows, source Off and destinations Off do nothing; offsets carry no history.
    setRow (0, Source::modWheel, 100, 0.8f, 0, false);
    setRow (1, Source::off, 100, 0.8f);
    setRow (3, Source::modWheel, 0, 0.8f);
    run();
    EXPECT_FLOAT_EQ (engine->offsets[100], -0.8f);
    EXPECT_EQ (engine->offsets[0], 0.0f);
    EXPECT_FLOAT_EQ (engine->offsetForDisplay (100), -0.8f);

    // Input and output gain destinations.
    setRow (4, Source::modWheel, destinationInput, 0.3f);
    setRow (5, Source::modWheel, destinationOutput, -0.4f);
    run();
    EXPECT_FLOAT_EQ (engine->offsets[1], 0.3f);
    EXPECT_FLOAT_EQ (engine->offsets[2], -0.4f);
}

TEST_F (EngineTest, MurvIsSummedFirstAndFeedsItsRows)
{
    set ("murv", 0.3f);
    engine->inputLevel = 1.0f;
    setRow (0, Source::murv, 300, 1.0f);   // reads the modulated macro although it comes first
    setRow (1, Source::envelope, VondEffects::murvDestinationId, 0.5f);
    setRow (2, Source::murv, VondEffects::murvDestinationId, 1.0f);  // the macro cannot move itself
    run();
    EXPECT_FLOAT_EQ (engine->offsets[794], 0.5f);
    EXPECT_FLOAT_EQ (engine->sources[Source::murv], 0.8f);
    EXPECT_FLOAT_EQ (engine->offsets[300], 0.8f);

    // Bipolar sources count half into the macro too; the modulated macro clamps to 0..1.
    holdLfo4 (false);
    setRow (1, Source::lfo4, VondEffects::murvDestinationId, 1.0f);
    run();
    EXPECT_FLOAT_EQ (engine->offsets[794], -0.5f);
    EXPECT_FLOAT_EQ (engine->sources[Source::murv], 0.0f);
    EXPECT_FLOAT_EQ (engine->offsets[300], 0.0f);
}

TEST_F (EngineTest, SlotOnAmounts)
{
    constexpr int slot = 2;
    const int io = VondEffects::slotDestination (slot, 65);
    ASSERT_EQ (io, 706);

    // Unmodulated: the bypass switch alone.
    set ("slot05Bypass", 1.0f);
    run();
    EXPECT_EQ (engine->slotOnAmount[4], 0.0f);
    EXPECT_EQ (engine->slotOnAmount[slot], 1.0f);
    EXPECT_FALSE (engine->slotIoModulated[slot]);

    setRow (0, Source::modWheel, io, 1.0f);
    struct Case { float wheel; bool bypassed; float amount; float expected; };
    const Case cases[] = {
        { 1.0f, false, 1.0f, 0.0f }, { 0.5f, false, 1.0f, 0.5f }, { 0.0f, false, 1.0f, 1.0f },
        { 1.0f, true, -1.0f, 1.0f }, { 0.25f, true, -1.0f, 0.25f }, { 1.0f, true, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        engine->modWheel = c.wheel;
        set ("slot03Bypass", c.bypassed ? 1.0f : 0.0f);
        set ("mod01Amount", c.amount);
        run();
        EXPECT_FLOAT_EQ (engine->slotOnAmount[slot], c.expected) << c.wheel << " " << c.bypassed << " " << c.amount;
        EXPECT_TRUE (engine->slotIoModulated[slot]);
        EXPECT_FLOAT_EQ (engine->slotIoAmountForDisplay (slot), c.expected);
        EXPECT_TRUE (engine->slotIoModulatedForDisplay (slot));
    }
    EXPECT_FALSE (engine->slotIoModulated[4]);

    // A bipolar source at -1 with amount 1 adds a full +1: a bypassed slot comes fully in.
    holdLfo4 (false);
    setRow (0, Source::lfo4, io, 1.0f);
    run();
    EXPECT_EQ (engine->slotOnAmount[slot], 1.0f);
    EXPECT_EQ (engine->offsets[io], 1.0f);
}

//==================================================================================================
// Parameter reads

TEST_F (EngineTest, ApplyMovesInNormalisedSpaceAndLeavesZeroOffsetsExact)
{
    set ("inputDb", 3.37f);
    const float stored = engine->raw (processor.tree, "inputDb");
    EXPECT_EQ (engine->apply (processor.tree, "inputDb", destinationInput), stored);

    struct Case { float value; float offset; float expected; };
    const Case cases[] = { { 0.0f, 0.2f, 9.6f }, { -12.0f, -0.1f, -16.8f }, { 20.0f, 0.2f, 24.0f }, { -20.0f, -0.5f, -24.0f } };
    for (const auto& c : cases)
    {
        set ("inputDb", c.value);
        engine->offsets[destinationInput] = c.offset;
        EXPECT_NEAR (engine->apply (processor.tree, "inputDb", destinationInput), c.expected, 0.006f) << c.value;
    }

    // The output gain has an asymmetric range: -24..12 dB.
    set ("outputDb", 0.0f);
    engine->offsets[destinationOutput] = 0.25f;
    EXPECT_NEAR (engine->apply (processor.tree, "outputDb", destinationOutput), 9.0f, 0.006f);
    EXPECT_EQ (engine->apply (processor.tree, "noSuchParameter", destinationOutput), 0.0f);
}

TEST_F (EngineTest, CacheRemembersMissesAndSurvivesAFullTable)
{
    const int before = cachedEntries (*engine);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (engine->raw (processor.tree, "noSuchParameter"), 0.0f);
    EXPECT_EQ (cachedEntries (*engine), before + 1);

    // Another tree empties the cache and is read instead.
    VondTest::LayoutProcessor other;
    VondTest::setParameter (other, "murv", 0.7f);
    EXPECT_FLOAT_EQ (engine->raw (other.tree, "murv"), 0.7f);
    EXPECT_EQ (cachedEntries (*engine), 1);
    EXPECT_EQ (engine->raw (processor.tree, "murv"), 0.0f);

    // With every entry taken by other ids, reads go through the overflow entry and stay right.
    static const char placeholder[] = "placeholder";
    for (auto& entry : engine->parameterCache)
        entry = { placeholder, nullptr, nullptr };
    set ("murv", 0.4f);
    EXPECT_FLOAT_EQ (engine->raw (processor.tree, "murv"), 0.4f);
    EXPECT_NEAR (engine->raw (processor.tree, ids::lfoRate[0]), 1.0f, 1e-5f);
    EXPECT_STREQ (engine->overflowEntry.key, "lfo1Rate");
}

TEST_F (EngineTest, BlockStepAllocatesNothing)
{
    // Every row active on every kind of source and destination, every LFO shape.
    for (int r = 0; r < ids::numMatrixRows; ++r)
        setRow (r, 1 + r % 18, r % 4 == 0 ? 704 + r % 10 : (r == 31 ? 794 : 54 + 23 * r), r % 2 ? 0.6f : -0.4f, r % 3);
    for (int i = 0; i < ids::numLfos; ++i)
        set (ids::lfoShape[i].get(), static_cast<float> (i + 1));
    set ("rateIntermod_0_1", 1.0f);
    set ("rateIntermod_6_0", 1.0f);

    // A fresh engine: the first block fills the cache too.
    engine = std::make_unique<Engine>();
    engine->prepare (processor.tree, 44100.0);
    engine->reset();

    VondTest::ScopedAllocationCounter counter;
    for (int b = 0; b < 64; ++b)
    {
        if (b % 8 == 0)
            engine->handleNoteOn (60 + b % 12, 90);
        engine->handleModWheel (b);
        run (b % 2 ? 256 : 1024, 128.0, b % 8 == 0, b * 0.25, b > 10, b == 11);
        (void) engine->apply (processor.tree, "inputDb", destinationInput);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);

    for (float s : engine->sources)
        EXPECT_TRUE (std::isfinite (s));
}
