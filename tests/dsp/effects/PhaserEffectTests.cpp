#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using VondEffects::Type;

// Gain at f of 0.5 x (dry + cascade), the cascade being N sections (z^-1 - g) / (1 - g z^-1)
// at corner fc with `feedback` of the previous output added to its input.
double expectedGain (double f, double fc, int sections, double feedback, double sampleRate)
{
    const float t = std::tan (3.14159265f * (float) fc / (float) sampleRate);
    const double g = (1.0f - t) / (1.0f + t);
    const auto zInv = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / sampleRate);
    const auto a = std::pow ((zInv - g) / (1.0 - g * zInv), sections);
    const auto cascade = a / (1.0 - feedback * zInv * a);
    return std::abs (0.5 * (1.0 + cascade));
}

TEST (PhaserEffect, StaticNotchesAndGainsFollowTheAllpassCascade)
{
    struct Row { float centre; int stages; float feedback; double sampleRate; double frequency; };
    const double pi = juce::MathConstants<double>::pi;
    // Notches of N sections lie where each section turns by an odd multiple of pi / N.
    auto notch = [pi] (double fc, double rate, double angle) { return rate / pi * std::atan (std::tan (angle) * std::tan (pi * fc / rate)); };
    const Row rows[] = {
        { 1000.0f, 2,  0.0f,  48000.0, 1000.0 },                              // two sections: notch at the centre
        { 1000.0f, 2,  0.0f,  48000.0, 300.0 },
        { 1000.0f, 4,  0.0f,  48000.0, notch (1000.0, 48000.0, pi / 8) },
        { 1000.0f, 4,  0.0f,  48000.0, notch (1000.0, 48000.0, 3 * pi / 8) },
        { 1000.0f, 7,  0.0f,  48000.0, notch (1000.0, 48000.0, pi / 14) },    // an odd count
        { 2000.0f, 12, 0.0f,  44100.0, 5000.0 },
        { 900.0f,  6,  0.6f,  48000.0, 700.0 },
        { 900.0f,  6,  -0.9f, 96000.0, 2500.0 },
        { 8000.0f, 2,  0.5f,  32000.0, 8000.0 },
    };

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::phaser, row.sampleRate);
        harness.set ({ { "mix", 0.5f }, { "depth", 0.0f }, { "centre", row.centre }, { "stages", (float) row.stages },
                       { "feedback", row.feedback } });
        auto buffer = VondTest::makeSine (row.frequency, row.sampleRate, 65536);
        harness.process (buffer);

        const double expected = expectedGain (row.frequency, row.centre, row.stages, row.feedback, row.sampleRate);
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (VondTest::amplitudeAt (buffer, c, row.frequency, row.sampleRate, 32768, 32768) / 0.5, expected, 0.01)
                << row.stages << " sections at " << row.centre << " Hz, test " << row.frequency << " Hz, fs " << row.sampleRate;
    }
}

TEST (PhaserEffect, SweepMovesTheNotchAndStereoPhaseSplitsTheChannels)
{
    VondTest::EffectHarness harness (Type::phaser);
    harness.set ({ { "mix", 0.5f }, { "depth", 1.0f }, { "centre", 1000.0f }, { "rate", 1.0f },
                   { "stages", 2.0f }, { "feedback", 0.0f }, { "stereo", 1.0f } });
    auto buffer = VondTest::makeSine (1000.0, 48000.0, 48000);
    harness.process (buffer);

    // Half a cycle in the corner passes 1000 Hz (a notch); at a quarter cycle it is 8 kHz.
    // The right LFO runs half a cycle behind.
    const double atHalf = VondTest::amplitudeAt (buffer, 0, 1000.0, 48000.0, 24000 - 240, 480);
    const double atQuarter = VondTest::amplitudeAt (buffer, 0, 1000.0, 48000.0, 12000 - 240, 480);
    const double rightAtQuarter = VondTest::amplitudeAt (buffer, 1, 1000.0, 48000.0, 12000 - 240, 480);
    EXPECT_LT (atHalf, 0.05);
    EXPECT_NEAR (atQuarter / 0.5, expectedGain (1000.0, 8000.0, 2, 0.0, 48000.0), 0.03);
    EXPECT_NEAR (rightAtQuarter / 0.5, expectedGain (1000.0, 125.0, 2, 0.0, 48000.0), 0.03);
}
} // namespace
