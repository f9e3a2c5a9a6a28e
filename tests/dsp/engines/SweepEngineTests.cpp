/*
 * Checks the rate glide, allpass coefficient and phase wrap as plain arithmetic on hand-picked
 * values, with no audio buffers. The tests share no state, so they can run in any order.
 */
#include "dsp/engines/AllpassCascade.h"
#include "dsp/engines/PhaseWrap.h"
#include "dsp/engines/SmoothedLfoRate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (SmoothedLfoRate, JumpsAfterResetThenGlidesWithA20msTimeConstant)
{
    SmoothedLfoRate rate;
    EXPECT_FLOAT_EQ (rate.advance (4.0f, 64, 48000.0), 4.0f) << "the first block takes its target";

    // 20 ms at 48 kHz is 960 samples: 15 blocks of 64.
    for (int block = 0; block < 15; ++block)
        rate.advance (1.0f, 64, 48000.0);
    // One time constant leaves exp(-1) of the gap from 4 to 1: 1 + 3 x 0.368 = 2.104.
    EXPECT_NEAR (rate.current(), 1.0f + 3.0f * std::exp (-1.0f), 1e-4f) << "about 63 % of the way";

    rate.reset();
    // With zero samples a glide could not move from about 2.1, so reading 0.5 proves the reset.
    EXPECT_FLOAT_EQ (rate.advance (0.5f, 0, 48000.0), 0.5f);

    EXPECT_DOUBLE_EQ (SmoothedLfoRate::syncedRate (120.0, 1.0), 2.0) << "1/4 at 120 BPM";
    EXPECT_DOUBLE_EQ (SmoothedLfoRate::syncedRate (0.0, 1.0), 2.0) << "no tempo runs at 120 BPM";
    EXPECT_FLOAT_EQ (SmoothedLfoRate::syncedRate (120.0, 0.0), 2.0e6f) << "a zero cycle length is guarded";
}

TEST (AllpassCoefficient, StaysInsideTheUnitCircleAtLowSampleRates)
{
    // cornerUsed is the frequency after limiting; at 48 kHz, 0.45 x 48000 = 21600 leaves highest
    // in charge.
    struct Row { float frequency; double sampleRate; float lowest; float highest; float cornerUsed; };
    const Row rows[] = {
        { 1000.0f,  48000.0, 30.0f, 18000.0f, 1000.0f },
        { 10.0f,    48000.0, 30.0f, 18000.0f, 30.0f },
        { 64000.0f, 48000.0, 30.0f, 18000.0f, 18000.0f },
        { 64000.0f, 32000.0, 30.0f, 18000.0f, 14400.0f },   // 0.45 x 32 kHz
        { 30000.0f, 32000.0, 20.0f, 19000.0f, 14400.0f },
        { std::numeric_limits<float>::quiet_NaN(), 48000.0, 20.0f, 19000.0f, 20.0f },
    };
    for (const auto& row : rows)
    {
        const float g = VondAllpass::coefficient (row.frequency, row.sampleRate, row.lowest, row.highest);
        // A corner below half the sample rate keeps t positive and finite, hence |g| < 1: 14400 Hz
        // at 32 kHz gives t = 6.31, g = -0.73.
        const float t = std::tan (3.14159265f * row.cornerUsed / (float) row.sampleRate);
        EXPECT_NEAR (g, (1.0f - t) / (1.0f + t), 1e-5f) << row.frequency << " Hz at " << row.sampleRate;
        EXPECT_LT (std::abs (g), 1.0f);
    }
}

TEST (PhaseWrap, KeepsEveryPositionInsideOneCycle)
{
    EXPECT_DOUBLE_EQ (VondPhase::wrap (1.25), 0.25);
    EXPECT_DOUBLE_EQ (VondPhase::wrap (-0.25), 0.75);
    // Doubles just below 1 lie about 1e-16 apart, so 1 - 1e-20 is exactly 1.
    EXPECT_EQ (VondPhase::wrap (-1e-20), 0.0) << "rounds up to 1, so wraps to 0";
}
} // namespace
