#include "dsp/EffectRandom.h"
#include "dsp/effects/ShufflerEffect.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

using VondEffects::Type;
using VondTest::EffectHarness;

namespace
{
VondSlotDSP::ShufflerEffect& shufflerOf (EffectHarness& h)
{
    return *dynamic_cast<VondSlotDSP::ShufflerEffect*> (h.effect.get());
}


constexpr float sameSample = 1e-6f;

// No chance, no shuffle, no movement: every slice is inactive unless a test says otherwise.
void still (EffectHarness& h)
{
    h.set ({ { "mix", 1.0f }, { "probability", 0.0f }, { "shuffle", 0.0f }, { "reverse", 0.0f }, { "pitch", 0.0f },
             { "jitter", 0.0f }, { "gate", 1.0f } });
}
} // namespace

TEST (ShufflerEffect, SliceLengthFollowsTempoBufferAndSliceCount)
{
    struct Row { const char* name; double bpm; float division; float slices; int samples; };
    const Row rows[] = {
        { "1 BAR / 8 at 120", 120.0, 2, 8, 12000 },
        { "1/4 / 2 at 120", 120.0, 0, 2, 12000 },
        { "2 BARS / 32 at 60", 60.0, 3, 32, 12000 },
        { "1/2 / 3 at 140", 140.0, 1, 3, 13714 },
        { "1/4 / 32 at the chain's floor of 20 BPM", 20.0, 0, 32, 4500 },
        { "1/4 / 32 at the chain's ceiling of 400 BPM", 400.0, 0, 32, 225 },
    };

    for (const auto& row : rows)
    {
        EffectHarness h (Type::bufferShuffler);
        h.set ({ { "division", row.division }, { "slices", row.slices } });
        h.context.bpm = row.bpm;
        EXPECT_EQ (shufflerOf (h).sliceLength (h.context), row.samples) << row.name;
    }
}

TEST (ShufflerEffect, WithoutChanceOrMovementTheDrySignalPasses)
{
    EffectHarness h (Type::bufferShuffler);
    still (h);
    h.set ({ { "division", 0.0f }, { "slices", 32.0f } });   // 750-sample slices
    auto buffer = VondTest::makeNoise (48000);
    const auto input = buffer;
    h.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
}

TEST (ShufflerEffect, GlitchedSlicesReplayEarlierSlicesChosenByTheFixedSeed)
{
    EffectHarness h (Type::bufferShuffler);
    still (h);
    h.set ({ { "probability", 1.0f }, { "division", 0.0f }, { "slices", 32.0f } });   // v = 750, n = 32
    const int v = 750, n = 32;
    auto buffer = VondTest::makeRamp (v * 64);
    const auto input = buffer;
    h.process (buffer);

    // Five draws per slice; the second picks the source k slices further back than the last one.
    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("SHUF"));
    for (int slice = 0; slice < 64; ++slice)
    {
        reference.nextUnit();
        const auto k = (int) (((std::uint64_t) n * reference.nextUnsigned()) >> 32);
        for (int d = 0; d < 3; ++d)
            reference.nextUnit();

        const int delay = v + k * v;
        for (int j = 0; j < v; j += 149)
        {
            const int t = slice * v + j;
            const float expected = t >= delay ? input.getSample (0, t - delay) : 0.0f;
            ASSERT_NEAR (buffer.getSample (0, t), expected, sameSample) << "slice " << slice << " j " << j;
        }
    }
}

TEST (ShufflerEffect, ReversedSlicePlaysItsSourceBackwardsAndGateMutesTheTail)
{
    struct Row { float gate; };
    for (const Row row : { Row { 1.0f }, Row { 0.5f } })
    {
        EffectHarness h (Type::bufferShuffler);
        still (h);
        h.set ({ { "reverse", 1.0f }, { "gate", row.gate }, { "division", 0.0f }, { "slices", 32.0f } });
        const int v = 750;
        auto buffer = VondTest::makeRamp (v * 8);
        const auto input = buffer;
        h.process (buffer);

        for (int slice = 3; slice < 8; ++slice)
            for (int j = 0; j < v; j += 37)
            {
                const int start = slice * v;
                const bool muted = row.gate < (float) j / (float) v;
                const float expected = muted ? 0.0f : input.getSample (0, start - v - j);
                ASSERT_NEAR (buffer.getSample (0, start + j), expected, sameSample) << row.gate << " slice " << slice << " j " << j;
            }
    }
}

TEST (ShufflerEffect, SliceCounterWrapsWhenTheSliceShrinksBelowIt)
{
    EffectHarness h (Type::bufferShuffler);
    still (h);
    h.set ({ { "division", 2.0f }, { "slices", 2.0f } });   // 48000-sample slices
    auto first = VondTest::makeSilence (8000);
    h.process (first);
    EXPECT_EQ (shufflerOf (h).slicePositionNow(), 8000);

    h.set ({ { "slices", 32.0f } });                         // 3000-sample slices
    auto block = VondTest::makeSilence (256);
    h.processBlock (block);
    EXPECT_EQ (shufflerOf (h).slicePositionNow(), 256);
}
