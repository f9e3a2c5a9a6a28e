/*
 * Tests the panner from its gain formulas up to whole blocks, in both 1 BAND and 3 BAND mode.
 * Constant inputs serve where a result can be worked out by hand from one sample, sines where the
 * crossovers are involved and a level has to be measured after settling. Where SMOOTH is 0 the
 * parameters take effect at once, so the tests can read results without waiting for glides; the
 * glides have tests of their own. The crossover positions are read from the effect object itself,
 * through pannerOf.
 */
#include "dsp/effects/MultibandPannerEffect.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using VondEffects::Type;
using VondTest::EffectHarness;
using VondSlotDSP::MultibandPannerEffect;

namespace
{
// Only for a harness built with Type::multibandPanner: for another effect the cast gives null,
// which is dereferenced at once. The reference is valid as long as the harness keeps its effect.
MultibandPannerEffect& pannerOf (EffectHarness& h)
{
    return *dynamic_cast<MultibandPannerEffect*> (h.effect.get());
}

// Left carries a, right carries b, for every sample.
juce::AudioBuffer<float> constantPair (float a, float b, int numSamples = 64)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // A new AudioBuffer does not clear its samples, so both channels have to be filled.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), a, numSamples);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), b, numSamples);
    return buffer;
}
} // namespace

TEST (MultibandPannerEffect, PanLawsGiveTheirGains)
{
    // The circular law gives sin and cos of magnitude x pi / 2, so 0.5 yields 0.707 for both and
    // the power stays constant. The triangular law gives magnitude and 1 - magnitude, whose sum
    // stays 1.
    const auto* table = MultibandPannerEffect::circularPanTable();
    struct Row { float magnitude; bool triangular; float moved; float kept; };
    const Row rows[] = {
        { 0.0f, false, 0.0f, 1.0f },
        { 1.0f, false, 1.0f, 0.0f },
        { 0.5f, false, std::sin (juce::MathConstants<float>::pi / 4), std::cos (juce::MathConstants<float>::pi / 4) },
        { 0.25f, false, std::sin (juce::MathConstants<float>::pi / 8), std::cos (juce::MathConstants<float>::pi / 8) },
        { 0.5f, true, 0.5f, 0.5f },
        { 1.0f, true, 1.0f, 0.0f },
    };
    for (const auto& row : rows)
    {
        // Neither law can give -1, so an output that panGains left unwritten would fail the
        // checks.
        float m = -1.0f, c = -1.0f;
        MultibandPannerEffect::panGains (row.magnitude, row.triangular, table, m, c);
        EXPECT_NEAR (m, row.moved, 1e-5f) << row.magnitude << (row.triangular ? " triangular" : " circular");
        EXPECT_NEAR (c, row.kept, 1e-5f) << row.magnitude << (row.triangular ? " triangular" : " circular");
    }
}

// Panning keeps the near channel whole and adds to it the moved share of the far one. Triangular
// +0.5 takes half of the left 0.6: the left keeps 0.3 and the right becomes 0.2 + 0.3 = 0.5.
TEST (MultibandPannerEffect, SingleBandPanMovesTheFarChannelIntoTheNearOne)
{
    struct Row { const char* name; float pan; float law; float left; float right; };
    // Input left 0.6, right 0.2.
    const Row rows[] = {
        { "centre", 0.0f, 0, 0.6f, 0.2f },
        { "circular +1", 1.0f, 0, 0.0f, 0.8f },
        { "circular -1", -1.0f, 0, 0.8f, 0.0f },
        { "triangular +0.5", 0.5f, 1, 0.3f, 0.5f },
        { "triangular -0.5", -0.5f, 1, 0.7f, 0.1f },
    };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::multibandPanner);
        h.set ({ { "mix", 1.0f }, { "smooth", 0.0f }, { "pan", row.pan }, { "panLaw", row.law } });
        auto buffer = constantPair (0.6f, 0.2f);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (0, 63), row.left, 1e-5f) << row.name;
        EXPECT_NEAR (buffer.getSample (1, 63), row.right, 1e-5f) << row.name;
    }
}

