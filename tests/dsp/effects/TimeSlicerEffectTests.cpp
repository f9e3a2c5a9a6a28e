#include "dsp/EffectRandom.h"
#include "dsp/effects/TimeSlicerEffect.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using VondEffects::Type;
using VondTest::EffectHarness;
using VondSlotDSP::TimeSlicerEffect;

namespace
{
TimeSlicerEffect& slicerOf (EffectHarness& h)
{
    return *dynamic_cast<TimeSlicerEffect*> (h.effect.get());
}

juce::AudioBuffer<float> ramp (int numSamples)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        b.setSample (0, i, (float) (i % 24000) * 1e-5f + 0.01f);
        b.setSample (1, i, -((float) (i % 24000) * 1e-5f + 0.01f));
    }
    return b;
}

float smoothstep (float x) { return (3.0f - 2.0f * x) * x * x; }

// HARD, two plain slices of a 24000-sample cycle (1/4 at 120 BPM), no jitter or transposition.
void twoPlainSlices (EffectHarness& h)
{
    h.set ({ { "mix", 1.0f }, { "division", 0.0f }, { "engine", 0.0f }, { "slices", 2.0f }, { "decelAccel", 0.0f },
             { "pitch", 0.0f }, { "jitter", 0.0f }, { "probability", 0.0f }, { "gate", 1.0f }, { "crossfade", 0.0f } });
}

// The source slice of each new HARD slice: a jump with the chance p, then one jitter draw.
int predictSource (VondSlotDSP::EffectRandom& random, int slice, int n, float p)
{
    int source = slice;
    if (p > random.nextUnit())
        source = (int) (((std::uint64_t) n * random.nextUnsigned()) >> 32);
    random.nextUnit();
    return source;
}
} // namespace

TEST (TimeSlicerEffect, CycleLengthFollowsTempoAndBuffer)
{
    struct Row { const char* name; double bpm; float division; int samples; };
    const Row rows[] = {
        { "1 BAR at 120", 120.0, 2, 96000 },
        { "1/4 at 120", 120.0, 0, 24000 },
        { "2 BARS at 60", 60.0, 3, 384000 },
        { "tempo 0 means 120", 0.0, 1, 48000 },
        { "below 20 BPM a 3 s beat", 10.0, 0, 144000 },
    };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::timeSlicer);
        h.set ({ { "mix", 1.0f }, { "division", row.division } });
        h.context.bpm = row.bpm;
        auto buffer = VondTest::makeSilence (64);
        h.process (buffer);
        EXPECT_EQ (slicerOf (h).currentCycleLength(), row.samples) << row.name;
    }
}

TEST (TimeSlicerEffect, TempoChangeWaitsForTheNextCycle)
{
    EffectHarness h (Type::timeSlicer);
    h.set ({ { "mix", 1.0f }, { "division", 0.0f } });
    auto buffer = VondTest::makeSilence (10000);
    h.process (buffer);
    h.context.bpm = 60.0;
    h.process (buffer);
    EXPECT_EQ (slicerOf (h).currentCycleLength(), 24000);
    h.process (buffer);
    EXPECT_EQ (slicerOf (h).currentCycleLength(), 48000);
    EXPECT_EQ (slicerOf (h).playedLength(), 24000);
}

TEST (TimeSlicerEffect, PlaysThePreviousCycleOneCycleLateWithFades)
{
    EffectHarness h (Type::timeSlicer);
    twoPlainSlices (h);
    auto buffer = ramp (48000);
    const auto input = buffer;
    h.process (buffer);

    // Cycle 0 only records: the output is dry.
    for (int i = 0; i < 24000; i += 101)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;

    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("TIME"));
    const int sources[2] = { predictSource (reference, 0, 2, 0.05f), predictSource (reference, 1, 2, 0.05f) };
    const double S = 12000.0, F = 240.0, f = 72.0;   // slice, start fade (5 ms), slice fade (1.5 ms)

    for (int slice = 0; slice < 2; ++slice)
        for (const int p : { 0, 36, 100, 3000, 6000, 11000, 11964, 11999 })
        {
            const int t = 24000 + slice * 12000 + p;
            const float wet = input.getSample (0, (int) (sources[slice] * S) + p);
            const auto edge = (float) std::min (std::min ((S - p) / f, 1.0), std::min (p / f, 1.0));
            float expected = wet * smoothstep (edge);
            const double k = 240.0 - (t - 24000);
            if (k > 0)
            {
                const auto s = smoothstep ((float) std::clamp (1.0 - (k - 1) / F, 0.0, 1.0));
                expected = input.getSample (0, t) + (expected - input.getSample (0, t)) * s;
            }
            EXPECT_NEAR (buffer.getSample (0, t), expected, 2e-6f) << "slice " << slice << " p " << p;
        }
}

