/*
 * Runs the ring modulator on constant inputs of 1, so that at full mix the output is the carrier
 * itself and can be compared with tables or measured. Most tests go through setEighthStep, which
 * ties the carrier to a rate where one cycle takes eight samples; the phase advances before the
 * first read, so sample 0 sees 1/8 and sample 7 sees the wrap to 0. The last two tests compare a
 * disturbed harness with an undisturbed one, to show which state a mono block or a block at mix 0
 * leaves alone.
 */
#include "support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using VondTest::EffectHarness;
using Type = VondEffects::Type;

namespace
{

// At 3520 Hz a tracked MIDI note 69 (440 Hz) steps the carrier phase by exactly 1/8, so a
// constant input of 1 at full mix reads the carrier at the phases 1/8, 2/8, ..., 7/8, 0.
constexpr double eighthStepRate = 3520.0;

// Shared setup for a harness built at eighthStepRate; at another rate the step is no longer 1/8
// and the tables do not apply. CARRIER is set far from 440 Hz on purpose: with full note tracking
// it must have no effect.
void setEighthStep (EffectHarness& h, float waveform, float stereoPhase)
{
    h.set ({ { "mix", 1.0f }, { "carrier", 5000.0f }, { "noteTrack", 1.0f }, { "waveform", waveform }, { "stereoPhase", stereoPhase } });
    h.context.midiNote = 69.0f;
}
} // namespace

TEST (LegacyRing, WaveformsAtEighthPhaseSteps)
{
    // r is sin (pi / 4). q is 2r - 1, the value waveform 7 takes at odd eighths, since its row
    // fits 2 |sin| - 1.
    constexpr float r = 0.70710678f, q = 0.41421356f;
    struct Case { int waveform; float stereoPhase; float left[8]; float right[8]; };
    // The stereo phase moves the right row by whole steps: 90 degrees is 2/8, so right[i] is
    // left[(i + 2) % 8], and -90 degrees gives left[(i + 6) % 8]. Entries that fall on an edge fix
    // which side owns it: waveform 2 is already -1 at phase 4/8 and back at 1 at phase 0.
    const Case cases[] = {
        { 0, 0.0f, { r, 1, r, 0, -r, -1, -r, 0 }, { r, 1, r, 0, -r, -1, -r, 0 } },
        { 0, 90.0f, { r, 1, r, 0, -r, -1, -r, 0 }, { r, 0, -r, -1, -r, 0, r, 1 } },
        { 1, 0.0f, { -0.5f, 0, 0.5f, 1, 0.5f, 0, -0.5f, -1 }, { -0.5f, 0, 0.5f, 1, 0.5f, 0, -0.5f, -1 } },
        { 2, 180.0f, { 1, 1, 1, -1, -1, -1, -1, 1 }, { -1, -1, -1, 1, 1, 1, 1, -1 } },
        { 3, 0.0f, { -0.75f, -0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, -1 }, { -0.75f, -0.5f, -0.25f, 0, 0.25f, 0.5f, 0.75f, -1 } },
        { 4, -90.0f, { 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f, -0.75f, 1 }, { -0.75f, 1, 0.75f, 0.5f, 0.25f, 0, -0.25f, -0.5f } },
        { 5, 0.0f, { 1, -1, -1, -1, -1, -1, -1, 1 }, { 1, -1, -1, -1, -1, -1, -1, 1 } },
        { 6, 0.0f, { 1, 1, 1, 1, 1, -1, -1, 1 }, { 1, 1, 1, 1, 1, -1, -1, 1 } },
        { 7, 0.0f, { q, 1, q, -1, q, 1, q, -1 }, { q, 1, q, -1, q, 1, q, -1 } },
    };

    for (const auto& c : cases)
    {
        // A new harness for each case, because the tables assume that the phase starts from 0. The
        // 16 samples read each row twice and so cross the wrap.
        EffectHarness h (Type::ring, eighthStepRate, 64);
        setEighthStep (h, (float) c.waveform, c.stereoPhase);
        auto buffer = VondTest::makeConstant (16, 1.0f);
        h.process (buffer);
        for (int i = 0; i < 16; ++i)
        {
            EXPECT_NEAR (buffer.getSample (0, i), c.left[i % 8], 1.0e-5f) << "waveform " << c.waveform << " sample " << i;
            EXPECT_NEAR (buffer.getSample (1, i), c.right[i % 8], 1.0e-5f) << "waveform " << c.waveform << " right, sample " << i;
        }
    }
}

