/*
 * Tests corrode one stage at a time: sample hold, quantiser, clipper and band limit. Each case
 * first applies the shared transparent settings and then changes a single parameter, so the order
 * of the two set calls matters. The inputs are picked to make that stage visible: a ramp for the
 * hold, noise for the step size, a constant for the clipper and an impulse for the filter. The
 * final test uses the registered busy setting to check that mix 0 has no effect.
 */
#include "support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using VondTest::EffectHarness;
using Type = VondEffects::Type;

namespace
{
juce::AudioBuffer<float> makeDc (float value, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}

// Transparent apart from the stage under test.
const std::vector<std::pair<std::string, float>> clean { { "mix", 1.0f }, { "amount", 0.0f }, { "downsample", 0.0f },
                                                         { "bandLimit", 20000.0f }, { "clipLevel", 1.0f } };
} // namespace

TEST (LegacyCorrode, EachHeldValueLastsHoldLengthPlusOneSamples)
{
    struct Case { float downsample; int run; };
    const Case cases[] = { { 0.0f, 1 }, { 0.1f, 4 }, { 0.25f, 11 }, { 0.5f, 26 }, { 0.75f, 44 }, { 1.0f, 64 } };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::corrode);
        h.set (clean);
        h.set ("downsample", c.downsample);

        // The ramp peaks near 0.2, below the clip level, and its 1e-4 steps are far coarser than
        // the quantiser's at amount 0, so neither stage merges or splits a run.
        juce::AudioBuffer<float> ramp (2, 2048);   // rising, so every renewed value differs
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < ramp.getNumSamples(); ++i)
                ramp.setSample (ch, i, 1.0e-4f * (float) i);
        h.process (ramp, 100);   // blocks that cut through the held runs

        // Looks at the right channel, where the runs would come out wrong if both channels
        // advanced one hold counter in turn.
        const auto* out = ramp.getReadPointer (1);
        int runStart = 0;
        // A run is measured when the next value arrives, so the unfinished one at the end is not
        // checked. The first counts from sample 0, which requires the hold to start afresh. Exact
        // comparison works only because nothing smooths the signal after the hold.
        for (int i = 1; i < ramp.getNumSamples(); ++i)
            if (out[i] != out[i - 1])
            {
                EXPECT_EQ (i - runStart, c.run) << "downsample " << c.downsample << " at sample " << i;
                runStart = i;
            }
    }
}

TEST (LegacyCorrode, BitDepthSetsTheQuantisationStep)
{
    struct Case { float amount; double steps; };   // steps per unit, 2^(23 - round(amount x 20))
    const Case cases[] = { { 0.0f, 8388608.0 }, { 0.45f, 16384.0 }, { 0.5f, 8192.0 }, { 0.8f, 128.0 }, { 1.0f, 8.0 } };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::corrode);
        h.set (clean);
        h.set ("amount", c.amount);
        auto buffer = VondTest::makeNoise (4096, 2, 0.9f);
        h.process (buffer);

        // Landing on the grid is not enough, since multiples of 1/4 are multiples of 1/8 too. An
        // odd multiple, such as 0.375 x 8 = 3, proves the step is no coarser than expected.
        bool sawOddMultiple = false;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // The step count is a power of two, so this product is exact and can be compared
                // without a tolerance.
                const double scaled = buffer.getSample (ch, i) * c.steps;
                ASSERT_EQ (scaled, std::round (scaled)) << "amount " << c.amount << " sample " << i;
                sawOddMultiple |= std::fmod (std::abs (scaled), 2.0) == 1.0;
            }
        EXPECT_TRUE (sawOddMultiple) << "amount " << c.amount << ": the step is coarser than 1/" << c.steps;
    }
}

TEST (LegacyCorrode, ClipLevelClipsAndNormalises)
{
    struct Case { float clipLevel; float input; float expected; };
    // The input is clipped to +-level and divided by level: 0.3 at 0.5 gives 0.6, and 0.8 is cut
    // to 0.5 and gives 1. With the floor, 0.04 / 0.08 gives 0.5.
    const Case cases[] = {
        { 1.0f, 0.3f, 0.3f },   { 0.5f, 0.3f, 0.6f },   { 0.5f, 0.8f, 1.0f },   { 0.2f, -0.5f, -1.0f },
        { 0.05f, 0.04f, 0.5f }, // the 0.08 floor: x 12.5
        { 0.05f, 0.5f, 1.0f },
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::corrode);
        h.set (clean);
        h.set ("clipLevel", c.clipLevel);
        // The band-limit filter is still in the path. It passes a constant at full level once
        // settled, so the last sample is the one compared.
        auto buffer = makeDc (c.input, 1024);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (0, 1023), c.expected, 1.0e-5f) << "clip " << c.clipLevel << " input " << c.input;
        EXPECT_NEAR (buffer.getSample (1, 1023), c.expected, 1.0e-5f) << "clip " << c.clipLevel << " input " << c.input;
    }
}

TEST (LegacyCorrode, BandLimitIsAOnePoleWithTheRateFloorAt8kHz)
{
    struct Case { double sampleRate; float bandLimit; double filterRate; double corner; };
    const Case cases[] = {
        { 48000.0, 20000.0f, 48000.0, 20000.0 },
        { 48000.0, 400.0f, 48000.0, 400.0 },
        { 32000.0, 20000.0f, 32000.0, 0.48 * 32000.0 },   // the corner stops at 0.48 x the rate
        { 4000.0, 20000.0f, 8000.0, 0.48 * 8000.0 },      // prepared below 8 kHz: computed at 8 kHz
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::corrode, c.sampleRate);
        h.set (clean);
        h.set ("bandLimit", c.bandLimit);
        auto buffer = VondTest::makeImpulse (16, 2, 0, 0.5f);
        h.process (buffer);

        // The impulse of 0.5 comes out as 0.5k and then decays by 1 - k per sample. For 20 kHz at
        // 48 kHz k is about 0.927, giving 0.4635 and 0.0338. The tolerance leaves room for the
        // quantiser's step of about 1.2e-7.
        const double k = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * c.corner / c.filterRate);
        EXPECT_NEAR (buffer.getSample (0, 0), 0.5 * k, 1.0e-6) << "rate " << c.sampleRate << " band " << c.bandLimit;
        EXPECT_NEAR (buffer.getSample (0, 1), 0.5 * k * (1.0 - k), 1.0e-6) << "rate " << c.sampleRate << " band " << c.bandLimit;
    }
}

TEST (LegacyCorrode, MixZeroLeavesBlockAndStateUntouched)
{
    const auto* busy = VondTest::busySettingFor (Type::corrode);
    // Ends the test here if no setting is registered, before the pointer is used below.
    ASSERT_NE (busy, nullptr);

    EffectHarness frozen (Type::corrode), fresh (Type::corrode);
    // Both harnesses get the same settings, so they start out alike and can be compared
    // afterwards.
    for (auto* h : { &frozen, &fresh })
        h->set (busy->values);

    EXPECT_TRUE (VondTest::mixZeroIsInert (frozen, fresh, VondTest::makeNoise (1024, 2), VondTest::makeSine (440.0, 48000.0, 1024)));
}
