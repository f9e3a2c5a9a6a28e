#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using VondEffects::Type;
using VondTest::EffectHarness;

constexpr double sampleRate = 48000.0;
constexpr int latency = 1024;

std::unique_ptr<EffectHarness> vocoderHarness (float mix, float pitch = 0.0f)
{
    auto h = std::make_unique<EffectHarness> (Type::pitchShifter, sampleRate, 256);
    h->set ({ { "algorithm", 1.0f }, { "mix", mix }, { "pitch", pitch } });
    return h;
}
} // namespace

TEST (PitchEffect, VocoderAtRatioOneGivesBackItsInput1024SamplesLate)
{
    // A sine starting at sample 0: with the synthesis phase seeded from the first frame, the
    // overlap-added output equals the input once four frames overlap (from 1024 + 768 on).
    for (const float mix : { 0.0f, 0.3f, 1.0f })
    {
        auto h = vocoderHarness (mix);
        const auto input = VondTest::makeSine (1234.5, sampleRate, 16384, 2, 0.5f);
        auto output = input;
        h->process (output);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (output.getSample (c, i), 0.0f) << "mix " << mix << " sample " << i;

            float worst = 0.0f;
            for (int i = latency + 768; i < output.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (output.getSample (c, i) - input.getSample (c, i - latency)));
            EXPECT_LT (worst, 2.0e-3f) << "mix " << mix << " channel " << c;
        }
    }
}

TEST (PitchEffect, BothAlgorithmsLandASineOnTheShiftedFrequency)
{
    // 444.44 Hz keeps the time-domain heads in phase at a 45 ms window, so they keep the full
    // amplitude. The vocoder places each partial on the rounded bins k x ratio, which spreads
    // part of it into sidebands; its main component is still the shifted one.
    const double f = sampleRate / 1080.0 * 10.0;
    struct Row { float algorithm; float semitones; double minimum; };
    const Row rows[] = { { 0.0f, 12.0f, 0.47 }, { 0.0f, 7.0f, 0.47 }, { 0.0f, -12.0f, 0.47 },
                         { 1.0f, 12.0f, 0.25 }, { 1.0f, 7.0f, 0.25 }, { 1.0f, -12.0f, 0.25 } };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::pitchShifter, sampleRate, 256);
        h.set ({ { "algorithm", row.algorithm }, { "mix", 1.0f }, { "pitch", row.semitones }, { "window", 45.0f } });
        auto buffer = VondTest::makeSine (f, sampleRate, 48000, 2, 0.5f);
        h.process (buffer);

        const double shifted = f * std::exp2 (row.semitones / 12.0);
        EXPECT_GT (VondTest::amplitudeAt (buffer, 0, shifted, sampleRate, 8192, 32768), row.minimum)
            << "algorithm " << row.algorithm << " semitones " << row.semitones;
        EXPECT_LT (VondTest::amplitudeAt (buffer, 0, f, sampleRate, 8192, 32768), 0.02)
            << "algorithm " << row.algorithm << " semitones " << row.semitones;
    }
}

TEST (PitchEffect, VocoderRatiosAreLimitedToTwoOctaves)
{
    struct Row { float pitch; float fine; float samePitch; };
    for (const Row row : { Row { 24.0f, 100.0f, 24.0f }, Row { -24.0f, -100.0f, -24.0f } })
    {
        auto a = vocoderHarness (1.0f, row.pitch);
        a->set ("fine", row.fine);
        auto b = vocoderHarness (1.0f, row.samePitch);
        auto x = VondTest::makeNoise (8192, 2, 0.5f);
        auto y = x;
        a->process (x);
        b->process (y);
        for (int i = 0; i < x.getNumSamples(); ++i)
            ASSERT_EQ (x.getSample (0, i), y.getSample (0, i)) << "pitch " << row.pitch << " sample " << i;
    }
}

TEST (PitchEffect, TimeDomainStereoOffsetScalesTheChannels)
{
    struct Row { float cents; float left; float right; };
    for (const Row row : { Row { 12.0f, 1.01f, 0.99f }, Row { -12.0f, 0.99f, 1.01f }, Row { 0.0005f, 1.0f, 1.0f } })
    {
        EffectHarness h (Type::pitchShifter, sampleRate, 256);
        h.set ({ { "mix", 1.0f }, { "stereo", row.cents } });
        const auto input = VondTest::makeNoise (2048, 2, 0.5f);
        auto output = input;
        h.process (output);
        for (int i = 0; i < 2048; ++i)
        {
            ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * row.left, 1.0e-6f) << row.cents;
            ASSERT_NEAR (output.getSample (1, i), input.getSample (1, i) * row.right, 1.0e-6f) << row.cents;
        }
    }
}

TEST (PitchEffect, SwitchingToTheVocoderStartsFromSilence)
{
    EffectHarness h (Type::pitchShifter, sampleRate, 256);
    h.set ({ { "mix", 0.7f }, { "pitch", 5.0f }, { "feedback", 0.5f } });
    auto warm = VondTest::makeNoise (4096, 2, 0.5f);
    h.process (warm);

    h.set ("algorithm", 1.0f);
    auto buffer = VondTest::makeNoise (4096, 2, 0.5f, 99);
    h.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < latency; ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f) << "sample " << i;
    EXPECT_GT (VondTest::rms (buffer, 0, latency + 512, 1024), 0.05);
}

TEST (PitchEffect, NonFiniteInputDoesNotLatchEitherAlgorithm)
{
    for (const float algorithm : { 0.0f, 1.0f })
    {
        EffectHarness h (Type::pitchShifter, sampleRate, 256);
        h.set ({ { "algorithm", algorithm }, { "mix", 1.0f }, { "pitch", 7.0f }, { "feedback", 0.8f } });
        auto first = VondTest::makeNoise (2048, 2, 0.5f);
        first.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        first.setSample (1, 300, std::numeric_limits<float>::infinity());
        h.process (first);

        auto later = VondTest::makeNoise (24000, 2, 0.5f, 7);
        h.process (later);
        EXPECT_TRUE (VondTest::allFinite (later)) << "algorithm " << algorithm;
        EXPECT_GT (VondTest::rms (later, 0, 12000, 12000), 0.05) << "algorithm " << algorithm;
        EXPECT_GT (VondTest::rms (later, 1, 12000, 12000), 0.05) << "algorithm " << algorithm;
    }
}
