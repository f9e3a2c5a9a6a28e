/*
 * Drives the beat repeater with ramps, noise and silence and works out from beat arithmetic which
 * input sample each output sample must repeat. On a ramp the value itself tells where a sample
 * came from, so a loop's start, direction, speed and wrap can be read from the output. Capture and
 * playback flags show when a note or onset restarts the recording. Random decisions are checked
 * against a second generator with the same seed, which must make its draws in the same order as
 * the effect.
 */
#include "dsp/EffectChain.h"
#include "dsp/EffectRandom.h"
#include "dsp/effects/BeatRepeaterEffect.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

using VondEffects::Type;
using VondTest::EffectHarness;

namespace
{
// The harness must have been built with the beat repeater type, because the cast result is
// dereferenced at once. The reference is valid only as long as the harness keeps its effect.
VondSlotDSP::BeatRepeaterEffect& repeaterOf (EffectHarness& h)
{
    return *dynamic_cast<VondSlotDSP::BeatRepeaterEffect*> (h.effect.get());
}


// Neighbouring ramp samples differ by 1e-5; the wet/dry blend may round the last bits.
constexpr float sameSample = 1e-6f;

// A whole, untransposed, forward loop on SYNC 1/16 at 120 BPM (6000-sample beats).
void plainLoop (EffectHarness& h)
{
    // Probability 0 keeps notes and onsets from restarting the loop. The capture length, repeats,
    // is left for the caller to set.
    h.set ({ { "mix", 1.0f }, { "timing", 1.0f }, { "division", 2.0f }, { "pitch", 0.0f }, { "reverse", 0.0f },
             { "gate", 1.0f }, { "probability", 0.0f } });
    h.context.playing = true;
    h.context.bpm = 120.0;
}
} // namespace

TEST (BeatRepeaterEffect, StoppedTransportPassesAudioUntouched)
{
    EffectHarness h (Type::beatRepeater);
    plainLoop (h);
    // -3 gives the shortest capture used in these tests, 375 samples, so a repeater that ignored
    // the stopped transport would alter the output almost at once.
    h.set ({ { "repeats", -3.0f } });
    h.context.playing = false;

    auto buffer = VondTest::makeNoise (48000);
    const auto original = buffer;
    h.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i));
    EXPECT_FALSE (repeaterOf (h).isCapturing());
}

TEST (BeatRepeaterEffect, BeatLengthFollowsTempoDivisionAndFreeLength)
{
    struct Row { const char* name; float timing; float division; float length; double bpm; int samples; };
    // Length is beats x 60 / BPM x 48000: a 1/2 at 150 BPM is 2 x 0.4 s = 38400 samples. Tempos
    // under 20 BPM count as 20, so 1/64 gives 3 s / 16 = 9000 instead of 18000. Free rows use 48
    // samples per millisecond and ignore the division, as the 8 ms row shows.
    const Row rows[] = {
        { "1/16 at 120", 1, 2, 0, 120.0, 6000 },
        { "1/4 at 60", 1, 4, 0, 60.0, 48000 },
        { "1/2 at 150", 1, 5, 0, 150.0, 38400 },
        { "1/64 below 20 BPM", 1, 0, 0, 10.0, 9000 },
        { "tempo 0 means 120", 1, 2, 0, 0.0, 6000 },
        { "free 125 ms", 0, 2, 125.0f, 120.0, 6000 },
        { "free 8 ms", 0, 2, 8.0f, 120.0, 384 },
    };

    for (const auto& row : rows)
    {
        EffectHarness h (Type::beatRepeater);
        h.set ({ { "mix", 1.0f }, { "timing", row.timing }, { "division", row.division }, { "length", row.length } });
        h.context.playing = true;
        h.context.bpm = row.bpm;
        auto buffer = VondTest::makeSilence (256);
        h.process (buffer);
        EXPECT_EQ (repeaterOf (h).beatLength(), row.samples) << row.name;
    }
}

