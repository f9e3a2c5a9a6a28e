/*
 * Checks the burst engine through its hit table and the ratchet effect around it through rendered
 * audio. The engine tests prepare an engine, start a burst and read back onsets, hit count,
 * capture length or the active flag without rendering a sample. The effect tests send an impulse
 * or noise through the harness, triggered by a note or a transient, and look for hits at positions
 * that follow from the same interval rule. Where a test sets no tempo or division, it relies on
 * defaults that give 6000 samples between hits at 48 kHz.
 */
#include "dsp/EffectRandom.h"
#include "dsp/effects/LegacyRatchet.h"
#include "dsp/engines/RatchetProcessor.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using VondEffects::Type;
using VondTest::EffectHarness;

namespace
{
// With probability 1 the random draw cannot reject the burst, so timing tests see their hits on
// each start. Fields not set here keep the engine's defaults.
RatchetProcessor::Parameters certain()
{
    RatchetProcessor::Parameters p;
    p.probability = 1.0f;
    p.count = 4;
    return p;
}
} // namespace

TEST (LegacyRatchet, HitIntervalFollowsTempoDivisionAndFreeRate)
{
    struct Row { const char* name; bool sync; int division; float rate; double bpm; double interval; };
    // A beat at 120 BPM is 24000 samples, so 1/16 is 6000. At 1000 BPM the cap leaves a
    // 7200-sample beat and 1/8 gives 3600. Division 9 yields the same 12000 samples as 1/8, index
    // 5, the highest one.
    const Row rows[] = {
        { "1/16 at 120", true, 3, 0, 120.0, 6000.0 },
        { "1/64 at 120", true, 0, 0, 120.0, 1500.0 },
        { "1/16T at 120", true, 2, 0, 120.0, 4000.0 },
        { "1/8 at 90", true, 5, 0, 90.0, 16000.0 },
        { "tempo 0 means 120", true, 3, 0, 0.0, 6000.0 },
        { "below 20 BPM a 3 s beat", true, 3, 0, 10.0, 36000.0 },
        { "capped at 400 BPM", true, 5, 0, 1000.0, 3600.0 },
        { "division clamped", true, 9, 0, 120.0, 12000.0 },
        { "free 55 ms", false, 0, 55.0f, 120.0, 2640.0 },
        { "free clamped to 5 ms", false, 0, 1.0f, 120.0, 240.0 },
        { "free clamped to 500 ms", false, 0, 900.0f, 120.0, 24000.0 },
    };

    for (const auto& row : rows)
    {
        RatchetProcessor engine;
        engine.prepare (48000.0);
        auto p = certain();
        p.timing = row.sync;
        p.division = row.division;
        p.rate = row.rate;
        engine.start (p, row.bpm);
        // The first hit falls one full interval after the start, not at 0, which leaves time to
        // capture the sound it repeats.
        EXPECT_NEAR (engine.onset (0), row.interval, 1e-6) << row.name;
        EXPECT_NEAR (engine.onset (1) - engine.onset (0), row.interval, 1e-6) << row.name;
    }
}

TEST (LegacyRatchet, CurveBendsTheSpacingAndCountFillsTheTable)
{
    // The spacing after hit j is the interval x 2^(-curve x j / (n - 1)).
    struct Row { float curve; int count; int multiplier; int hits; double lastSpacingInIntervals; };
    const Row rows[] = {
        { 0.0f, 4, 1, 4, 1.0 },
        { 1.0f, 5, 1, 5, std::pow (2.0, -0.75) },   // accelerating towards half the interval
        { -1.0f, 5, 1, 5, std::pow (2.0, 0.75) },   // decelerating towards twice the interval
        { 1.0f, 2, 1, 2, 1.0 },
        { 0.0f, 16, 8, 128, 1.0 },                  // the onset table is exactly full
        { 0.0f, 40, 2, 32, 1.0 },                   // count clamped to 16
    };

    for (const auto& row : rows)
    {
        RatchetProcessor engine;
        engine.prepare (48000.0);
        auto p = certain();
        p.curve = row.curve;
        p.count = row.count;
        // The engine takes the factor itself, here up to 8, whereas the effect's "countMultiplier"
        // value 3 leads to the same 16 x 8 hits.
        p.countMultiplier = row.multiplier;
        engine.start (p, 120.0);
        ASSERT_EQ (engine.getHitCount(), row.hits) << row.curve;
        const int n = row.hits;
        // The last spacing follows hit j = n - 2. Five hits at curve 1 give 2^(-3/4), about 3568
        // samples, so half the interval is approached but not reached. With two hits j is 0 and
        // the curve has no effect.
        EXPECT_NEAR (engine.onset (n - 1) - engine.onset (n - 2), 6000.0 * row.lastSpacingInIntervals, 1e-3) << row.curve;
        EXPECT_NEAR (engine.onset (1) - engine.onset (0), 6000.0, 1e-6);
    }
}

TEST (LegacyRatchet, CaptureLengthIsBoundedByIntervalAndBuffer)
{
    RatchetProcessor engine;
    engine.prepare (48000.0);
    EXPECT_EQ (engine.getBufferSize(), 7208);

    struct Row { double sampleRate; double bpm; int division; int expected; };
    // At 20 BPM 1/8 lasts 72000 samples, and 0.9 of that is far above 0.14 s, or 6720 samples,
    // which still fits the 7208-sample buffer. At 1000 Hz and 400 BPM 1/64 is 9.375 samples, so
    // the lower bound decides.
    const Row rows[] = {
        { 48000.0, 120.0, 3, 5400 },   // 0.9 x the interval
        { 48000.0, 20.0, 5, 6720 },    // at most 0.14 s
        { 1000.0, 400.0, 0, 64 },      // never below 64 samples
    };
    for (const auto& row : rows)
    {
        engine.prepare (row.sampleRate);
        auto p = certain();
        p.division = row.division;
        engine.start (p, row.bpm);
        EXPECT_EQ (engine.getCaptureLength(), row.expected) << row.bpm;
    }
}