TEST (TimeSlicerEffect, JumpChanceNeverFallsBelowFivePercent)
{
    EffectHarness h (Type::timeSlicer);
    twoPlainSlices (h);
    h.set ({ { "slices", 128.0f } });
    auto buffer = VondTest::makeSilence (24000);
    h.process (buffer);   // the first cycle records

    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("TIME"));
    int jumps = 0;
    for (int slice = 0; slice < 128; ++slice)
    {
        // slices of 187.5 samples: step into each one and read the choice it made
        const int start = (int) std::ceil (slice * 187.5);
        const int end = (int) std::ceil ((slice + 1) * 187.5);
        auto block = VondTest::makeSilence (end - start);
        h.processBlock (block);
        const int expected = predictSource (reference, slice, 128, 0.05f);
        ASSERT_EQ (slicerOf (h).currentSourceSlice(), expected) << "slice " << slice;
        jumps += expected != slice ? 1 : 0;
    }
    EXPECT_GT (jumps, 0);
    EXPECT_LT (jumps, 30);
}

TEST (TimeSlicerEffect, DecelAccelWarpsTheSliceBoundaries)
{
    struct Row { float curve; };
    for (const Row row : { Row { 0.0f }, Row { -1.0f }, Row { 1.0f }, Row { -0.4f } })
    {
        EffectHarness h (Type::timeSlicer);
        twoPlainSlices (h);
        h.set ({ { "division", 2.0f }, { "slices", 16.0f }, { "decelAccel", row.curve } });
        auto buffer = VondTest::makeSilence (96001);
        h.process (buffer);

        const double h0 = std::abs (row.curve), D = h0 * std::log (32.0), W = std::expm1 (D);
        for (int k = 0; k <= 16; ++k)
        {
            const double x = k / 16.0;
            double expected = x;
            if (row.curve < 0.0f)
                expected = std::expm1 (x * D) / W;
            else if (row.curve > 0.0f)
                expected = 1.0 - std::expm1 ((1.0 - x) * D) / W;
            EXPECT_NEAR (slicerOf (h).sliceBound (k), expected * 96000.0, 0.01) << row.curve << " k " << k;
            EXPECT_NEAR (TimeSlicerEffect::inverseWarp (TimeSlicerEffect::warp (x, row.curve), row.curve), x, 1e-9);
        }
    }
    EXPECT_NEAR (TimeSlicerEffect::warp (0.5, -1.0f), (std::exp (3.4657 * 0.5) - 1.0) / 31.0, 1e-4);
}

TEST (TimeSlicerEffect, PitchProgressesToTheLastSlice)
{
    EffectHarness h (Type::timeSlicer);
    twoPlainSlices (h);
    h.set ({ { "slices", 8.0f }, { "pitch", 12.0f } });
    auto buffer = VondTest::makeSilence (24000 + 3000 * 7 + 10);
    h.process (buffer);
    EXPECT_NEAR (slicerOf (h).currentSliceSpeed(), 2.0, 1e-12);
    auto firstOfNext = VondTest::makeSilence (3000 - 10 + 10);
    h.process (firstOfNext);
    EXPECT_NEAR (slicerOf (h).currentSliceSpeed(), 1.0, 1e-12);
}

