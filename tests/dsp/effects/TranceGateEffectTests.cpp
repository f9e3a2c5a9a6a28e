/*
 * The trance gate is fed a constant 1, so each output sample reads as the gain at that moment. All
 * but the last test build an EffectHarness, set parameters by string id and the transport through
 * its context, then probe samples, the clock or the pattern. The random tests replay the fixed
 * seed in a second generator, which has to draw in the same order as the effect. The last test
 * runs the gate inside the chain, where tempo and transport arrive as processSlot arguments.
 */
#include "dsp/EffectChain.h"
#include "dsp/EffectRandom.h"
#include "dsp/effects/TranceGateEffect.h"
#include "parameters/Destinations.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <string>

using VondEffects::Type;
using VondTest::EffectHarness;

namespace
{
// The cast result is dereferenced unchecked, so the harness must have been built with
// Type::tranceGate; another type would yield null.
VondSlotDSP::TranceGateEffect& gateOf (EffectHarness& h)
{
    return *dynamic_cast<VondSlotDSP::TranceGateEffect*> (h.effect.get());
}


// Ids count from 1 with two digits while the tests count from 0: j = 8 gives step09, j = 9 gives
// step10.
std::string stepId (int j) { return (j < 9 ? "step0" : "step") + std::to_string (j + 1); }
std::string probId (int j) { return (j < 9 ? "prob0" : "prob") + std::to_string (j + 1); }

// A fast, full-depth gate on a steady signal: the output is the gain.
void fullGate (EffectHarness& h)
{
    // At smooth 0 the gain covers 0.352 of the remaining distance per sample, so it settles within
    // 1e-4 in about 22 samples. Probes must stay further than that from an edge.
    h.set ({ { "mix", 1.0f }, { "depth", 1.0f }, { "smooth", 0.0f } });
}
} // namespace

TEST (TranceGateEffect, StepLengthInSamplesFollowsTempoAndDivision)
{
    struct Row { const char* name; double bpm; int division; double samplesPerStep; };
    // At 48 kHz a beat at 120 BPM is 24000 samples and a sixteenth 6000; its triplet takes two
    // thirds, 4000, and a dotted eighth 12000 x 1.5 = 18000.
    const Row rows[] = {
        { "1/16 at 120", 120.0, 2, 6000.0 },
        { "1/16 at 90", 90.0, 2, 8000.0 },
        { "1/4 at 120", 120.0, 4, 24000.0 },
        { "1/16T at 120", 120.0, 8, 4000.0 },
        { "1/8D at 120", 120.0, 14, 18000.0 },
        { "1/128 at 120", 120.0, 5, 750.0 },
        { "1/16 at the chain's floor of 20 BPM", 20.0, 2, 36000.0 },
        { "1/16 at the chain's ceiling of 400 BPM", 400.0, 2, 1800.0 },
    };

    for (const auto& row : rows)
    {
        EffectHarness h (Type::tranceGate);
        h.set ({ { "mix", 1.0f }, { "division", (float) row.division } });
        h.context.playing = true;
        h.context.bpm = row.bpm;
        auto buffer = VondTest::makeConstant (48000, 1.0f);
        h.process (buffer);
        // The clock counts steps and is not wrapped at the pattern's end: at 1/128 it must reach
        // 48000 / 750 = 64.
        EXPECT_NEAR (gateOf (h).clockPosition(), 48000.0 / row.samplesPerStep, 1e-6) << row.name;
    }
}

TEST (TranceGateEffect, PlayingGateOpensForTheGateLengthOfEachSoundingStep)
{
    EffectHarness h (Type::tranceGate);
    fullGate (h);
    h.set ({ { "stepLength", 0.5f } });   // default pattern: steps 1, 5, 9, 13 full
    h.context.playing = true;

    auto buffer = VondTest::makeConstant (6000 * 8, 1.0f);
    h.process (buffer);

    // Length 0.5 opens the first 3000 of a step's 6000 samples. 9000 falls in silent step 2; step
    // 5 starts at 24000 and closes at 27000.
    struct Probe { int sample; float gain; };
    for (const Probe probe : { Probe { 1000, 1.0f }, Probe { 2900, 1.0f }, Probe { 4000, 0.0f }, Probe { 9000, 0.0f },
                               Probe { 24500, 1.0f }, Probe { 28000, 0.0f } })
        EXPECT_NEAR (buffer.getSample (0, probe.sample), probe.gain, 1e-4f) << probe.sample;
}