TEST (LegacyRatchet, EveryAttemptDrawsOnceFromTheFixedSeed)
{
    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("RTCH"));
    RatchetProcessor engine;
    engine.prepare (48000.0);
    auto p = certain();
    p.probability = 0.5f;

    int accepted = 0;
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        // The reset clears the previous burst, so isActive tells about this attempt alone. It must
        // not reseed the generator, or the engine would fall out of step with the reference.
        engine.reset();
        engine.start (p, 120.0);
        // A draw equal to the probability is accepted; only a greater one rejects the burst.
        const bool expected = ! (reference.nextUnit() > 0.5f);
        EXPECT_EQ (engine.isActive(), expected) << "attempt " << attempt;
        accepted += expected ? 1 : 0;
    }
    // Both outcomes have to occur often enough, since a constant sequence would make the
    // comparison above prove little.
    EXPECT_GT (accepted, 10);
    EXPECT_LT (accepted, 54);

    p.probability = 0.0f;
    engine.reset();
    for (int attempt = 0; attempt < 16; ++attempt)
        engine.start (p, 120.0);
    EXPECT_FALSE (engine.isActive());
}

TEST (LegacyRatchet, MidiNoteTriggersHitsOfTheCapturedSound)
{
    EffectHarness h (Type::ratchet);
    h.set ({ { "mix", 1.0f }, { "trigger", 1.0f }, { "count", 2.0f }, { "timing", 1.0f }, { "division", 3.0f },
             { "probability", 1.0f } });
    h.context.bpm = 120.0;
    h.context.noteOn = true;

    auto buffer = VondTest::makeImpulse (20000, 2, 0, 0.5f);
    h.process (buffer);

    // The captured 0.5 comes back at 0.72 of its level and sqrt (0.5) per channel, then passes
    // tanh: tanh (0.2546) is about 0.249.
    const float hit = std::tanh (0.72f * 0.5f * std::sqrt (0.5f));
    EXPECT_NEAR (buffer.getSample (0, 0), std::tanh (0.5f), 1e-6f);
    for (int at : { 6000, 12000 })
    {
        EXPECT_NEAR (buffer.getSample (0, at), hit, 1e-5f) << at;
        EXPECT_NEAR (buffer.getSample (1, at), hit, 1e-5f) << at;
    }
    // Silence between hits is exact. Sample 6001 shows that an untransposed hit does not smear the
    // impulse, and 18000 that a count of 2 allows no third hit.
    EXPECT_EQ (buffer.getSample (0, 3000), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 6001), 0.0f);
    EXPECT_EQ (buffer.getSample (0, 18000), 0.0f);
}

TEST (LegacyRatchet, AudioTransientTriggersOnlyAboveThreshold)
{
    struct Row { float amplitude; bool expectHit; };
    for (const Row row : { Row { 0.5f, true }, Row { 0.05f, false } })
    {
        EffectHarness h (Type::ratchet);
        h.set ({ { "mix", 1.0f }, { "trigger", 0.0f }, { "threshold", -20.0f }, { "count", 1.0f },
                 { "division", 3.0f }, { "probability", 1.0f } });
        // The threshold of -20 dB is an amplitude of 0.1, which lies between the two rows. The
        // burst starts at the transient itself, so the hit is expected at 100 + 6000.
        auto buffer = VondTest::makeImpulse (8000, 2, 100, row.amplitude);
        h.process (buffer);
        const float expected = row.expectHit ? std::tanh (0.72f * row.amplitude * std::sqrt (0.5f)) : 0.0f;
        EXPECT_NEAR (buffer.getSample (0, 6100), expected, 1e-5f) << row.amplitude;
    }
}

TEST (LegacyRatchet, LongestBurstPlaysToItsEndAndStops)
{
    EffectHarness h (Type::ratchet);
    h.set ({ { "mix", 1.0f }, { "trigger", 1.0f }, { "count", 16.0f }, { "countMultiplier", 3.0f },
             { "division", 0.0f }, { "curve", 1.0f }, { "pitch", 24.0f }, { "pan", 1.0f }, { "probability", 1.0f } });
    h.context.noteOn = true;

    // At 1500 samples per interval, curve 1 puts the last of 128 hits near sample 139300, just
    // inside these 144000. With even spacing it would fall at 192000 and the burst would still be
    // active at the end.
    auto buffer = VondTest::makeNoise (48000 * 3, 2, 0.3f);
    h.process (buffer);

    auto* ratchet = dynamic_cast<VondSlotDSP::LegacyRatchet*> (h.effect.get());
    ASSERT_NE (ratchet, nullptr);
    EXPECT_EQ (ratchet->engine().getHitCount(), 128);
    EXPECT_FALSE (ratchet->engine().isActive());
    EXPECT_TRUE (VondTest::allFinite (buffer));
}

TEST (LegacyRatchet, MonoBufferProcessesChannelZero)
{
    EffectHarness h (Type::ratchet);
    h.set ({ { "mix", 1.0f }, { "trigger", 1.0f }, { "count", 1.0f }, { "division", 3.0f }, { "probability", 1.0f } });
    h.context.noteOn = true;
    auto buffer = VondTest::makeImpulse (8000, 1, 0, 0.5f);
    h.process (buffer);
    // One channel still gets the sqrt (0.5) gain of the stereo case; it is not raised to full
    // level.
    EXPECT_NEAR (buffer.getSample (0, 6000), std::tanh (0.72f * 0.5f * std::sqrt (0.5f)), 1e-5f);
}