TEST (BeatRepeaterEffect, RecordsTheChosenBeatOfTheWindowAndLoopsIt)
{
    // CAPTURE BEATS 4, BEAT 2: samples 6000..11999 of a 24000-sample window, looped from the last
    // sample of the window on (the loop starts in the sample that completes the capture).
    EffectHarness h (Type::beatRepeater);
    plainLoop (h);
    h.set ({ { "repeats", 4.0f }, { "beat", 2.0f } });

    auto buffer = VondTest::makeRamp (48000);
    const auto input = buffer;
    h.process (buffer);

    // The stride ends at 23023, short of sample 23999, where the loop already replaces the input.
    // Up to there the audio must pass unchanged while it is being recorded.
    for (int i = 0; i < 24000; i += 1001)
        ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << i;
    for (int m = 0; m < 24000; m += 997)
    {
        // Beat 2 starts at 6000 and the modulo wraps every 6000 samples, so the 24000 samples
        // checked cover four passes of the loop.
        const int source = 6000 + m % 6000;
        ASSERT_NEAR (buffer.getSample (0, 23999 + m), input.getSample (0, source), sameSample) << m;
        ASSERT_NEAR (buffer.getSample (1, 23999 + m), input.getSample (1, source), sameSample) << m;
    }
    EXPECT_EQ (repeaterOf (h).loopLength(), 6000);
}

TEST (BeatRepeaterEffect, SubBeatCaptureLoopsAtOnce)
{
    struct Row { float repeats; int loop; };
    // Values from 0 down halve the beat again and again: 6000 / 2 = 3000 for 0, then 1500, 750 and
    // 375 for -3.
    for (const Row row : { Row { -3.0f, 375 }, Row { -2.0f, 750 }, Row { -1.0f, 1500 }, Row { 0.0f, 3000 } })
    {
        EffectHarness h (Type::beatRepeater);
        plainLoop (h);
        h.set ({ { "repeats", row.repeats } });
        auto buffer = VondTest::makeRamp (12000);
        const auto input = buffer;
        h.process (buffer);
        EXPECT_EQ (repeaterOf (h).loopLength(), row.loop) << row.repeats;
        // The loop replaces the output from the sample that completes the capture, so output index
        // loop - 1 holds source sample 0. For a loop of 375, index 374 reads 0 and index 705 reads
        // 331.
        for (int i = row.loop - 1; i < 12000; i += 331)
            ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, (i - row.loop + 1) % row.loop), sameSample) << row.repeats << " at " << i;
    }
}

TEST (BeatRepeaterEffect, ReverseGateAndPitchShapeTheLoop)
{
    struct Row { const char* name; float reverse; float gate; float pitch; };
    const Row rows[] = {
        { "reversed", 1.0f, 1.0f, 0.0f },
        { "gated to half", 0.0f, 0.5f, 0.0f },
        { "an octave up", 0.0f, 1.0f, 12.0f },
    };

    for (const auto& row : rows)
    {
        EffectHarness h (Type::beatRepeater);
        plainLoop (h);
        h.set ({ { "repeats", 1.0f }, { "reverse", row.reverse }, { "gate", row.gate }, { "pitch", row.pitch } });
        auto buffer = VondTest::makeRamp (18000);
        const auto input = buffer;
        h.process (buffer);

        for (int m = 0; m < 6000; m += 173)
        {
            // Reverse starts at the last captured sample, 5999. An octave up steps two source
            // samples at a time and so wraps after 3000 outputs. The gate mutes what lies beyond
            // its share of the loop: at 0.5, m = 2941 still sounds and m = 3114 is silent.
            float expected;
            if (row.reverse > 0.5f)
                expected = input.getSample (0, 5999 - m);
            else if (row.pitch > 0.0f)
                expected = input.getSample (0, (2 * m) % 6000);
            else
                expected = (double) m / 6000.0 > row.gate ? 0.0f : input.getSample (0, m);
            ASSERT_NEAR (buffer.getSample (0, 5999 + m), expected, sameSample) << row.name << " at " << m;
        }
    }
}

