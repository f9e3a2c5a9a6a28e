// The state-variable filter's block form and state checks, and the linear smoother.

#include "dsp/engines/LinearSmoother.h"
#include "dsp/engines/VondSVF.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (VondSVF, CoefficientsStateChecksAndBlockFlush)
{
    VondSVF f;
    EXPECT_EQ (f.getCutoff(), 1000.0f);
    EXPECT_FLOAT_EQ (f.getResonance(), 0.70710677f);
    f.prepare (48000.0);
    EXPECT_TRUE (f.stateIsPositiveZero());

    // A -0.0 state is not "positive zero", but it has decayed.
    f.processSample (0, -0.0f);
    EXPECT_TRUE (f.isDecayedBelow());

    float data[2][64] {};
    data[0][0] = 1.0f;
    float* channels[2] = { data[0], data[1] };
    juce::dsp::AudioBlock<float> block (channels, 2, 64);

    // Bypassed: the block is copied and the state stays untouched.
    juce::dsp::ProcessContextReplacing<float> bypassed (block);
    bypassed.isBypassed = true;
    f.reset();
    f.process (bypassed);
    EXPECT_EQ (data[0][0], 1.0f);
    EXPECT_TRUE (f.stateIsPositiveZero());

    // A tiny input leaves state values at or below 1e-8, which the block form flushes to +0.
    for (auto& v : data[0])
        v = 1.0e-12f;
    juce::dsp::ProcessContextReplacing<float> context (block);
    f.process (context);
    EXPECT_TRUE (f.stateIsPositiveZero());

    data[0][0] = 0.5f;
    f.process (context);
    EXPECT_FALSE (f.stateIsPositiveZero());
    EXPECT_FALSE (f.isDecayedBelow());
}

TEST (LinearSmoother, RampsInEqualStepsAndEndsExactlyOnTheTarget)
{
    struct Row { double rate, seconds; int length; };
    const Row rows[] = { { 48000.0, 0.01, 480 }, { 44100.0, 0.015, 661 }, { 48000.0, 0.0, 0 } };
    for (const auto& row : rows)
    {
        LinearSmoother s;
        s.prepare (row.rate, row.seconds);
        ASSERT_EQ (s.getRampLength(), row.length);
        s.setCurrentAndTarget (0.1f);
        s.setTarget (0.7f);
        if (row.length == 0)
        {
            EXPECT_EQ (s.next(), 0.7f);
            continue;
        }
        for (int i = 1; i < row.length; ++i)
            ASSERT_NEAR (s.next(), 0.1f + 0.6f * (float) i / (float) row.length, 1.0e-5f) << "sample " << i;
        EXPECT_EQ (s.next(), 0.7f);
        EXPECT_FALSE (s.isSmoothing());
        EXPECT_EQ (s.next(), 0.7f);
    }
}
