#include "support/DspHelpers.h"

#include "parameters/SlotIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
using VondEffects::Type;

TEST (ChorusEffect, VoicesReadTheLinesCrosswise)
{
    // Two voices at one 5 ms delay (240 samples): voice 0 reads straight, voice 1 reads the
    // other line, 1.5 % further back (243.6 samples) on the right. Sums are halved.
    struct Row { const char* what; int impulseChannel; float width; int voices; std::map<int, float> left, right; };
    const Row rows[] = {
        { "left impulse, width 1",  0, 1.0f, 2, { { 240, 0.5f } }, { { 243, 0.2f }, { 244, 0.3f } } },
        { "right impulse, width 1", 1, 1.0f, 2, { { 240, 0.5f } }, { { 240, 0.5f } } },
        { "left impulse, width 0",  0, 0.0f, 2, { { 240, 0.25f }, { 243, 0.1f }, { 244, 0.15f } },
                                                { { 240, 0.25f }, { 243, 0.1f }, { 244, 0.15f } } },
        { "four voices halve alike", 0, 1.0f, 4, { { 240, 0.5f } }, { { 243, 0.2f }, { 244, 0.3f } } },
    };

    constexpr int warmUp = 6000;   // past the 110 ms line: the fill gate is open
    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::hyperprismChorus);
        harness.set ({ { "mix", 1.0f }, { "delay", 5.0f }, { "depth", 0.0f }, { "voices", (float) row.voices },
                       { "spread", 0.0f }, { "prism", 0.0f }, { "feedback", 0.0f }, { "width", row.width } });
        auto buffer = VondTest::makeSilence (warmUp + 400, 2);
        buffer.setSample (row.impulseChannel, warmUp, 1.0f);
        harness.process (buffer);

        for (int i = 0; i < 400; ++i)
        {
            const auto l = row.left.find (i);
            const auto r = row.right.find (i);
            EXPECT_NEAR (buffer.getSample (0, warmUp + i), l != row.left.end() ? l->second : 0.0f, 1e-5f) << row.what << ", left " << i;
            EXPECT_NEAR (buffer.getSample (1, warmUp + i), r != row.right.end() ? r->second : 0.0f, 1e-5f) << row.what << ", right " << i;
        }
    }
}

TEST (ChorusEffect, PrismFansTheVoiceDepths)
{
    // Two voices, spread 0 (same LFO phase), depth 10 ms: voice n sweeps depth x
    // ((n - 0.5) x prism x 0.12 + 1). A left impulse reaches the left output through voice 0
    // and the right output through voice 1 (x 1.015).
    constexpr double sampleRate = 48000.0;
    constexpr int warmUp = 6000;
    const double pi = juce::MathConstants<double>::pi;

    for (float prism : { 0.0f, 1.0f })
    {
        VondTest::EffectHarness harness (Type::hyperprismChorus, sampleRate);
        harness.set ({ { "mix", 1.0f }, { "delay", 5.0f }, { "depth", 10.0f }, { "voices", 2.0f }, { "spread", 0.0f },
                       { "prism", prism }, { "feedback", 0.0f }, { "width", 1.0f }, { "rate", 0.05f } });
        const double rate = harness.processor.tree.getRawParameterValue (
                                VondEffects::slotParameterIdRef (0, Type::hyperprismChorus, "rate"))->load();
        auto buffer = VondTest::makeSilence (warmUp + 2000, 2);
        buffer.setSample (0, warmUp, 1.0f);
        harness.process (buffer);

        auto landing = [&] (int voice, double stretch)
        {
            const double factor = ((double) voice - 0.5) * prism * 0.12 + 1.0;
            double n = warmUp;
            for (int k = 0; k < 30; ++k)
            {
                const double s = std::sin (2.0 * pi * n * rate / sampleRate);
                n = warmUp + ((0.5 * s + 0.5) * 10.0 * factor + 5.0) * 48.0 * stretch;
            }
            return n;
        };
        auto centroid = [&] (int channel)
        {
            double weighted = 0.0, total = 0.0;
            for (int i = warmUp; i < warmUp + 2000; ++i)
            {
                weighted += (double) i * buffer.getSample (channel, i);
                total += buffer.getSample (channel, i);
            }
            return weighted / total;
        };
        EXPECT_NEAR (centroid (0), landing (0, 1.0), 0.05) << "prism " << prism;
        EXPECT_NEAR (centroid (1), landing (1, 1.015), 0.05) << "prism " << prism;
    }
}

TEST (ChorusEffect, AfterResetTheFirstSamplesAreDry)
{
    VondTest::EffectHarness harness (Type::hyperprismChorus);
    harness.set ({ { "mix", 0.5f }, { "delay", 5.0f }, { "depth", 0.0f } });
    auto warm = VondTest::makeNoise (8000);
    harness.process (warm);
    harness.effect->reset();

    auto input = VondTest::makeNoise (240, 2, 0.5f, 7);
    auto output = input;
    harness.process (output);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 240; ++i)
            ASSERT_EQ (output.getSample (c, i), 0.5f * input.getSample (c, i)) << "sample " << i;
}
TEST (ChorusEffect, TheBlockSizeChangesNoSample)
{
    // Voices run one after another over a stretch whose taps all reach behind what it writes,
    // sample by sample otherwise; blocks of 1, 100 and 512 samples must give the same output bit
    // for bit, for the shortest delay at a low rate (taps inside the stretch) and the longest.
    struct Row { double rate; float delayMs; };
    const Row rows[] = { { 22050.0, 4.0f }, { 48000.0, 45.0f } };
    const auto input = VondTest::makeNoise (16384);
    for (const auto& row : rows)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        for (const int block : { 1, 100, 512 })
        {
            VondTest::EffectHarness harness (Type::hyperprismChorus, row.rate, 512);
            harness.set ({ { "mix", 1.0f }, { "rate", 5.0f }, { "delay", row.delayMs }, { "depth", 36.0f }, { "voices", 6.0f },
                           { "spread", 1.0f }, { "prism", 1.0f }, { "feedback", 0.9f }, { "width", 2.0f } });
            auto output = input;
            harness.process (output, block);
            outputs.push_back (output);
        }
        EXPECT_EQ (VondTest::firstDifference (outputs[1], outputs[0]), "") << row.rate << " Hz, blocks of 100";
        EXPECT_EQ (VondTest::firstDifference (outputs[2], outputs[0]), "") << row.rate << " Hz, blocks of 512";
    }
}
} // namespace
