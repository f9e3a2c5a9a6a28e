/*
 * Drives the granular delay with noise, constants and sines chosen so that the expected output can
 * be written down directly. Dense grains at speed 1 act as a plain delay, constant input exposes
 * the grain envelopes, and sines show the transposition. Further cases cover grains that catch up
 * with the input, freezing with a full or nearly empty line, and equal output for different block
 * sizes. Tempo cases set the harness context's BPM before processing, and freeze is switched
 * between calls to process.
 */
#include "support/DspHelpers.h"

#include "dsp/effects/GranularEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using VondEffects::Type;

TEST (GranularEffect, DelayFollowsTheTempoOrTheFreeTime)
{
    // Overlapping grains at speed 1 are normalised by their total weight, so the wet signal is
    // the input delayed by exactly the delay time.
    struct Row { const char* what; bool sync; int division; float delayMs; float waveSpacingMs; double bpm; int expected; };
    // The expected delay is beats x 60 / BPM x 48000: a quarter at 120 BPM is 24000 samples, its
    // triplet two thirds of that and its dotted form one and a half times. A 1/64 at 400 BPM is
    // 0.0625 beats of 0.15 s, or 450 samples. The synced rows pass a free delay of 0, which must
    // have no influence.
    const Row rows[] = {
        { "1/4 at 120 BPM",        true,  4,  0.0f,   0.0f, 120.0, 24000 },
        { "1/4T at 120 BPM",       true,  12, 0.0f,   0.0f, 120.0, 16000 },
        { "1/4D at 120 BPM",       true,  20, 0.0f,   5.0f, 120.0, 36000 },
        { "1/16 at 120 BPM",       true,  2,  0.0f,   0.0f, 120.0, 6000 },
        { "1/64 at the chain's ceiling of 400 BPM", true, 0, 0.0f, 0.0f, 400.0, 450 },
        { "free 250 ms",           false, 4,  250.0f, 10.0f, 120.0, 12000 },
    };

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::granularDelay);
        // 100 ms grains started every 10 ms keep about ten sounding at once, so the total weight
        // does not drop to zero between grains.
        harness.set ({ { "mix", 1.0f }, { "timing", row.sync ? 1.0f : 0.0f }, { "division", (float) row.division },
                       { "delay", row.delayMs }, { "waveSpacing", row.waveSpacingMs }, { "attack", 10.0f },
                       { "grainHold", 100.0f }, { "grainSpacing", 10.0f }, { "density", 1.0f },
                       { "pitch", 0.0f }, { "rate", 1.0f }, { "feedback", 0.0f } });
        harness.context.bpm = row.bpm;

        const int total = row.expected + 24000;
        const auto input = VondTest::makeNoise (total);
        auto output = input;
        harness.process (output);

        // Wave spacing adds to the right channel's delay only: 5 ms puts it 240 samples behind the
        // left.
        const int right = row.expected + (int) std::lround (row.waveSpacingMs * 48.0);
        // Grains that began before the line held the full delay would still read silence. Waiting
        // 6000 samples outlasts their 4800-sample length. The step of 7 keeps the check quick
        // while still reaching the whole span.
        for (int i = right + 6000; i < total; i += 7)
        {
            ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - row.expected), 1e-4f) << row.what << " at " << i;
            ASSERT_NEAR (output.getSample (1, i), input.getSample (1, i - right), 1e-4f) << row.what << " right at " << i;
        }
    }
}

TEST (GranularEffect, GrainsStartAtTheSpacingWithTrapezoidEnvelopes)
{
    // Constant input and grains that never overlap: the output is each grain's envelope.
    struct Row { float spacingMs; float density; float holdMs; float attackMs; int interval; int length; int ramp; };
    // The interval is spacing / density, so 40 ms at 0.5 becomes 80 ms or 3840 samples. The length
    // is the whole hold time with both ramps inside it. A 0.1 ms attack is 4.8 samples and is cut
    // to 4, not rounded. In the second row the interval equals the length, so grains meet without
    // overlapping.
    const Row rows[] = {
        { 100.0f, 1.0f, 50.0f, 10.0f, 4800, 2400, 480 },
        { 100.0f, 2.0f, 50.0f, 10.0f, 2400, 2400, 480 },   // density divides the spacing
        { 40.0f,  0.5f, 30.0f, 0.1f,  3840, 1440, 4 },
        { 20.0f,  1.0f, 5.0f,  0.1f,  960,  240,  4 },
    };

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::granularDelay);
        harness.set ({ { "mix", 1.0f }, { "delay", 10.0f }, { "waveSpacing", 0.0f }, { "grainSpacing", row.spacingMs },
                       { "density", row.density }, { "grainHold", row.holdMs }, { "attack", row.attackMs },
                       { "pitch", 0.0f }, { "rate", 1.0f }, { "feedback", 0.0f } });
        auto buffer = VondTest::makeSilence (row.interval * 6, 2);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, buffer.getNumSamples());
        harness.process (buffer);

        // The first interval is skipped because its grain starts on an empty line, 480 samples
        // before the input reaches it.
        for (int i = row.interval; i < buffer.getNumSamples(); ++i)
        {
            const int age = i % row.interval;
            // The envelope is the lower of the rising and falling ramps, capped at 1. In the first
            // row ages 240 and 2160 both give 0.5, and from 2400 on there is silence. This relies
            // on a lone grain keeping its envelope instead of being normalised up to full level.
            const float expected = age >= row.length ? 0.0f
                                 : std::max (0.0f, std::min ({ 1.0f, (float) (row.length - age) / (float) row.ramp, (float) age / (float) row.ramp }));
            ASSERT_NEAR (buffer.getSample (0, i), expected, 1e-5f) << row.spacingMs << " ms spacing, sample " << i;
        }
    }
}