TEST (TranceGateEffect, NextGateHoldsUntilTheNextSoundingStep)
{
    // Step 4 starts at 18000, so 17000 lies in silent step 3. Mode 1 still holds the gate that
    // step 1 opened; mode 0 closed it when step 1 ended at 6000.
    struct Row { float mode; float expectedAt17000; };
    for (const Row row : { Row { 1.0f, 1.0f }, Row { 0.0f, 0.0f } })
    {
        EffectHarness h (Type::tranceGate);
        fullGate (h);
        h.set ({ { "patternLength", 2.0f }, { "stepLength", 1.0f }, { "gateLengthMode", row.mode },
                 { "step01", 1.0f }, { "step02", 0.0f }, { "step03", 0.0f }, { "step04", 1.0f } });
        h.context.playing = true;
        auto buffer = VondTest::makeConstant (24000, 1.0f);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (0, 17000), row.expectedAt17000, 1e-4f) << row.mode;
        EXPECT_NEAR (buffer.getSample (0, 5000), 1.0f, 1e-4f);
        EXPECT_NEAR (buffer.getSample (0, 19000), 1.0f, 1e-4f);   // step 4 fires
    }
}

TEST (TranceGateEffect, StoppedTransportHoldsAConstantGainFromTheStepUnderTheClock)
{
    EffectHarness h (Type::tranceGate);
    fullGate (h);
    h.set ({ { "step01", 0.5f }, { "prob01", 0.0f } });   // stopped, probability is not consulted
    h.context.playing = false;

    auto buffer = VondTest::makeConstant (48000, 1.0f);
    h.process (buffer);
    EXPECT_EQ (gateOf (h).clockPosition(), 0.0);
    EXPECT_EQ (h.effect->visualStep(), 0);
    // The first 1000 samples are skipped to let the gain glide to step 1's level of 0.5.
    for (int i = 1000; i < 48000; i += 997)
        ASSERT_NEAR (buffer.getSample (0, i), 0.5f, 1e-6f) << i;
}

TEST (TranceGateEffect, StepProbabilitiesDrawFromTheFixedSeed)
{
    EffectHarness h (Type::tranceGate);
    fullGate (h);
    h.set ({ { "stepLength", 0.5f } });
    for (int j = 0; j < 16; ++j)
    {
        h.set (stepId (j), 1.0f);
        h.set (probId (j), j == 0 ? 0.0f : (j == 1 ? 1.0f : 0.5f));
    }
    h.context.playing = true;
    auto buffer = VondTest::makeConstant (6000 * 16, 1.0f);
    h.process (buffer);

    // Step 1 never fires and draws nothing, step 2 always fires without a draw, the others draw once.
    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("TRGT"));
    int fired = 0;
    for (int j = 0; j < 16; ++j)
    {
        // The short-circuits keep both generators in line: j = 0 and j = 1 never reach nextUnit,
        // so step 3 takes the first number. One draw too many or too few would shift the steps
        // after it.
        const bool fires = j == 1 || (j > 1 && 0.5f > reference.nextUnit());
        fired += fires ? 1 : 0;
        EXPECT_NEAR (buffer.getSample (0, j * 6000 + 1500), fires ? 1.0f : 0.0f, 1e-4f) << "step " << j + 1;
    }
    // Between 4 and 14 steps must fire, so the seed has to give both hits and misses among the
    // random steps.
    EXPECT_GT (fired, 3);
    EXPECT_LT (fired, 15);
}

TEST (TranceGateEffect, AutoRandomPatternsComeFromTheFixedSeed)
{
    for (const bool binary : { true, false })
    {
        EffectHarness h (Type::tranceGate);
        fullGate (h);
        h.set ({ { "autoRandomise", 1.0f }, { "autoRandomiseBinary", binary ? 1.0f : 0.0f }, { "patternLength", 4.0f } });
        h.context.playing = true;
        auto buffer = VondTest::makeConstant (256, 1.0f);
        h.process (buffer);

        VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("TRGT"));
        float expected[16] {};
        // A binary step takes one draw. A dynamic step takes a second, for a level from 0.15 up to
        // 1, only when the first says on. Steps 9 to 16 are not drawn and must read 0.
        for (int j = 0; j < 8; ++j)
            expected[j] = binary ? (reference.nextBool() ? 1.0f : 0.0f)
                                 : (reference.nextBool() ? reference.nextUnit() * 0.85f + 0.15f : 0.0f);
        // One more draw follows the steps and can force step 1 to full. Halving a 32-bit draw
        // leaves at most 2147483647, so the threshold is passed about two times in three.
        if (reference.nextUnsigned() / 2u > 715827882u)
            expected[0] = 1.0f;

        for (int j = 0; j < 16; ++j)
            EXPECT_FLOAT_EQ (h.effect->visualPatternValue (j), expected[j]) << (binary ? "binary " : "dynamic ") << j;
        // Indices outside 0 to 15 are clamped to the nearest end.
        EXPECT_EQ (h.effect->visualPatternValue (-3), h.effect->visualPatternValue (0));
        EXPECT_EQ (h.effect->visualPatternValue (20), h.effect->visualPatternValue (15));
    }
}

