/*
 * Tests a pitch shifter whose two read heads sweep a delay window, and the wrapped, interpolated
 * delay-line read in DelayLineRead. Each shifter needs prepare with a sample rate before process.
 * Its phase runs from 0 to 1 and moves by (1 - ratio) / window per sample, so most checks can be
 * worked out by hand from the ratio and the window length. Sound is judged by the amplitude at one
 * chosen frequency.
 */
#include "dsp/engines/FeedbackPitchShifter.h"
#include "dsp/engines/DelayLineRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double pi = 3.141592653589793;

// 444.44 Hz: the two heads, half a 45 ms window (1080 samples) apart, read exactly ten periods
// apart, so they add in phase and the shifted sine keeps its full amplitude.
constexpr double coherentFrequency = sampleRate / 1080.0 * 10.0;

// Correlates the signal with a cosine and a sine at one frequency, so the result does not depend
// on phase. A sine of amplitude 0.5 at that frequency reads about 0.5. The range start to start +
// length must lie inside x, and length must be above 1.
double amplitudeOf (const std::vector<float>& x, double frequency, int start, int length)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // The Hann window fades both ends, which keeps a neighbouring frequency from leaking into
        // the result when the range does not hold whole periods.
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * i / (length - 1));
        const double phase = 2.0 * pi * frequency * (start + i) / sampleRate;
        re += w * x[(size_t) (start + i)] * std::cos (phase);
        im += w * x[(size_t) (start + i)] * std::sin (phase);
        windowSum += w;
    }
    // Dividing by the window's sum undoes its weighting; the factor 2 is there because a sine
    // correlates with its own frequency at half its amplitude.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}
} // namespace

TEST (FeedbackPitchShifter, IsTransparentWithoutLatencyBelowTheSemitoneThreshold)
{
    for (const float semitones : { 0.0f, 0.00009f, -0.00009f })
    {
        FeedbackPitchShifter shifter;
        shifter.prepare (sampleRate);
        for (int i = 0; i < 5000; ++i)
        {
            const float l = (float) std::sin (0.01 * i), r = (float) std::cos (0.013 * i);
            const auto out = shifter.process (l, r, semitones, 45.0f);
            // Equality is exact: below the threshold the input must pass untouched and undelayed.
            // The channels carry different signals, so a swap would show.
            ASSERT_EQ (out.left, l) << "semitones " << semitones << " sample " << i;
            ASSERT_EQ (out.right, r) << "semitones " << semitones << " sample " << i;
        }
        EXPECT_EQ (shifter.getPhase(), 0.0) << "semitones " << semitones;
    }

    FeedbackPitchShifter shifting;
    shifting.prepare (sampleRate);
    shifting.process (1.0f, 1.0f, 0.0001f, 45.0f);
    EXPECT_NE (shifting.getPhase(), 0.0) << "0.0001 semitones already shifts";
}

TEST (FeedbackPitchShifter, MovesASineToTheShiftedFrequency)
{
    struct Row { float semitones; };
    for (const Row row : { Row { 12.0f }, Row { -12.0f }, Row { 7.0f }, Row { -5.0f } })
    {
        FeedbackPitchShifter shifter;
        shifter.prepare (sampleRate);
        std::vector<float> out;
        for (int i = 0; i < 48000; ++i)
            out.push_back (shifter.process (0.5f * (float) std::sin (2.0 * pi * coherentFrequency * i / sampleRate), 0.0f,
                                            row.semitones, 45.0f).left);

        const double shifted = coherentFrequency * std::exp2 (row.semitones / 12.0);
        // Starting at 8000 skips the stretch in which the delay buffer fills; the range ends at
        // 40768, inside the 48000 samples.
        EXPECT_NEAR (amplitudeOf (out, shifted, 8000, 32768), 0.5, 0.02) << "semitones " << row.semitones;
        // At most 2 % of the input's 0.5 may remain at the original frequency.
        EXPECT_LT (amplitudeOf (out, coherentFrequency, 8000, 32768), 0.01) << "semitones " << row.semitones;
    }
}

TEST (FeedbackPitchShifter, HeadsWrapOncePerWindowOverTheRatioDistance)
{
    // +12 at 45 ms: win = 2160 samples and the phase falls by 1/2160 per sample, so it is back
    // at 0 after 2160 samples. -12: +0.5/win per sample, half a cycle in 2160 samples.
    struct Row { float semitones; int samples; double phase; };
    for (const Row row : { Row { 12.0f, 2160, 0.0 }, Row { 12.0f, 1080, 0.5 }, Row { -12.0f, 2160, 0.5 }, Row { -12.0f, 4320, 0.0 } })
    {
        FeedbackPitchShifter shifter;
        shifter.prepare (sampleRate);
        for (int i = 0; i < row.samples; ++i)
            shifter.process (0.0f, 0.0f, row.semitones, 45.0f);
        // The phase is circular, so 0.9999999999 must count as close to 0; the shorter way round
        // is compared.
        const double distance = std::abs (shifter.getPhase() - row.phase);
        EXPECT_LT (std::min (distance, 1.0 - distance), 1.0e-9) << "semitones " << row.semitones << " after " << row.samples;
    }
}