TEST (GranularEffect, GrainSpeedTransposes)
{
    // One grain at a time, 500 ms behind (1/4 at 120 BPM), measured inside its flat part.
    struct Row { float pitch; float rate; double ratio; };
    // The speed is 2^(pitch / 12) x rate, so 12 semitones up and a rate of 2 must both double the
    // frequency.
    const Row rows[] = { { 12.0f, 1.0f, 2.0 }, { -12.0f, 1.0f, 0.5 }, { 0.0f, 2.0f, 2.0 }, { 7.0f, 1.0f, std::pow (2.0, 7.0 / 12.0) }, { 0.0f, 1.0f, 1.0 } };
    constexpr double f = 300.0;

    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::granularDelay);
        harness.set ({ { "mix", 1.0f }, { "timing", 1.0f }, { "division", 4.0f }, { "waveSpacing", 0.0f },
                       { "grainSpacing", 400.0f }, { "density", 1.0f }, { "grainHold", 200.0f }, { "attack", 0.1f },
                       { "pitch", row.pitch }, { "rate", row.rate }, { "feedback", 0.0f } });
        harness.context.bpm = 120.0;
        auto buffer = VondTest::makeSine (f, 48000.0, 48000);
        harness.process (buffer);

        // Grains start every 19200 samples and the delay is 24000, so the third is the first to
        // begin with enough audio recorded. The extra 100 samples skip its 4-sample ramp, and the
        // 8192-sample window ends before the grain does at 9600.
        const int start = 2 * 19200 + 100;   // the third grain
        EXPECT_NEAR (VondTest::amplitudeAt (buffer, 0, f * row.ratio, 48000.0, start, 8192), 0.5, 0.02) << "pitch " << row.pitch << ", rate " << row.rate;
        if (row.ratio != 1.0)
        {
            // The untransposed tone must be gone as well, which rules out dry signal leaking
            // through. At ratio 1 the two frequencies are the same, so the check is left out.
            EXPECT_LT (VondTest::amplitudeAt (buffer, 0, f, 48000.0, start, 8192), 0.02) << "pitch " << row.pitch << ", rate " << row.rate;
        }
    }
}

TEST (GranularEffect, FastGrainsHoldAtOneSampleBehindTheInput)
{
    // Speed 16 from a 10 ms delay reaches the write position within 32 samples; from then on
    // the grain keeps reading one sample behind rather than silence or the far end of the line.
    VondTest::EffectHarness harness (Type::granularDelay);
    // Pitch 24 gives speed 4 and the rate multiplies it by 4. Gaining 15 samples on the input per
    // sample, a grain uses up its 480-sample lead in 32.
    harness.set ({ { "mix", 1.0f }, { "delay", 10.0f }, { "waveSpacing", 0.0f }, { "grainSpacing", 500.0f },
                   { "density", 1.0f }, { "grainHold", 500.0f }, { "attack", 0.1f }, { "pitch", 24.0f },
                   { "rate", 4.0f }, { "feedback", 0.0f } });
    const auto input = VondTest::makeNoise (48000);
    auto output = input;
    harness.process (output);

    // Covers the second grain, which runs from 24000 to 48000. The margins of 100 leave out its
    // catch-up and both ramps.
    for (int i = 24000 + 100; i < 48000 - 100; ++i)
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR (output.getSample (c, i), input.getSample (c, i - 1), 1e-5f) << "sample " << i;
}

TEST (GranularEffect, FreezeLoopsWhatWasRecorded)
{
    VondTest::EffectHarness harness (Type::granularDelay);
    harness.set ({ { "mix", 1.0f }, { "delay", 100.0f }, { "grainSpacing", 20.0f }, { "grainHold", 60.0f },
                   { "feedback", 0.0f } });

    auto music = VondTest::makeSine (440.0, 48000.0, 24000);
    harness.process (music);

    harness.set ("freeze", 1.0f);
    // With silence going in, whatever is heard must come from the half second recorded before the
    // freeze.
    auto silence = VondTest::makeSilence (96000, 2);
    harness.process (silence);
    EXPECT_GT (VondTest::rms (silence, 0, 90000, 6000), 0.1) << "still looping two seconds later";
    EXPECT_GT (VondTest::amplitudeAt (silence, 0, 440.0, 48000.0, 90000, 6000), 0.1);

    harness.set ("freeze", 0.0f);
    auto after = VondTest::makeSilence (24000, 2);
    harness.process (after);
    // A view of the second half of the buffer, not a copy. The first 250 ms are left out because
    // grains may still be playing old audio: the 100 ms delay and 60 ms hold need time to run out.
    EXPECT_LT (VondTest::peak (juce::AudioBuffer<float> (after.getArrayOfWritePointers(), 2, 12000, 12000)), 1e-6f)
        << "recording resumed: silence in, silence out";
}