TEST (TranceGateEffect, DepthAndMixScaleTheGate)
{
    struct Row { float depth; float mix; float closedGain; };
    // With step 1 silent the gain is 1 - depth x mix: depth 1 at mix 0.25 leaves 0.75.
    const Row rows[] = { { 1.0f, 1.0f, 0.0f }, { 0.0f, 1.0f, 1.0f }, { 0.5f, 1.0f, 0.5f }, { 1.0f, 0.0f, 1.0f }, { 1.0f, 0.25f, 0.75f } };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::tranceGate);
        h.set ({ { "mix", row.mix }, { "depth", row.depth }, { "smooth", 0.0f }, { "step01", 0.0f } });
        auto buffer = VondTest::makeConstant (2000, 1.0f);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (1, 1999), row.closedGain, 1e-5f) << row.depth << " " << row.mix;
    }
}

TEST (TranceGateEffect, SmoothSetsTheGlideCoefficient)
{
    struct Row { float smooth; float coefficient; };
    for (const Row row : { Row { 0.0f, 0.352f }, Row { 1.0f, 0.002f } })
    {
        EffectHarness h (Type::tranceGate);
        h.set ({ { "mix", 1.0f }, { "depth", 1.0f }, { "smooth", row.smooth }, { "step01", 0.0f } });
        auto buffer = VondTest::makeConstant (1, 1.0f);
        h.process (buffer);
        // The gain starts at 1 and heads for 0, so one sample exposes the coefficient: 1 - 0.352 =
        // 0.648 at smooth 0.
        EXPECT_NEAR (buffer.getSample (0, 0), 1.0f - row.coefficient, 1e-6f) << row.smooth;
    }
}

TEST (TranceGateEffect, RestartAndResetStartTheClockOver)
{
    EffectHarness h (Type::tranceGate);
    EXPECT_EQ (h.effect->visualStep(), -1);
    h.context.playing = true;
    auto buffer = VondTest::makeConstant (15000, 1.0f);
    h.process (buffer);
    // 15000 samples are 2.5 steps of 6000, which is the third step, index 2.
    EXPECT_EQ (h.effect->visualStep(), 2);

    h.context.restarted = true;
    auto one = VondTest::makeConstant (1, 1.0f);
    h.processBlock (one);
    EXPECT_EQ (h.effect->visualStep(), 0);

    h.effect->reset();
    EXPECT_EQ (h.effect->visualStep(), -1);
}

TEST (TranceGateEffect, StepLengthTakesBothGateAndStepLengthOffsets)
{
    EffectHarness h (Type::tranceGate);
    fullGate (h);
    h.set ({ { "stepLength", 0.2f } });
    h.context.playing = true;
    // +0.15 normalised from each destination: 0.2 + 0.3 x 0.98 = 0.494 of a step.
    h.engine.offsets[VondEffects::slotDestination (0, VondEffects::TargetKey::GateLength)] = 0.15f;
    h.engine.offsets[VondEffects::slotDestination (0, VondEffects::TargetKey::StepLength)] = 0.15f;
    auto buffer = VondTest::makeConstant (6000, 1.0f);
    h.process (buffer);
    // The gate closes at 0.494 x 6000 = 2964 samples. One offset alone would close it at 0.347 x
    // 6000 = 2082, before this probe.
    EXPECT_NEAR (buffer.getSample (0, 2800), 1.0f, 1e-4f);
    EXPECT_NEAR (buffer.getSample (0, 3200), 0.0f, 1e-4f);
}

TEST (TranceGateEffect, TheChainsTempoAndTransportDriveTheClock)
{
    VondTest::ChainRig rig;
    auto& processor = rig.processor;
    auto& engine = rig.engine;
    auto& chain = rig.chain;
    constexpr int slot = 2;
    chain.setSlotType (slot, Type::tranceGate);
    chain.prepare (48000.0, 256);
    VondTest::setSlotValues (processor, slot, Type::tranceGate, { { "mix", 1.0f } });

    struct Row { bool playing; double bpm; int expectedStep; };
    // 1/16 at 90 BPM: 8000-sample steps; 47872 samples reach step 6 (index 5). Stopped, the clock stands.
    for (const Row row : { Row { true, 90.0, 5 }, Row { false, 90.0, 0 } })
    {
        // Both rows must start at step 0; the stopped one expects the clock to stand there, not
        // where the playing row left it.
        chain.reset();
        for (int b = 0; b < 187; ++b)
        {
            auto block = VondTest::makeNoise (256, 2, 0.5f, b);
            chain.processSlot (slot, block, processor.tree, engine, row.bpm, false, false, row.playing, false, std::nullopt);
        }
        EXPECT_EQ (chain.currentEffect (slot)->visualStep(), row.expectedStep) << (row.playing ? "playing" : "stopped");
    }
}
