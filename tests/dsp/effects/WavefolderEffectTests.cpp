#include "support/DspHelpers.h"
#include "dsp/effects/WavefolderEffect.h"

#include <gtest/gtest.h>

#include <cmath>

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
} // namespace

TEST (WavefolderEffect, FoldingStageIsATriangleInTheMagnitude)
{
    struct Case { float x; float w; float expected; };
    const Case cases[] = {
        { 0.4f, 0.5f, 0.4f },   { 0.9f, 0.5f, 0.9f },    // the identity up to 2w
        { 1.5f, 0.5f, 0.5f },   // 3w folds back to w
        { 2.0f, 0.5f, 0.0f },   // 4w gives 0
        { 3.0f, 0.5f, 1.0f },   // 6w is the next peak, 2w
        { -1.25f, 0.5f, -0.75f }, { -0.3f, 0.25f, -0.3f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (VondSlotDSP::WavefolderEffect::fold (c.x, c.w), c.expected, 1.0e-6f) << "x " << c.x << " w " << c.w;
}

TEST (WavefolderEffect, DcTransferValues)
{
    // A constant input settles at (F((v + b) g) - F(b g)) x J, with g = drive x (0.5 folds + 0.5),
    // b = bias / 2, the symmetry offset symmetry / 4 after every stage and J the gain reduction.
    struct Case
    {
        float drive, folds, threshold, stages, symmetry, bias, reduction, input;
        double expectedBeforeGain;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.5 },       // below the threshold
        { 2.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 0.375f, 0.25 },   // 3w folds to w
        { 2.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0 },      // 4w gives 0
        { 1.0f, 3.0f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f, -0.3125f, -0.375 }, // FOLDS doubles the gain
        { 1.0f, 1.0f, 1.0f, 2.0f, 0.4f, 0.0f, 2.0f, 2.5f, 1.5 },       // two stages with offsets
        { 2.0f, 1.0f, 0.25f, 1.0f, 0.0f, 0.5f, 3.0f, 0.125f, -0.25 },  // the bias's own fold removed
    };
    const double gains[] = { 0.501187234, 0.251188643, 0.125892541, 0.063095734 };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::wavefolder);
        h.set ({ { "mix", 1.0f }, { "drive", c.drive }, { "folds", c.folds }, { "threshold", c.threshold },
                 { "stages", c.stages }, { "symmetry", c.symmetry }, { "bias", c.bias }, { "tone", 20000.0f },
                 { "gainReduction", c.reduction } });
        auto buffer = makeDc (c.input, 2048);
        h.process (buffer);
        const double expected = c.expectedBeforeGain * gains[(int) c.reduction];
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (buffer.getSample (ch, 2047), expected, 1.0e-5)
                << "drive " << c.drive << " folds " << c.folds << " input " << c.input << " channel " << ch;
    }
}

TEST (WavefolderEffect, SilenceStaysSilentWhateverTheOffsets)
{
    struct Case { float symmetry, bias, stages; };
    const Case cases[] = { { 0.0f, 0.0f, 1.0f }, { 0.7f, 0.0f, 3.0f }, { -0.4f, 0.3f, 8.0f } };
    for (const auto& c : cases)
    {
        EffectHarness h (Type::wavefolder);
        h.set ({ { "mix", 1.0f }, { "drive", 9.0f }, { "symmetry", c.symmetry }, { "bias", c.bias }, { "stages", c.stages } });
        auto buffer = VondTest::makeSilence (512);
        h.process (buffer);
        EXPECT_TRUE (VondTest::bitExactSilence (buffer)) << "symmetry " << c.symmetry << " bias " << c.bias;
    }
}

TEST (WavefolderEffect, ToneIsAOnePoleLowPass)
{
    // Below the threshold the fold is the identity: an impulse reads (1 - a) a^n x J.
    const float tone = 2000.0f;
    EffectHarness h (Type::wavefolder);
    h.set ({ { "mix", 1.0f }, { "drive", 1.0f }, { "folds", 1.0f }, { "threshold", 1.0f }, { "tone", tone }, { "gainReduction", 0.0f } });
    auto buffer = VondTest::makeImpulse (8, 2, 0, 0.5f);
    h.process (buffer);
    const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * tone / 48000.0);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (buffer.getSample (0, i), 0.5 * (1.0 - a) * std::pow (a, i) * 0.501187234, 1.0e-6) << "sample " << i;
}

TEST (WavefolderEffect, MixZeroIsDry)
{
    const auto* busy = VondTest::busySettingFor (Type::wavefolder);
    ASSERT_NE (busy, nullptr);
    EffectHarness h (Type::wavefolder);
    h.set (busy->values);
    h.set ("mix", 0.0f);
    const auto input = VondTest::makeNoise (1024, 2);
    auto buffer = input;
    h.process (buffer);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
}