TEST (GranularEffect, FreezingANearlyEmptyLineLoopsNoMoreThanWasRecorded)
{
    struct Row { int recorded; bool heard; };
    // Both counts are shorter than the 480-sample delay, so the loop has to shrink to what exists.
    // Two samples are too few to loop and must give exact silence, while 100 must be audible.
    const Row rows[] = { { 2, false }, { 100, true } };
    for (const auto& row : rows)
    {
        VondTest::EffectHarness harness (Type::granularDelay);
        harness.set ({ { "mix", 1.0f }, { "delay", 10.0f }, { "grainSpacing", 2.0f }, { "grainHold", 20.0f },
                       { "attack", 0.1f }, { "feedback", 0.0f } });
        auto first = VondTest::makeNoise (row.recorded);
        harness.process (first);
        harness.set ("freeze", 1.0f);
        auto buffer = VondTest::makeSilence (4800, 2);
        harness.process (buffer);
        // Checked separately because an infinite level would still pass the loudness test below.
        EXPECT_TRUE (VondTest::allFinite (buffer));
        if (row.heard)
            EXPECT_GT (VondTest::rms (buffer, 0, 2400, 2400), 1e-3) << row.recorded << " samples recorded";
        else
            EXPECT_TRUE (VondTest::bitExactSilence (buffer)) << row.recorded << " samples recorded";
    }
}

TEST (GranularEffect, TheBlockSizeChangesNoSample)
{
    // Grains read either sample by sample or grain by grain when their reads stay behind the
    // audio the block writes; blocks of 1, 100 and 512 samples split the work differently and
    // must give the same output bit for bit: short delays that fast grains pull down to the
    // write position, long delays with feedback, and a freeze switched on half-way.
    struct Row { const char* what; float delayMs; float pitch; float rate; float feedback; bool freeze; };
    // The first row runs at speed 4 and closes its 96-sample lead within 32 samples. The second
    // runs at about 2.25, so a 960-sample grain gains some 1200 samples on a lead of 5760 and
    // stays well behind the write position.
    const Row rows[] = {
        { "short delay, fast grains", 2.0f, 12.0f, 2.0f, 0.5f, false },
        { "long delay, feedback", 120.0f, 7.0f, 1.5f, 0.9f, false },
        { "slow grains", 30.0f, -12.0f, 0.5f, 0.3f, false },
        { "frozen half-way", 40.0f, 5.0f, 1.2f, 0.6f, true },
    };

    // Half of this is 12288, which is 24 blocks of 512 but leaves a short block of 88 at size 100.
    // Either way the freeze falls on the same sample.
    constexpr int total = 24576;
    const auto input = VondTest::makeNoise (total);
    for (const auto& row : rows)
    {
        std::vector<juce::AudioBuffer<float>> outputs;
        for (const int block : { 1, 100, 512 })
        {
            VondTest::EffectHarness harness (Type::granularDelay, 48000.0, 512);
            harness.set ({ { "mix", 1.0f }, { "delay", row.delayMs }, { "attack", 3.0f }, { "grainHold", 20.0f },
                           { "grainSpacing", 1.0f }, { "density", 2.0f }, { "waveSpacing", 1.5f },
                           { "pitch", row.pitch }, { "rate", row.rate }, { "feedback", row.feedback } });
            auto output = input;
            // Both halves are views into output, so processing them fills it in place and the
            // harness keeps its state from one to the other.
            juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, total / 2);
            juce::AudioBuffer<float> second (output.getArrayOfWritePointers(), 2, total / 2, total / 2);
            harness.process (first, block);
            if (row.freeze)
                harness.set ("freeze", 1.0f);
            harness.process (second, block);
            outputs.push_back (output);
        }

        // The run with blocks of 1 is the reference for the other two.
        EXPECT_EQ (VondTest::firstDifference (outputs[1], outputs[0]), "") << row.what << ", blocks of 100";
        EXPECT_EQ (VondTest::firstDifference (outputs[2], outputs[0]), "") << row.what << ", blocks of 512";
    }
}

TEST (GranularEffect, DivisionBeats)
{
    // Results are in quarter-note beats. Plain divisions double from 0.0625 at index 0 to 1 at
    // index 4; triplets sit 8 places higher and dotted values 16. Index 23 is therefore index 7, 8
    // beats, times 1.5.
    EXPECT_DOUBLE_EQ (VondSlotDSP::GranularEffect::divisionBeats (4), 1.0);
    EXPECT_DOUBLE_EQ (VondSlotDSP::GranularEffect::divisionBeats (12), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ (VondSlotDSP::GranularEffect::divisionBeats (23), 12.0);   // 2 BARS D
    EXPECT_DOUBLE_EQ (VondSlotDSP::GranularEffect::divisionBeats (0), 0.0625);
}
} // namespace