TEST (BeatRepeaterEffect, NoteOnRetriggersWithItsProbability)
{
    struct Row { float probability; bool retriggers; };
    for (const Row row : { Row { 1.0f, true }, Row { 0.0f, false } })
    {
        EffectHarness h (Type::beatRepeater);
        plainLoop (h);
        h.set ({ { "repeats", 1.0f }, { "probability", row.probability } });
        // 7000 samples complete the 6000-sample capture and leave the loop playing. The two
        // asserts confirm this, so a capture seen later can come only from the note.
        auto buffer = VondTest::makeRamp (7000);
        h.process (buffer);
        ASSERT_TRUE (repeaterOf (h).isPlayingBack());
        ASSERT_FALSE (repeaterOf (h).isCapturing());

        h.context.noteOn = true;
        auto block = VondTest::makeSilence (256);
        h.processBlock (block);
        EXPECT_EQ (repeaterOf (h).isCapturing(), row.retriggers) << row.probability;
    }
}

TEST (BeatRepeaterEffect, OnsetsRetriggerByDrawsFromTheFixedSeed)
{
    EffectHarness h (Type::beatRepeater);
    plainLoop (h);
    h.set ({ { "repeats", 1.0f }, { "probability", 0.5f } });

    // Only the order of the draws keeps the two generators in step: one for each new loop's
    // reverse decision and one for each onset. A draw added or dropped in the effect shifts every
    // later comparison.
    VondSlotDSP::EffectRandom reference (VondSlotDSP::fourCharSeed ("BRPT"));
    auto first = VondTest::makeSilence (7000);
    h.process (first);
    reference.nextUnit();   // the first loop's reverse decision

    int retriggers = 0;
    for (int onset = 0; onset < 24; ++onset)
    {
        h.context.onset = true;
        auto block = VondTest::makeSilence (256);
        h.processBlock (block);
        const bool expected = 0.5f > reference.nextUnit();
        ASSERT_EQ (repeaterOf (h).isCapturing(), expected) << "onset " << onset;
        if (expected)
        {
            ++retriggers;
            // The 256 samples already processed plus these 6000 exceed one beat, so the new
            // capture finishes and its reverse draw is made before the next onset.
            auto rest = VondTest::makeSilence (6000);
            h.process (rest);
            reference.nextUnit();   // the new loop's reverse decision
        }
    }
    // With probability 0.5, about 12 of the 24 onsets should retrigger. The wide bounds only rule
    // out a sequence stuck near one answer, which would make the comparison above say little.
    EXPECT_GT (retriggers, 3);
    EXPECT_LT (retriggers, 21);
}

TEST (BeatRepeaterEffect, StandaloneChainWithTheTransportStoppedIsDry)
{
    VondTest::ChainRig rig;
    auto& processor = rig.processor;
    auto& engine = rig.engine;
    auto& chain = rig.chain;
    constexpr int slot = 5;
    chain.setSlotType (slot, Type::beatRepeater);
    chain.prepare (48000.0, 256);
    VondTest::setSlotValues (processor, slot, Type::beatRepeater, { { "mix", 1.0f }, { "repeats", -3.0f } });

    for (int b = 0; b < 100; ++b)
    {
        auto block = VondTest::makeNoise (256, 2, 0.5f, b);
        const auto input = block;
        // The two modulo arguments raise their flags on every 7th and every 5th block, together on
        // blocks 0, 35 and 70. Neither may start a loop while the transport is stopped, so each
        // block must come back sample for sample.
        chain.processSlot (slot, block, processor.tree, engine, 120.0, b % 7 == 0, b % 5 == 0, false, false, std::nullopt);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (block.getSample (c, i), input.getSample (c, i)) << "block " << b;
    }
}