TEST (LegacyRing, CarrierFrequencyFollowsCarrierAndNoteTrack)
{
    // Note tracking blends linearly in Hz: at 0.5 the result is 1000 + 0.5 x (440 - 1000) = 720.
    // The last case asks for 16000 Hz at a rate of 22050 and gets the ceiling, 9922.5 Hz.
    struct Case { double sampleRate; float carrier; float noteTrack; float midiNote; double expectedHz; };
    const Case cases[] = {
        { 48000.0, 1000.0f, 0.0f, 69.0f, 1000.0 },
        { 48000.0, 180.0f, 0.0f, 20.0f, 180.0 },
        { 48000.0, 5000.0f, 1.0f, 69.0f, 440.0 },                                 // CARRIER ignored
        { 48000.0, 5000.0f, 1.0f, 57.0f, 220.0 },
        { 48000.0, 1000.0f, 0.5f, 69.0f, 720.0 },                                 // halfway blend
        { 48000.0, 1000.0f, 1.0f, 63.5f, 440.0 * std::pow (2.0, -5.5 / 12.0) },  // no note yet
        { 22050.0, 16000.0f, 0.0f, 69.0f, 0.45 * 22050.0 },                       // held below 0.45 x rate
    };

    for (const auto& c : cases)
    {
        EffectHarness h (Type::ring, c.sampleRate);
        h.set ({ { "mix", 1.0f }, { "carrier", c.carrier }, { "noteTrack", c.noteTrack }, { "waveform", 0.0f } });
        h.context.midiNote = c.midiNote;
        auto buffer = VondTest::makeConstant (8192, 1.0f);
        h.process (buffer);
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 0, c.expectedHz, c.sampleRate, 0, 8192), 1.0, 0.01)
            << "carrier " << c.carrier << " track " << c.noteTrack << " note " << c.midiNote;
    }
}

TEST (LegacyRing, NoiseAndSampleAndHoldStartFromFixedStatesAfterReset)
{
    // First values of the two xorshift generators, (s & 0xFFFFFF) / 8388607.5 - 1.
    const float noiseLeft[] = { 0.3550694f, 0.9889281f, -0.4993518f, -0.8595107f };
    const float noiseRight[] = { -0.2024084f, 0.3371086f, -0.0505505f, 0.0531210f };

    EffectHarness h (Type::ring, eighthStepRate, 64);
    setEighthStep (h, 8.0f, 45.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        auto buffer = VondTest::makeConstant (4, 1.0f);
        h.process (buffer);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (buffer.getSample (0, i), noiseLeft[i], 1.0e-6f) << "pass " << pass << " sample " << i;
            EXPECT_NEAR (buffer.getSample (1, i), noiseRight[i], 1.0e-6f) << "pass " << pass << " sample " << i;
        }
        // Puts both generators back to their starting states, so the second pass must repeat the
        // four values; without it the sequence would run on from the fifth.
        h.effect->reset();
    }

    // Sample and hold: 0.37 / -0.41 until the phase wraps at sample 7; the stereo offset does not
    // move the right channel's wrap.
    EffectHarness s (Type::ring, eighthStepRate, 64);
    setEighthStep (s, 9.0f, 45.0f);
    auto buffer = VondTest::makeConstant (16, 1.0f);
    s.process (buffer);
    for (int i = 0; i < 16; ++i)
    {
        // Sample i reads phase (i + 1) / 8, so the wraps fall at samples 7 and 15, and each draws
        // one new value. If the 45 degree offset counted for the right channel's wrap, it would
        // change at sample 6.
        const float expectedLeft = i < 7 ? 0.37f : (i < 15 ? noiseLeft[0] : noiseLeft[1]);
        const float expectedRight = i < 7 ? -0.41f : (i < 15 ? noiseRight[0] : noiseRight[1]);
        EXPECT_NEAR (buffer.getSample (0, i), expectedLeft, 1.0e-6f) << "sample " << i;
        EXPECT_NEAR (buffer.getSample (1, i), expectedRight, 1.0e-6f) << "sample " << i;
    }
}

TEST (LegacyRing, MonoBlockLeavesTheRightCarrierWhereItWas)
{
    EffectHarness mono (Type::ring, eighthStepRate, 64);
    // Waveform 3 has eight different values in a cycle, so a carrier that is out of place shows at
    // each sample. After the three mono samples the left carrier is three steps ahead, while the
    // right one must still match the reference exactly.
    setEighthStep (mono, 3.0f, 0.0f);
    EffectHarness reference (Type::ring, eighthStepRate, 64);
    setEighthStep (reference, 3.0f, 0.0f);

    auto m = VondTest::makeConstant (3, 1.0f, 1);
    mono.process (m);
    auto a = VondTest::makeConstant (8, 1.0f);
    auto b = VondTest::makeConstant (8, 1.0f);
    mono.process (a);
    reference.process (b);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (a.getSample (1, i), b.getSample (1, i)) << "sample " << i;
        EXPECT_NEAR (a.getSample (0, i), b.getSample (0, (i + 3) % 8), 1.0e-6f) << "sample " << i;
    }
}

TEST (LegacyRing, MixZeroLeavesBlockAndStateUntouched)
{
    EffectHarness frozen (Type::ring, eighthStepRate, 64);
    // The noise carrier draws from its generators as it runs, so drawing during the block at mix 0
    // would leave this harness ahead of the fresh one.
    setEighthStep (frozen, 8.0f, 45.0f);
    EffectHarness fresh (Type::ring, eighthStepRate, 64);
    setEighthStep (fresh, 8.0f, 45.0f);

    EXPECT_TRUE (VondTest::mixZeroIsInert (frozen, fresh, VondTest::makeNoise (512, 2), VondTest::makeConstant (64, 1.0f)));
}