TEST (MultibandPannerEffect, SingleBandMidSideGainsAndTrim)
{
    struct Row { const char* name; float mid; float side; float output; float left; float right; };
    // Input left 0.6, right 0.2: mid 0.4, side 0.2.
    const float half = std::pow (10.0f, -6.0f * 0.05f);
    // The bottom of the range, -60 dB, has to mean silence and not a gain of 0.001: that gain
    // would leave 0.0004 of the mid, four times the tolerance. Left is mid + side and right is mid
    // - side, so +6 dB of side gives about 0.4 + 0.399 and 0.4 - 0.399.
    const Row rows[] = {
        { "mid silent", -60.0f, 0.0f, 0.0f, 0.2f, -0.2f },
        { "side silent: mono", 0.0f, -60.0f, 0.0f, 0.4f, 0.4f },
        { "trim -6 dB", 0.0f, 0.0f, -6.0f, 0.6f * half, 0.2f * half },
        { "side +6 dB", 0.0f, 6.0f, 0.0f, 0.4f + 0.2f / half, 0.4f - 0.2f / half },
    };
    for (const auto& row : rows)
    {
        EffectHarness h (Type::multibandPanner);
        h.set ({ { "mix", 1.0f }, { "smooth", 0.0f }, { "mid", row.mid }, { "side", row.side }, { "output", row.output } });
        auto buffer = constantPair (0.6f, 0.2f);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (0, 63), row.left, 1e-4f) << row.name;
        EXPECT_NEAR (buffer.getSample (1, 63), row.right, 1e-4f) << row.name;
    }
}

TEST (MultibandPannerEffect, CentredBandsSumFlat)
{
    EffectHarness h (Type::multibandPanner);
    h.set ({ { "mix", 1.0f }, { "mode", 1.0f }, { "smooth", 0.0f }, { "output", -12.0f } });   // trim unused in 3 BAND

    // Each frequency completes whole cycles in the 24000 measured samples, 20 of them at 40 Hz.
    // The list includes 250 Hz, where the lower crossover starts, since a dip or bump in the sum
    // would show most clearly at a crossover.
    for (const double frequency : { 40.0, 180.0, 250.0, 900.0, 3500.0, 7000.0, 15000.0 })
    {
        // Clears what the previous frequency left in the crossover filters; the first half of the
        // buffer then serves as settling time.
        h.effect->reset();
        auto buffer = VondTest::makeSine (frequency, 48000.0, 48000, 2, 0.5f);
        // Different levels in the two channels make a swap or a leak between them visible.
        buffer.applyGain (1, 0, 48000, 0.5f);
        h.process (buffer);
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 0, frequency, 48000.0, 24000, 24000), 0.5, 0.5 * 1e-3) << frequency;
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 1, frequency, 48000.0, 24000, 24000), 0.25, 0.25 * 1e-3) << frequency;
    }
}

TEST (MultibandPannerEffect, ThreeBandPansEachBandOnItsOwn)
{
    EffectHarness h (Type::multibandPanner);
    h.set ({ { "mix", 1.0f }, { "mode", 1.0f }, { "smooth", 0.0f }, { "lowPan", 1.0f }, { "highPan", -1.0f } });

    // The same sine of amplitude 0.5 in both channels: a fully panned band lands in one channel.
    struct Row { double frequency; double left; double right; };
    // At 50 Hz the low band is panned fully right, so the right channel gets its own 0.5 plus the
    // left's 0.5, and the left is empty. 900 Hz lies in the centred mid band and stays as it was.
    // The tolerance of 0.01 leaves room for the little that the neighbouring bands still pass.
    const Row rows[] = { { 50.0, 0.0, 1.0 }, { 900.0, 0.5, 0.5 }, { 14000.0, 1.0, 0.0 } };
    for (const auto& row : rows)
    {
        h.effect->reset();
        auto buffer = VondTest::makeSine (row.frequency, 48000.0, 48000, 2, 0.5f);
        h.process (buffer);
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 0, row.frequency, 48000.0, 24000, 24000), row.left, 0.01) << row.frequency;
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 1, row.frequency, 48000.0, 24000, 24000), row.right, 0.01) << row.frequency;
    }
}