TEST (TimeSlicerEffect, GranularGrainsOverlapByTheirSpacing)
{
    struct Row { float overlap; float grainSize; int active; };
    const Row rows[] = {
        { 0.95f, 35.0f, 20 },   // 1680-sample grains every 84 samples
        { 0.5f, 35.0f, 2 },
        { 0.0f, 35.0f, 1 },
        { 0.95f, 5.0f, 20 },    // 240-sample grains every 12 samples
    };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::timeSlicer);
        h.set ({ { "mix", 1.0f }, { "division", 0.0f }, { "engine", 1.0f }, { "overlap", row.overlap },
                 { "grainSize", row.grainSize } });
        auto buffer = VondTest::makeNoise (24000 + 6000);
        h.process (buffer, 1);
        EXPECT_TRUE (VondTest::allFinite (buffer));
        EXPECT_NEAR (slicerOf (h).activeGrainCount(), row.active, 1) << row.overlap << " " << row.grainSize;
    }
}

TEST (TimeSlicerEffect, MixAtZeroPassesButKeepsRecording)
{
    EffectHarness h (Type::timeSlicer);
    twoPlainSlices (h);
    h.set ({ { "mix", 0.0f } });
    auto buffer = VondTest::makeNoise (30000);
    const auto input = buffer;
    h.process (buffer);
    for (int i = 0; i < 30000; i += 7)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
    EXPECT_TRUE (slicerOf (h).hasCycle());
}

TEST (TimeSlicerEffect, EngineSwitchCrossfadesFromTheOldEngine)
{
    EffectHarness staying (Type::timeSlicer), switching (Type::timeSlicer);
    for (auto* h : { &staying, &switching })
    {
        twoPlainSlices (*h);
        auto warmUp = VondTest::makeSine (220.0, 48000.0, 30000);
        h->process (warmUp);
    }
    switching.set ({ { "engine", 1.0f } });

    auto a = VondTest::makeSine (220.0, 48000.0, 2000);
    auto b = a;
    staying.process (a);
    switching.process (b);

    // The first sample after the switch is almost all the old engine; after 5 ms it is all new.
    EXPECT_NEAR (b.getSample (0, 0), a.getSample (0, 0), 1e-3f);
    double difference = 0.0;
    for (int i = 240; i < 2000; ++i)
        difference += std::abs (b.getSample (0, i) - a.getSample (0, i));
    EXPECT_GT (difference, 1.0);
}

TEST (TimeSlicerEffect, TheBlockSizeChangesNoSample)
{
    // GRANULAR runs grain by grain over each stretch in which no grain starts or ends, and sample
    // by sample while it crossfades with HARD; blocks of 1, 100 and 512 samples split the work
    // differently and must give the same output bit for bit, across cycle changes, a grain size
    // changed a third of the way (grains of two lengths overlap) and an engine switch after two
    // thirds.
    struct Row { const char* what; float grainSize; float overlap; float window; float pitch; float firstEngine; };
    const Row rows[] = {
        { "short dense grains, HANN", 5.0f, 0.95f, 0.0f, 7.0f, 1.0f },
        { "long grains, TRIANGLE, falling", 60.0f, 0.7f, 1.0f, -12.0f, 1.0f },
        { "from HARD, COSINE", 12.0f, 0.5f, 2.0f, 5.0f, 0.0f },
    };

    constexpr int third = 32000;   // cycles of 1/4 at 120 BPM are 24000 samples
    const auto input = VondTest::makeNoise (3 * third);
    for (const auto& row : rows)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        for (const int block : { 1, 100, 512 })
        {
            EffectHarness h (Type::timeSlicer, 48000.0, 512);
            h.set ({ { "mix", 1.0f }, { "division", 0.0f }, { "engine", row.firstEngine }, { "decelAccel", 0.6f },
                     { "pitch", row.pitch }, { "jitter", 0.4f }, { "grainSize", row.grainSize },
                     { "overlap", row.overlap }, { "stereoSpread", 0.8f }, { "window", row.window } });
            auto output = input;
            for (int part = 0; part < 3; ++part)
            {
                if (part == 1)
                    h.set ("grainSize", row.grainSize * 1.7f);
                if (part == 2)
                    h.set ("engine", 1.0f - row.firstEngine);
                juce::AudioBuffer<float> span (output.getArrayOfWritePointers(), 2, part * third, third);
                h.process (span, block);
            }
            outputs.push_back (output);
        }

        EXPECT_EQ (VondTest::firstDifference (outputs[1], outputs[0]), "") << row.what << ", blocks of 100";
        EXPECT_EQ (VondTest::firstDifference (outputs[2], outputs[0]), "") << row.what << ", blocks of 512";
    }
}