TEST (FeedbackPitchShifter, WindowIsClampedFlooredAndKeptInsideTheBuffer)
{
    struct Row { double rate; float windowMs; double samples; };
    // The limits apply in order. At 50 Hz, 10 ms is half a sample, which is raised to 16 and then
    // cut to 17 - 8 = 9.
    const Row rows[] = {
        { 48000.0, 45.0f, 2160.0 },
        { 48000.0, 5.0f, 480.0 },      // below 10 ms
        { 48000.0, 500.0f, 8640.0 },   // above 180 ms
        { 1000.0, 10.0f, 16.0 },       // under 16 samples: raised to 16
        { 50.0, 10.0f, 9.0 },          // 16 would exceed a 17-sample buffer: limited to length - 8
        { 1.0, 10.0f, 1.0 },
    };
    for (const auto& row : rows)
    {
        FeedbackPitchShifter shifter;
        shifter.prepare (row.rate);
        EXPECT_DOUBLE_EQ (shifter.windowSamples (row.windowMs), row.samples) << "rate " << row.rate << " window " << row.windowMs;
    }

    // At such rates every read stays inside the buffer: the output is a weighted mix of stored
    // samples and can never exceed them.
    for (const double rate : { 1.0, 20.0, 50.0, 100.0 })
    {
        FeedbackPitchShifter shifter;
        shifter.prepare (rate);
        for (int i = 0; i < 2000; ++i)
        {
            const float x = (i % 7) < 3 ? 0.9f : -0.9f;
            // Alternating +12 and -24 moves the phase by -1 and then +0.75 of a sample's share of
            // the window, so the heads keep changing direction while the longest window reaches
            // furthest back.
            const auto out = shifter.process (x, -x, i % 2 == 0 ? 12.0f : -24.0f, 180.0f);
            ASSERT_LE (std::abs (out.left), 0.9f + 1.0e-6f) << "rate " << rate;
            ASSERT_LE (std::abs (out.right), 0.9f + 1.0e-6f) << "rate " << rate;
        }
    }
}

TEST (FeedbackPitchShifter, SilentAdvanceMovesThePhaseLikeProcessAndLeavesPositiveZeros)
{
    FeedbackPitchShifter processed, advanced;
    processed.prepare (sampleRate);
    advanced.prepare (sampleRate);
    for (int i = 0; i < 3000; ++i)
    {
        processed.process (0.0f, 0.0f, 5.0f, 60.0f);
        advanced.silentAdvance (5.0f, 60.0f);
    }
    // The phases must be identical, not just close, so that switching between the two calls during
    // silence leaves no trace.
    EXPECT_EQ (processed.getPhase(), advanced.getPhase());
    EXPECT_TRUE (advanced.buffersArePositiveZero());

    // -0.0 compares equal to 0, so the silence check has to look at the sign as well.
    advanced.process (-0.0f, 0.0f, 5.0f, 60.0f);
    EXPECT_FALSE (advanced.buffersArePositiveZero()) << "-0.0 does not count as silence";
    advanced.clear();
    EXPECT_TRUE (advanced.buffersArePositiveZero());
    EXPECT_EQ (advanced.getPhase(), 0.0);
}

TEST (DelayLineRead, WrapsBothWaysAndRechecksAfterAddingTheLength)
{
    struct Row { double position; int length; double expected; };
    // Near 100 doubles lie about 1.4e-14 apart, so -1e-15 + 100 becomes 100 itself. That is one
    // past the last index, hence the second check after the length is added.
    const Row rows[] = {
        { -1.0e-15, 100, 0.0 },          // -1e-15 + 100 rounds to 100 itself
        { -1.0e-14, 8648, 0.0 },         // likewise at a 180 ms shifter length
        { -0.5, 100, 99.5 },
        { 100.0, 100, 0.0 },
        { 150.25, 100, 50.25 },
        { -250.5, 100, 49.5 },           // more than one length away
        { 42.0, 100, 42.0 },
    };
    for (const auto& row : rows)
    {
        const double p = DelayLineRead::wrap (row.position, row.length);
        EXPECT_GE (p, 0.0) << row.position;
        EXPECT_LT (p, (double) row.length) << row.position;
        EXPECT_NEAR (p, row.expected, 1.0e-9) << row.position;
    }
    // NaN fails every comparison, so it needs a defined result before it can become an index.
    EXPECT_EQ (DelayLineRead::wrap (std::nan (""), 100), 0.0);

    // A delay of an integer plus 1e-14 reads the sample at that integer delay.
    std::vector<float> line (16);
    for (int i = 0; i < 16; ++i)
        line[(size_t) i] = (float) i;
    EXPECT_FLOAT_EQ (DelayLineRead::readBehind (line.data(), 16, 3, 3.0 + 1.0e-14), 0.0f);
    // 3 - 4.5 = -1.5 wraps to 14.5, halfway between the samples 14 and 15.
    EXPECT_FLOAT_EQ (DelayLineRead::readBehind (line.data(), 16, 3, 4.5), 14.5f);
    EXPECT_FLOAT_EQ (DelayLineRead::readBehind (line.data(), 16, 0, 0.5), 7.5f);   // between 15 and 0
}
