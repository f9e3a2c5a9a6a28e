/*
 * Checks the flanger's delay line, tone filter, feedback and stereo sweep against values worked
 * out in the tests. Most cases set the depth to 0, which fixes the delay at a whole number of
 * samples so that echoes can be predicted one by one. The sweep itself is covered by comparing the
 * two channels on identical input. The last case checks that a reset empties the line.
 */
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VondEffects::Type;

// The end is exclusive and a tie keeps the earliest index. Magnitudes are compared so that an echo
// inverted by negative feedback is found too.
int argmaxAbs (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    int best = start;
    for (int i = start; i < end; ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

TEST (FlangeEffect, EchoesAtTheBaseDelayAndRecirculatesThroughTheToneFilter)
{
    struct Row { double sampleRate; float baseDelayMs; float feedback; float tone; };
    const Row rows[] = {
        { 48000.0, 2.0f, 0.5f, 20000.0f },
        { 48000.0, 5.0f, -0.8f, 20000.0f },
        { 96000.0, 1.0f, 0.9f, 12000.0f },
        { 32000.0, 3.0f, 0.6f, 14000.0f },
    };

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::flange, row.sampleRate);
        harness.set ({ { "mix", 1.0f }, { "depth", 0.0f }, { "baseDelay", row.baseDelayMs },
                       { "feedback", row.feedback }, { "tone", row.tone } });

        const int delay = (int) std::lround (row.baseDelayMs * 0.001 * row.sampleRate);
        // Three delays long: the second echo and its search window fit, while the third echo would
        // fall just past the end.
        auto buffer = VondTest::makeImpulse (delay * 3, 2, 0);
        harness.process (buffer);

        // Coefficient of the one-pole tone filter, whose first output for a unit impulse is 1 - a.
        // At 20 kHz and 48 kHz a is about 0.073, so the first echo is 0.927 and the second,
        // filtered twice with feedback 0.5, about 0.43.
        const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * row.tone / row.sampleRate);
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < delay; ++i)
                ASSERT_EQ (buffer.getSample (c, i), 0.0f) << "nothing before the first echo, sample " << i;

            const int first = argmaxAbs (buffer, c, delay - 2, delay + 3);
            // After two filter passes the sample following the peak is 2a times as high, so the
            // peak stays at twice the delay only while a is below 0.5. The 12 kHz row at 96 kHz
            // comes closest with a near 0.456; a darker tone would move it.
            const int second = argmaxAbs (buffer, c, 2 * delay - 2, 2 * delay + 3);
            EXPECT_EQ (first, delay) << row.sampleRate << " Hz, " << row.baseDelayMs << " ms";
            EXPECT_EQ (second, 2 * delay);
            EXPECT_NEAR (buffer.getSample (c, first), 1.0 - a, 1e-4);
            EXPECT_NEAR (buffer.getSample (c, second), (1.0 - a) * (1.0 - a) * row.feedback, 1e-3);
        }
    }
}

TEST (FlangeEffect, FixedDelayMatchesTheToneFilteredEchoOverManyWraps)
{
    // Depth 0 and 2.25 ms at 48 kHz: 108 samples in a 1448-sample line, read across the wrap
    // point again and again.
    VondTest::EffectHarness harness (Type::flange);
    harness.set ({ { "mix", 1.0f }, { "depth", 0.0f }, { "baseDelay", 2.25f }, { "feedback", 0.0f }, { "tone", 14000.0f } });
    const auto input = VondTest::makeNoise (1448 * 12);
    auto output = input;
    harness.process (output);

    const float a = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 14000.0 / 48000.0);
    for (int c = 0; c < 2; ++c)
    {
        // Filter memory of the reference model, started at zero for each channel and updated on
        // every sample, including the first 108 where the tap is still silent.
        float wet = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            const float tap = i >= 108 ? input.getSample (c, i - 108) : 0.0f;
            wet = tap * (1.0f - a) + wet * a;
            ASSERT_NEAR (output.getSample (c, i), wet, 1e-5f) << "sample " << i;
        }
    }
}

TEST (FlangeEffect, StereoPhaseOffsetsTheRightSweep)
{
    // With a sweep, stereo 0 keeps both sides identical; stereo 0.5 puts them a quarter cycle apart.
    for (float stereo : { 0.0f, 0.5f })
    {
        VondTest::EffectHarness harness (Type::flange);
        harness.set ({ { "mix", 1.0f }, { "depth", 8.0f }, { "baseDelay", 1.0f }, { "rate", 2.0f },
                       { "feedback", 0.3f }, { "stereo", stereo } });
        // One noise channel is copied to both sides, so a difference in the output can only come
        // from the sweep. 24000 samples hold one full cycle at 2 Hz.
        auto buffer = VondTest::makeNoise (24000, 1);
        juce::AudioBuffer<float> stereoBuffer (2, 24000);
        stereoBuffer.copyFrom (0, 0, buffer, 0, 0, 24000);
        stereoBuffer.copyFrom (1, 0, buffer, 0, 0, 24000);
        harness.process (stereoBuffer);

        double difference = 0.0;
        for (int i = 0; i < 24000; ++i)
            difference += std::abs (stereoBuffer.getSample (0, i) - stereoBuffer.getSample (1, i));
        if (stereo == 0.0f)
            EXPECT_EQ (difference, 0.0);
        else
            EXPECT_GT (difference, 100.0);
    }
}

TEST (FlangeEffect, AfterResetReadsNothingUntilTheLineHoldsTheDelay)
{
    // The warm-up overfills the 1448-sample line before the reset. The 96 samples that follow are
    // exactly the 2 ms delay, so the wet half must stay silent and half the dry input is left. Old
    // audio read from the line would break the exact comparison.
    VondTest::EffectHarness harness (Type::flange);
    harness.set ({ { "mix", 0.5f }, { "depth", 0.0f }, { "baseDelay", 2.0f }, { "feedback", 0.5f } });
    auto warm = VondTest::makeNoise (4800);
    harness.process (warm);
    harness.effect->reset();

    auto input = VondTest::makeNoise (96, 2, 0.5f, 99);
    auto output = input;
    harness.process (output);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 96; ++i)
            ASSERT_EQ (output.getSample (c, i), 0.5f * input.getSample (c, i)) << "sample " << i;
}
} // namespace
