/*
 * Checks the barberpole phaser through the effect harness against results worked out
 * independently. With the sweep depth at 0 the effect is a fixed filter, so a sine's steady-state
 * level can be compared with a closed-form gain. With the sweep running, the published phase is
 * compared with elapsed time times rate. The last test uses the order of two runs, mono and then
 * stereo silence, to show which channel's state the mono run touched.
 */
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using VondEffects::Type;

// Gain at f for a chain of first-order all-pass sections tuned to fc, mixed half and half with the
// input. Each section turns the phase by 90 degrees at fc, so four of them at fc add up to a full
// turn and the gain is 1. Feedback passes through one extra sample of delay, hence the zInv in the
// denominator.
double expectedGain (double f, double fc, int sections, double feedback, double sampleRate)
{
    const float t = std::tan (3.14159265f * (float) fc / (float) sampleRate);
    const double g = (1.0f - t) / (1.0f + t);
    const auto zInv = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / sampleRate);
    const auto a = std::pow ((zInv - g) / (1.0 - g * zInv), sections);
    const auto cascade = a / (1.0 - feedback * zInv * a);
    return std::abs (0.5 * (1.0 + cascade));
}

TEST (BarberpoleEffect, DepthZeroIsAStaticPhaserAt80Hz)
{
    // Both cascades sit at 80 Hz, so the crossfade between them changes nothing.
    struct Row { int stages; float feedback; double sampleRate; double frequency; };
    const double pi = juce::MathConstants<double>::pi;
    // Frequency at which one section turns the phase by twice the given angle. A notch needs an
    // odd multiple of 180 degrees in total: 4 x 45 for pi / 8, 4 x 135 = 540 for 3 pi / 8, and 15
    // x 12 for pi / 30.
    auto notch = [pi] (double rate, double angle) { return rate / pi * std::atan (std::tan (angle) * std::tan (pi * 80.0 / rate)); };
    const Row rows[] = {
        { 4,  0.0f,  48000.0, notch (48000.0, pi / 8) },
        { 4,  0.0f,  48000.0, notch (48000.0, 3 * pi / 8) },
        { 8,  0.0f,  48000.0, 150.0 },
        { 15, 0.0f,  44100.0, notch (44100.0, pi / 30) },
        { 16, 0.5f,  96000.0, 400.0 },
        { 8,  -0.6f, 32000.0, 1000.0 },
    };

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::barberpolePhaser, row.sampleRate);
        // The 3 Hz rate is deliberate: at depth 0 the sweep must not move the filters, whatever
        // the rate.
        harness.set ({ { "mix", 0.5f }, { "depth", 0.0f }, { "stages", (float) row.stages }, { "feedback", row.feedback },
                       { "rate", 3.0f } });
        auto buffer = VondTest::makeSine (row.frequency, row.sampleRate, 65536);
        harness.process (buffer);

        const double expected = expectedGain (row.frequency, 80.0, row.stages, row.feedback, row.sampleRate);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (VondTest::amplitudeAt (buffer, c, row.frequency, row.sampleRate, 32768, 32768) / 0.5, expected, 0.01)
                << row.stages << " sections, " << row.frequency << " Hz at " << row.sampleRate;
    }
}

TEST (BarberpoleEffect, PublishesItsSweepPhase)
{
    struct Row { const char* what; bool sync; float rate; int division; bool up; double sampleRate; int samples; double expected; };
    // Each row runs for a quarter of a cycle. The 1/4 row lasts 6000 / 48000 x 2 Hz = 0.25; six
    // beats at 120 BPM take 144000 samples, of which 36000 are run. Downward sweeps wrap from 0 to
    // 0.75.
    const Row rows[] = {
        { "free 1 Hz up",               false, 1.0f, 0,  true,  48000.0, 12000, 0.25 },
        { "free 1 Hz down wraps below 1", false, 1.0f, 0,  false, 48000.0, 12000, 0.75 },
        { "free 0.5 Hz at 96 kHz",      false, 0.5f, 0,  true,  96000.0, 48000, 0.25 },
        { "sync 1/4 at 120 BPM: 2 Hz",  true,  0.0f, 9,  true,  48000.0, 6000,  0.25 },
        { "sync 1/1D: 6 beats",         true,  0.0f, 17, true,  48000.0, 36000, 0.25 },
        { "sync 1/32T down: 24 Hz",     true,  0.0f, 1,  false, 48000.0, 500,   0.75 },
    };

    for (const auto& row : rows)
    {
        // The sample counts in the table are all multiples of this block size of 500, so each run
        // ends on a full block.
        VondTest::EffectHarness harness (Type::barberpolePhaser, row.sampleRate, 500);
        harness.set ({ { "mix", 1.0f }, { "timing", row.sync ? 1.0f : 0.0f }, { "division", (float) row.division },
                       { "direction", row.up ? 1.0f : 0.0f } });
        if (! row.sync)
            harness.set ("rate", row.rate);
        harness.context.bpm = 120.0;

        EXPECT_EQ (harness.effect->visualPhase(), 0.0f);
        auto buffer = VondTest::makeNoise (row.samples);
        harness.process (buffer);
        EXPECT_NEAR (harness.effect->visualPhase(), row.expected, 1e-4) << row.what;

        harness.effect->reset();
        EXPECT_EQ (harness.effect->visualPhase(), 0.0f) << row.what;
    }
}

TEST (BarberpoleEffect, MonoLeavesTheRightCascadesAlone)
{
    // A mono run followed by a stereo run of silence: an untouched right side stays exactly 0.
    VondTest::EffectHarness harness (Type::barberpolePhaser);
    harness.set ({ { "mix", 1.0f }, { "feedback", 0.5f } });
    auto mono = VondTest::makeNoise (4800, 1);
    harness.process (mono);
    auto silence = VondTest::makeSilence (480, 2);
    harness.process (silence);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (silence.getSample (1, i), 0.0f);
    // The left side must still ring from the mono noise. Without this check, an effect that had
    // lost all its state would pass as well.
    EXPECT_GT (VondTest::rms (silence, 0), 0.0);
}
} // namespace
