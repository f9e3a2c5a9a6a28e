#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using VondTest::EffectHarness;
using Type = VondEffects::Type;

namespace
{
constexpr double rate = 48000.0;
constexpr float amplitude = 0.5f;

juce::AudioBuffer<float> makeDc (float value, int numSamples, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}

void expectIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const char* what)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << what << ": channel " << ch << " sample " << i;
}
} // namespace

TEST (DopplerEffect, SettledShiftSpreadAndWidth)
{
    // Input at a quarter of the rate, where the shifter gives a single upper sideband. With the
    // motion depth at 0 the shift settles at DOPPLER, the spread at STEREO DIVERGENCE (+-45 Hz per
    // unit), and WIDTH mixes the channels: outL = (0.5 + w/2) L + (0.5 - w/2) R, all times the
    // focus gain 0.75 x focus + 0.25.
    struct Peak { double offsetHz; double gain; };
    struct Case { const char* name; std::vector<std::pair<std::string, float>> values; Peak left[2]; Peak right[2]; };
    const Case cases[] = {
        { "defaults, still", { { "depth", 0.0f }, { "feedback", 0.0f } },   // doppler 55, stereo 0.6, width 1.2, focus 0.8
          { { 82.0, 1.1 * 0.85 }, { 28.0, 0.1 * 0.85 } }, { { 28.0, 1.1 * 0.85 }, { 82.0, 0.1 * 0.85 } } },
        { "no doppler, any depth", { { "doppler", 0.0f }, { "depth", 1.0f }, { "stereo", 0.0f }, { "feedback", 0.0f } },
          { { 0.0, 0.85 }, { 55.0, 0.0 } }, { { 0.0, 0.85 }, { 55.0, 0.0 } } },
        { "downwards, narrow", { { "doppler", -200.0f }, { "depth", 0.0f }, { "stereo", 0.2f }, { "width", 0.0f }, { "focus", 0.0f }, { "feedback", 0.0f } },
          { { -191.0, 0.125 }, { -209.0, 0.125 } }, { { -191.0, 0.125 }, { -209.0, 0.125 } } },
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::spectralDoppler, rate);
        h.set ("mix", 1.0f);
        h.set (c.values);
        auto buffer = VondTest::makeSine (12000.0, rate, 96000, 2, amplitude);
        h.process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (const auto& p : ch == 0 ? c.left : c.right)
                EXPECT_NEAR (VondTest::amplitudeAt (buffer, ch, 12000.0 + p.offsetHz, rate, 96000 - 16384, 16384), amplitude * p.gain, 0.004)
                    << c.name << ": channel " << ch << " at +" << p.offsetHz << " Hz";
    }
}

TEST (DopplerEffect, MixFadesInFromZeroAfterReset)
{
    // No shift, no spread, no rotation: the wet signal is the input times the focus gain 0.85, and
    // block k (of 256 samples) is mixed with 1 - e^(-256 k / (0.03 x rate)).
    EffectHarness h (Type::spectralDoppler, rate, 256);
    h.set ({ { "mix", 1.0f }, { "doppler", 0.0f }, { "stereo", 0.0f }, { "feedback", 0.0f }, { "orbit", 0.0f },
             { "width", 1.0f }, { "focus", 0.8f } });

    auto buffer = makeDc (0.5f, 256 * 8);
    h.process (buffer);
    for (const int block : { 1, 2, 4, 8 })
    {
        const double wet = 1.0 - std::exp (-256.0 * block / (0.03 * rate));
        const double expected = 0.5 * (1.0 - 0.15 * wet);
        for (const int i : { 256 * (block - 1), 256 * block - 1 })
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_NEAR (buffer.getSample (ch, i), expected, 1.0e-6) << "block " << block << " sample " << i;
    }
}

TEST (DopplerEffect, BlocksLongerThanPreparedAreDryAtMixZero)
{
    const auto* busy = VondTest::busySettingFor (Type::spectralDoppler);
    ASSERT_NE (busy, nullptr);

    EffectHarness h (Type::spectralDoppler, rate, 256);
    h.set (busy->values);
    h.set ("mix", 0.0f);
    const auto input = VondTest::makeNoise (1000, 2);
    auto buffer = input;
    h.processBlock (buffer);   // almost four prepared blocks at once
    expectIdentical (buffer, input, "mix 0");
}

TEST (DopplerEffect, LongBlockEqualsTheSameAudioInPreparedBlocks)
{
    const auto* busy = VondTest::busySettingFor (Type::spectralDoppler);
    ASSERT_NE (busy, nullptr);

    EffectHarness whole (Type::spectralDoppler, rate, 256), split (Type::spectralDoppler, rate, 256);
    for (auto* h : { &whole, &split })
        h->set (busy->values);

    auto a = VondTest::makeNoise (256 * 6 + 100, 2);
    auto b = a;
    whole.processBlock (a);
    split.process (b, 256);
    expectIdentical (a, b, "one long block");
}

TEST (DopplerEffect, FeedbackIsHeldAtTheLimit)
{
    // 0.7 and 0.75 both act as the limit 0.68; 0.66 lies below it.
    auto run = [] (float feedback)
    {
        EffectHarness h (Type::spectralDoppler, rate);
        h.set ({ { "mix", 1.0f }, { "feedback", feedback } });
        auto buffer = VondTest::makeSine (700.0, rate, 4096);
        h.process (buffer);
        return buffer;
    };

    const auto limit = run (0.75f);
    expectIdentical (run (0.7f), limit, "feedback 0.7 vs 0.75");
    const auto below = run (0.66f);
    EXPECT_NE (below.getSample (0, 4095), limit.getSample (0, 4095));
}

TEST (DopplerEffect, MonoBlockIsTheLeftOfAnIdenticalStereoPair)
{
    // With no spread both channels are shifted alike, so mono (R = L) matches the stereo left.
    EffectHarness mono (Type::spectralDoppler, rate), stereo (Type::spectralDoppler, rate);
    for (auto* h : { &mono, &stereo })
        h->set ({ { "mix", 1.0f }, { "stereo", 0.0f }, { "orbit", 0.0f }, { "width", 2.0f } });

    auto m = VondTest::makeNoise (2048, 1);
    juce::AudioBuffer<float> s (2, 2048);
    s.copyFrom (0, 0, m, 0, 0, 2048);
    s.copyFrom (1, 0, m, 0, 0, 2048);
    mono.process (m);
    stereo.process (s);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (m.getSample (0, i), s.getSample (0, i)) << "sample " << i;
}
