/*
 * Checks the resonator as a tuned delay line, mostly by sending one impulse through it and
 * locating or measuring the echoes. The tests share a base setting with a whole-sample period and
 * no damping, feedback or glide, then change the values under test before processing. This keeps
 * the output exactly zero between echoes, so an echo can be found by comparing with 0. The last
 * test uses the registered busy setting to check that mix 0 has no effect.
 */
#include "support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using VondTest::EffectHarness;
using Type = VondEffects::Type;

namespace
{
// 480 Hz at 48 kHz: a delay of exactly 100 samples; no glide.
const std::vector<std::pair<std::string, float>> period100 { { "mix", 1.0f }, { "tune", 480.0f }, { "decay", 1.0f },
                                                             { "damping", 0.0f }, { "feedback", 0.0f }, { "clickReduction", 0.0f } };

// The search starts at 1 because sample 0 carries the impulse itself. It returns -1 when no echo
// lies within the buffer, so the buffer must be longer than the expected delay.
int firstNonZeroAfterStart (const juce::AudioBuffer<float>& buffer)
{
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (0, i) != 0.0f)
            return i;
    return -1;
}

// Writes a modulation offset for this slot's tune and leaves the stored tune as it is, which lets
// a test tell the two apart.
void setTuneOffset (EffectHarness& h, float offset)
{
    h.engine.offsets[VondEffects::slotDestination (h.slot, VondEffects::TargetKey::Tune)] = offset;
}
} // namespace

TEST (LegacyResonator, UndampedImpulseResponseIsATrainOfSaturatedEchoes)
{
    // Line values at each period: l0 = tanh(x), l(k) = tanh(G l(k-1)) with G = feedback x e^(-1 / (decay x rate));
    // the output is tanh(x) at 0 and tanh(0.9 l(k-1)) at k periods, exactly 0 in between.
    const float feedbacks[] = { 0.0f, 0.5f, 0.9f };
    const float x = 0.5f;

    for (const float feedback : feedbacks)
    {
        EffectHarness h (Type::resonator);
        h.set (period100);
        h.set ("feedback", feedback);
        auto buffer = VondTest::makeImpulse (450, 2, 0, x);
        h.process (buffer);

        const double g = feedback * std::exp (-1.0 / 48000.0);
        double line = std::tanh (x);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            double expected = 0.0;
            if (i == 0)
                expected = std::tanh (x);
            else if (i % 100 == 0)
            {
                // The output reads the line before the feedback rewrites it, so the order of these
                // two steps matters. For feedback 0.5 the line starts at 0.462: the echo at 100 is
                // tanh (0.416) = 0.393, the line drops to 0.227, and the echo at 200 is 0.202.
                expected = std::tanh (0.9 * line);
                line = std::tanh (g * line);
            }
            for (int ch = 0; ch < 2; ++ch)
            {
                // With feedback 0 the line is empty after the first echo, so samples 200, 300 and
                // 400 also come here and must be exactly 0.
                if (expected == 0.0)
                    ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "feedback " << feedback << " sample " << i;
                else
                    ASSERT_NEAR (buffer.getSample (ch, i), expected, 2.0e-6) << "feedback " << feedback << " sample " << i;
            }
        }
    }
}

TEST (LegacyResonator, DampingSmearsTheLoopButNotTheFirstEcho)
{
    EffectHarness plain (Type::resonator), damped (Type::resonator);
    plain.set (period100);
    damped.set (period100);
    for (auto* h : { &plain, &damped })
        h->set ("feedback", 0.9f);
    damped.set ("damping", 0.6f);

    auto a = VondTest::makeImpulse (300, 2, 0, 0.5f);
    auto b = a;
    plain.process (a);
    damped.process (b);

    // The first echo has not yet been through the loop, so damping must leave it bit-identical.
    // From the second echo on, the low-pass lowers the peak at 200 and leaves a tail at 201.
    EXPECT_EQ (a.getSample (0, 100), b.getSample (0, 100));
    EXPECT_EQ (a.getSample (0, 201), 0.0f);
    EXPECT_NE (b.getSample (0, 201), 0.0f);   // the loop's low-pass spreads the recirculated echo
    EXPECT_LT (std::abs (b.getSample (0, 200)), 0.5f * std::abs (a.getSample (0, 200)));
}

TEST (LegacyResonator, StoredTuneLimitsHowLowModulationReaches)
{
    struct Case { float storedTune; float offset; int firstEcho; };
    // The floor is the lower of 35 Hz and the stored tune, so modulation cannot go below a tune
    // already stored at 30 Hz: 48000 / 30 = 1600 samples. The delay of 1371.43 falls between two
    // samples, and the echo first shows at the earlier one. Upwards, 48000 / 8000 gives 6.
    const Case cases[] = {
        { 30.0f, -1.0f, 1600 },    // floor at the stored 30 Hz
        { 440.0f, -1.0f, 1371 },   // floor at 35 Hz: 1371.43 samples
        { 440.0f, 1.0f, 6 },       // 8000 Hz at most
        { 2000.0f, 0.0f, 24 },
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::resonator);
        h.set (period100);
        h.set ("tune", c.storedTune);
        setTuneOffset (h, c.offset);
        auto buffer = VondTest::makeImpulse (2048, 2, 0, 0.5f);
        h.process (buffer);
        EXPECT_EQ (firstNonZeroAfterStart (buffer), c.firstEcho) << "tune " << c.storedTune << " offset " << c.offset;
    }
}

TEST (LegacyResonator, ClickReductionGlidesTheDelay)
{
    // Settled at 100 samples, retuned to 200 samples just before an impulse: without click reduction
    // the echo comes after 200 samples; at 100 % (80 ms) the delay has only crept a few samples.
    struct Case { float clickReduction; int lowest; int highest; };
    const Case cases[] = { { 0.0f, 200, 200 }, { 100.0f, 101, 106 } };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::resonator);
        h.set (period100);
        h.set ("clickReduction", c.clickReduction);
        // This run brings the delay to 100 samples before the retune, giving the glide a starting
        // point. Being silent, it leaves nothing in the line that could be mistaken for the echo.
        auto settle = VondTest::makeSilence (256);
        h.process (settle);

        h.set ("tune", 240.0f);
        auto buffer = VondTest::makeImpulse (400, 2, 0, 0.5f);
        h.process (buffer);
        const int echo = firstNonZeroAfterStart (buffer);
        // The lower bound of 101 shows that the glide has begun, the upper bound of 106 that the
        // delay has not jumped towards 200.
        EXPECT_GE (echo, c.lowest) << "click reduction " << c.clickReduction;
        EXPECT_LE (echo, c.highest) << "click reduction " << c.clickReduction;
    }
}

TEST (LegacyResonator, MixZeroLeavesBlockAndStateUntouched)
{
    // The lookup returns a pointer that may be null, so the test stops here rather than reading
    // its values.
    const auto* busy = VondTest::busySettingFor (Type::resonator);
    ASSERT_NE (busy, nullptr);

    EffectHarness frozen (Type::resonator), fresh (Type::resonator);
    // Both harnesses get identical values, so a later difference in their output has to come from
    // state and not from settings.
    for (auto* h : { &frozen, &fresh })
        h->set (busy->values);

    EXPECT_TRUE (VondTest::mixZeroIsInert (frozen, fresh, VondTest::makeNoise (1024, 2), VondTest::makeImpulse (2048)));
}