TEST (MultibandPannerEffect, CrossoversStayApartAndGlide)
{
    EffectHarness h (Type::multibandPanner);
    h.set ({ { "mix", 1.0f }, { "mode", 1.0f }, { "lowMidX", 2000.0f }, { "midHighX", 1000.0f } });
    auto buffer = VondTest::makeSilence (48000);
    h.process (buffer);
    // The settings ask for crossovers in the wrong order. The lower one keeps its 2000 Hz and the
    // upper one is lifted from 1000 to 2100 Hz; one second is enough for both to glide there.
    EXPECT_NEAR (pannerOf (h).crossover (0), 2000.0f, 0.5f);
    EXPECT_NEAR (pannerOf (h).crossover (1), 2100.0f, 0.5f);

    // 1 BAND pauses the crossovers.
    h.set ({ { "mode", 0.0f }, { "lowMidX", 100.0f } });
    // This block is as long as the first, so a crossover that was still gliding would have moved
    // well away from 2000 Hz towards 100.
    h.process (buffer);
    EXPECT_NEAR (pannerOf (h).crossover (0), 2000.0f, 0.5f);
}

TEST (MultibandPannerEffect, SmoothGlidesWithItsTimeConstant)
{
    struct Row { float smooth; int samples; float expectedLeft; };
    // TRIANGULAR pan to +1 from 0: the left channel keeps 1 - pan.
    const Row rows[] = { { 0.0f, 1, 0.0f }, { 250.0f, 12000, std::exp (-1.0f) }, { 25.0f, 2400, std::exp (-2.0f) } };
    // The pan approaches 1 as 1 - exp (-t / SMOOTH), so the left channel, fed with 1, shows exp
    // (-t / SMOOTH). At 48 kHz 12000 samples are 250 ms, one time constant, which leaves 0.368;
    // 2400 samples are 50 ms, two time constants of 25 ms, which leaves 0.135. With SMOOTH at 0
    // the first sample is already on target.
    for (const auto& row : rows)
    {
        EffectHarness h (Type::multibandPanner);
        h.set ({ { "mix", 1.0f }, { "smooth", row.smooth }, { "panLaw", 1.0f }, { "pan", 1.0f } });
        auto buffer = constantPair (1.0f, 0.0f, row.samples);
        h.process (buffer);
        EXPECT_NEAR (buffer.getSample (0, row.samples - 1), row.expectedLeft, 1e-3f) << row.smooth;
    }
}

TEST (MultibandPannerEffect, MixZeroLeavesBufferAndStateAlone)
{
    EffectHarness h (Type::multibandPanner);
    h.set ({ { "mix", 0.0f }, { "mode", 1.0f }, { "lowPan", 1.0f }, { "lowMidX", 1000.0f } });
    auto buffer = VondTest::makeNoise (4096);
    const auto input = buffer;
    h.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
    // Still exactly the starting value although the setting asks for 1000 Hz, so at mix 0 the
    // glide has not taken a single step.
    EXPECT_EQ (pannerOf (h).crossover (0), 250.0f);
}

// With denormals in use (no flush-to-zero) the crossover sections once settled on denormals after
// the input stopped and gave that noise out for good.
TEST (MultibandPannerEffect, ThreeBandTailEndsInExactSilence)
{
    // The denormal mode belongs to the thread and outlasts this test, so it is saved here and put
    // back at the end. The check in the loop is an EXPECT for the same reason: a failing ASSERT
    // would return before the mode is restored.
    const bool wasDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (false);

    for (const float law : { 0.0f, 1.0f })
    {
        EffectHarness h (Type::multibandPanner);
        h.set ({ { "mix", 1.0f }, { "mode", 1.0f }, { "panLaw", law }, { "smooth", 40.0f }, { "lowPan", -0.6f },
                 { "midPan", 0.3f }, { "highPan", 0.8f }, { "lowMidX", 300.0f }, { "midHighX", 4000.0f }, { "msBalance", 0.4f } });
        auto noise = VondTest::makeNoise (24000);
        h.process (noise);
        // This second of silence is for the filters to run down and is not checked. Only the
        // second after it has to be zero in every bit.
        auto tail = VondTest::makeSilence (48000);
        h.process (tail);
        auto after = VondTest::makeSilence (48000);
        h.process (after);
        EXPECT_TRUE (VondTest::bitExactSilence (after)) << "pan law " << law << ", peak " << VondTest::peak (after);
    }

    juce::FloatVectorOperations::disableDenormalisedNumberSupport (wasDisabled);
}
