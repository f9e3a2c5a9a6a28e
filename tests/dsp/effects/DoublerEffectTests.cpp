/*
 * Sends impulses through the doubler and checks where the echoes land and how strong they are. The
 * first test predicts each voice's landing point from the LFO formula and compares it with the
 * measured centre of the echo. The other two set the depth to 0, so the delay stands still and
 * single samples can be read for the width mix and the feedback. Each setting gets its own
 * harness, so no echo carries over into the next case.
 */
#include "support/DspHelpers.h"

#include "parameters/SlotIds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using VondEffects::Type;

// A delay between two whole samples spreads the echo over its neighbours, and the value-weighted
// mean index recovers the fraction: 0.25 at 100 and 0.75 at 101 give 100.75. The range must hold a
// non-zero sum, as the result is divided by it.
double centroid (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double weighted = 0.0, total = 0.0;
    for (int i = start; i < end; ++i)
    {
        weighted += (double) i * buffer.getSample (channel, i);
        total += buffer.getSample (channel, i);
    }
    return weighted / total;
}

TEST (DoublerEffect, EachVoiceIsDelayedByItsWanderingLfo)
{
    struct Row { float delayMs; float detune; float depth; float rate; };
    const Row rows[] = {
        { 30.0f, 8.0f, 0.0f, 0.35f },   // no drift: both voices at the base delay
        { 10.0f, 30.0f, 1.0f, 0.5f },
        { 45.0f, 15.0f, 0.5f, 1.0f },
        { 5.0f, 30.0f, 1.0f, 0.2f },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int warmUp = 5000;   // past the 80 ms line, so the fill gate is open
    const double pi = juce::MathConstants<double>::pi;

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::doubler, sampleRate);
        harness.set ({ { "mix", 1.0f }, { "delay", row.delayMs }, { "detune", row.detune }, { "depth", row.depth },
                       { "rate", row.rate }, { "width", 1.0f }, { "feedback", 0.0f } });
        // Read back from the parameter, so the predicted phase uses the rate actually stored
        // rather than the one requested.
        const double rate = harness.processor.tree.getRawParameterValue (
                                VondEffects::slotParameterIdRef (0, Type::doubler, "rate"))->load();

        auto buffer = VondTest::makeImpulse (warmUp + 4000, 2, warmUp);
        harness.process (buffer);

        // The echo of the impulse lands where n - delay (n) = warmUp, with the LFO read at n.
        auto delayAt = [&] (double n, double phaseOffset)
        {
            const double phase = n * rate / sampleRate + phaseOffset;
            // Detune 30 at depth 1 swings the delay by 0.27 ms, about 13 samples at 48 kHz.
            return (std::sin (2.0 * pi * phase) * row.detune / 100.0 * 0.9 * row.depth + row.delayMs) * 0.001 * sampleRate;
        };
        // The delay depends on the landing time and the landing time on the delay, so this
        // iterates to a fixed point. It converges because the delay changes by far less than one
        // sample per sample.
        auto landing = [&] (double phaseOffset)
        {
            double n = warmUp + row.delayMs * 48.0;
            for (int k = 0; k < 20; ++k)
                n = warmUp + delayAt (n, phaseOffset);
            return n;
        };

        // Width 1: the left output carries voice A from the left line, the right voice B.
        EXPECT_NEAR (centroid (buffer, 0, warmUp, warmUp + 4000), landing (0.0), 0.05) << row.delayMs << " ms, voice A";
        EXPECT_NEAR (centroid (buffer, 1, warmUp, warmUp + 4000), landing (0.47), 0.05) << row.delayMs << " ms, voice B";
    }
}

TEST (DoublerEffect, WidthScalesTheSideOfTheWetPair)
{
    // Impulse on the left only: voice A carries it, voice B hears nothing.
    for (float width : { 0.0f, 1.0f, 2.0f })
    {
        VondTest::EffectHarness harness (Type::doubler);
        harness.set ({ { "mix", 1.0f }, { "delay", 10.0f }, { "depth", 0.0f }, { "width", width }, { "feedback", 0.0f } });
        auto buffer = VondTest::makeSilence (1000, 2);
        buffer.setSample (0, 0, 1.0f);
        harness.process (buffer);
        // A left-only echo has mid 0.5 and side 0.5, and width scales the side: width 2 gives 1.5
        // left and -0.5 right.
        EXPECT_NEAR (buffer.getSample (0, 480), 0.5f + 0.5f * width, 1e-5f) << "width " << width;
        EXPECT_NEAR (buffer.getSample (1, 480), 0.5f - 0.5f * width, 1e-5f) << "width " << width;
    }
}

TEST (DoublerEffect, FeedbackRepeatsAtTheDelay)
{
    VondTest::EffectHarness harness (Type::doubler);
    harness.set ({ { "mix", 1.0f }, { "delay", 10.0f }, { "depth", 0.0f }, { "width", 1.0f }, { "feedback", 0.5f } });
    auto buffer = VondTest::makeImpulse (2000, 2, 0);
    harness.process (buffer);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (buffer.getSample (c, 480), 1.0f, 1e-5f);
        EXPECT_NEAR (buffer.getSample (c, 960), 0.5f, 1e-5f);
        EXPECT_NEAR (buffer.getSample (c, 1440), 0.25f, 1e-5f);
    }
}
} // namespace
