/*
 * Checks the frequency shifter by measuring how much of a sine lands on each sideband, and by
 * comparing samples where an exact result is known. The shifter multiplies the input and its
 * one-sample-old partner by an oscillator pair, so the balance of the sidebands depends on the
 * input frequency; the expected values follow from that. Later tests cover the state kept between
 * blocks: the partner sample, the last output for feedback, and each channel's own share of both.
 */
#include "support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using VondTest::EffectHarness;
using Type = VondEffects::Type;

namespace
{
constexpr double rate = 48000.0;
constexpr float amplitude = 0.5f;
// The measurement skips the first 4096 samples as settling time. Test signals are measureStart +
// measureLength = 12288 samples long, so the window ends exactly at the end of the buffer.
constexpr int measureStart = 4096, measureLength = 8192;

double amplitudeOf (const juce::AudioBuffer<float>& buffer, int channel, double hz)
{
    return VondTest::amplitudeAt (buffer, channel, hz, rate, measureStart, measureLength);
}
} // namespace

TEST (LegacyShift, SineGivesTwoSidebandsSetByTheQuadratureDelay)
{
    // The partner of x[n] is x[n-1], so a sine of frequency f (w = 2 pi f / rate) gives the upper
    // sideband f + S at A/2 sqrt(2 + 2 sin w) and the lower one f - S at A/2 sqrt(2 - 2 sin w).
    struct Case { double input; float shift; float fine; };
    // In these cases the upper sideband is always the one at input + total, whatever the sign: for
    // 3000 Hz shifted by -500 the stronger line is at 2500 Hz and the weaker one at 3500 Hz.
    const Case cases[] = {
        { 1000.0, 200.0f, 0.0f },
        { 1000.0, 100.0f, 25.0f },    // FINE adds to the shift
        { 6000.0, 700.0f, 0.0f },
        { 12000.0, 300.0f, 0.0f },    // a quarter of the rate: the upper sideband alone
        { 3000.0, -500.0f, 0.0f },    // a negative shift swaps the roles
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::shift, rate);
        h.set ({ { "mix", 1.0f }, { "shift", c.shift }, { "fine", c.fine }, { "feedback", 0.0f }, { "stereo", 0.0f } });
        auto buffer = VondTest::makeSine (c.input, rate, measureStart + measureLength, 2, amplitude);
        h.process (buffer);

        const double total = (double) c.shift + c.fine;
        const double w = 2.0 * juce::MathConstants<double>::pi * c.input / rate;
        // For 1000 Hz, w is 0.131 and sin w is 0.1305, which gives about 0.376 for the upper and
        // 0.330 for the lower sideband. At 12000 Hz sin w is 1, so the upper one takes the full
        // 0.5 and the lower one vanishes.
        const double upper = amplitude * 0.5 * std::sqrt (2.0 + 2.0 * std::sin (w));
        const double lower = amplitude * 0.5 * std::sqrt (2.0 - 2.0 * std::sin (w));
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (amplitudeOf (buffer, ch, c.input + total), upper, 0.005) << "input " << c.input << " shift " << total;
            EXPECT_NEAR (amplitudeOf (buffer, ch, c.input - total), lower, 0.005) << "input " << c.input << " shift " << total;
            // Nothing may remain at the input frequency itself, since the output at full mix
            // consists of the two sidebands.
            EXPECT_LT (amplitudeOf (buffer, ch, c.input), 0.005) << "input " << c.input << " shift " << total;
        }
    }
}

TEST (LegacyShift, StereoDivergenceMovesTheChannelsApart)
{
    struct Case { float stereo; double leftShift; double rightShift; };
    // STEREO adds 45 Hz x its value to the left channel and subtracts it from the right, so -0.5
    // gives -22.5 and +22.5.
    const Case cases[] = { { 1.0f, 45.0, -45.0 }, { -0.5f, -22.5, 22.5 } };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::shift, rate);
        h.set ({ { "mix", 1.0f }, { "shift", 0.0f }, { "fine", 0.0f }, { "feedback", 0.0f }, { "stereo", c.stereo } });
        // At a quarter of the rate there is one sideband only, so each channel holds a single line
        // at full amplitude. At other frequencies the left channel's lower sideband would sit
        // exactly where the right channel's line is expected, and the two checks for absence below
        // would fail.
        auto buffer = VondTest::makeSine (12000.0, rate, measureStart + measureLength, 2, amplitude);
        h.process (buffer);

        EXPECT_NEAR (amplitudeOf (buffer, 0, 12000.0 + c.leftShift), amplitude, 0.005) << "stereo " << c.stereo;
        EXPECT_NEAR (amplitudeOf (buffer, 1, 12000.0 + c.rightShift), amplitude, 0.005) << "stereo " << c.stereo;
        EXPECT_LT (amplitudeOf (buffer, 0, 12000.0 + c.rightShift), 0.005) << "stereo " << c.stereo;
        EXPECT_LT (amplitudeOf (buffer, 1, 12000.0 + c.leftShift), 0.005) << "stereo " << c.stereo;
    }
}

TEST (LegacyShift, NoShiftPassesTheSignalAtAnyMix)
{
    // Without a shift the delayed partner must drop out and the wet signal equal the dry one. A
    // partial mix then gives the input back only if the dry and wet weights add up to 1.
    for (const float mix : { 0.3f, 1.0f })
    {
        EffectHarness h (Type::shift, rate);
        h.set ({ { "mix", mix }, { "shift", 0.0f }, { "fine", 0.0f }, { "feedback", 0.0f }, { "stereo", 0.0f } });
        const auto input = VondTest::makeNoise (1024, 2);
        auto buffer = input;
        h.process (buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1024; ++i)
                ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-6f) << "mix " << mix << " sample " << i;
    }
}

TEST (LegacyShift, FeedbackStartsFromTheLastOutputEvenAfterABlockWithout)
{
    // With no feedback a silent block rings for one sample only (the quadrature partner). The
    // block's last output is still kept, so raising FEEDBACK starts a decaying tail from it.
    struct Case { float feedbackInSecondBlock; bool tail; };
    const Case cases[] = { { 0.0f, false }, { 0.5f, true } };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::shift, rate);
        h.set ({ { "mix", 1.0f }, { "shift", 300.0f }, { "fine", 0.0f }, { "feedback", 0.0f }, { "stereo", 0.0f } });
        auto sine = VondTest::makeSine (1000.0, rate, 256);
        h.process (sine);

        // Only the parameter changes here; there is no reset, so the partner sample and the last
        // output carry over into the silent block.
        h.set ("feedback", c.feedbackInSecondBlock);
        auto silence = VondTest::makeSilence (256);
        h.process (silence);
        // Sample 0 sounds in both cases, because the partner is still the last sample of the sine.
        // From sample 1 on, only feedback can keep the output from being exactly 0.
        EXPECT_NE (silence.getSample (0, 0), 0.0f);
        EXPECT_EQ (silence.getSample (0, 1) != 0.0f, c.tail) << "feedback " << c.feedbackInSecondBlock;
        EXPECT_EQ (silence.getSample (0, 10) != 0.0f, c.tail) << "feedback " << c.feedbackInSecondBlock;
    }
}

// The mono block moves on the left channel alone. Feedback is on so that a change in the right
// channel's state would carry on through the following samples, and the comparison is exact.
TEST (LegacyShift, MonoBlockLeavesTheRightChannelStateUntouched)
{
    EffectHarness mono (Type::shift, rate), reference (Type::shift, rate);
    for (auto* h : { &mono, &reference })
        h->set ({ { "mix", 1.0f }, { "shift", 250.0f }, { "feedback", 0.4f }, { "stereo", 0.5f } });

    auto m = VondTest::makeNoise (300, 1);
    mono.process (m);
    auto a = VondTest::makeNoise (512, 2, 0.5f, 99);
    auto b = a;
    mono.process (a);
    reference.process (b);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << "sample " << i;
}

TEST (LegacyShift, MixZeroLeavesBlockAndStateUntouched)
{
    const auto* busy = VondTest::busySettingFor (Type::shift);
    // The values are read through this pointer below, so the test has to stop here if no busy
    // setting is registered.
    ASSERT_NE (busy, nullptr);

    EffectHarness frozen (Type::shift), fresh (Type::shift);
    for (auto* h : { &frozen, &fresh })
        h->set (busy->values);

    EXPECT_TRUE (VondTest::mixZeroIsInert (frozen, fresh, VondTest::makeNoise (1024, 2), VondTest::makeSine (440.0, 48000.0, 1024)));
}
