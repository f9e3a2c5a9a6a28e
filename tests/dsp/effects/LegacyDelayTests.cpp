#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
using VondEffects::Type;
using VondTest::EffectHarness;
using Values = std::vector<std::pair<std::string, float>>;

constexpr double sampleRate = 48000.0;

// A delay at full mix whose start-up mute and wet ramp are over: 0.5 s of silence, or more
// for long delays.
std::unique_ptr<EffectHarness> warmDelay (const Values& values, int warmSamples = 24000)
{
    auto h = std::make_unique<EffectHarness> (Type::afterimageDelay, sampleRate, 256);
    h->set ({ { "mix", 1.0f }, { "feedback", 0.0f }, { "pingPong", 0.0f }, { "tone", 20000.0f } });
    h->set (values);
    auto silence = VondTest::makeSilence (warmSamples);
    h->process (silence);
    return h;
}

int firstAbove (const juce::AudioBuffer<float>& buffer, int channel, int from, float level = 1.0e-6f)
{
    for (int i = from; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > level)
            return i;
    return -1;
}

double sumOver (const juce::AudioBuffer<float>& buffer, int channel, int from, int length)
{
    double sum = 0.0;
    for (int i = from; i < from + length && i < buffer.getNumSamples(); ++i)
        sum += buffer.getSample (channel, i);
    return sum;
}
} // namespace

TEST (LegacyDelay, FirstEchoArrivesAfterTheDelayTimeAt120Bpm)
{
    // Delays in samples at 48 kHz; the stereo offset moves the left line by -45 % and the right
    // by +45 % of the offset.
    struct Row { const char* name; Values values; int left; int right; };
    const Row rows[] = {
        { "1/32", { { "timing", 1.0f }, { "division", 0.0f } }, 3000, 3000 },
        { "1/16T", { { "timing", 1.0f }, { "division", 1.0f } }, 4000, 4000 },
        { "1/8", { { "timing", 1.0f }, { "division", 5.0f } }, 12000, 12000 },
        { "1/8.", { { "timing", 1.0f }, { "division", 7.0f } }, 18000, 18000 },
        { "1/4", { { "timing", 1.0f }, { "division", 8.0f } }, 24000, 24000 },
        { "free 100 ms", { { "timing", 0.0f }, { "time", 100.0f } }, 4800, 4800 },
        { "free 1 ms", { { "timing", 0.0f }, { "time", 1.0f } }, 48, 48 },
        { "offset 0.5", { { "timing", 0.0f }, { "time", 100.0f }, { "stereoOffset", 0.5f } }, 3720, 5880 },
        { "offset -0.2", { { "timing", 0.0f }, { "time", 100.0f }, { "stereoOffset", -0.2f } }, 5232, 4368 },
    };
    for (const auto& row : rows)
    {
        auto h = warmDelay (row.values);
        auto buffer = VondTest::makeImpulse (32768, 2, 0, 0.1f);
        h->process (buffer);

        EXPECT_EQ (firstAbove (buffer, 0, 1, 1.0e-3f), row.left) << row.name;
        EXPECT_EQ (firstAbove (buffer, 1, 1, 1.0e-3f), row.right) << row.name;
        // The tone filter spreads the echo but keeps its sum: tanh (0.1) at a sin (pi/2) wet gain.
        EXPECT_NEAR (sumOver (buffer, 0, row.left, 400), std::tanh (0.1), 1.0e-3) << row.name;
    }
}

TEST (LegacyDelay, FeedbackScalesEachRepeat)
{
    for (const float feedback : { 0.3f, 0.6f, 0.9f })
    {
        auto h = warmDelay ({ { "timing", 0.0f }, { "time", 50.0f }, { "feedback", feedback } });
        auto buffer = VondTest::makeImpulse (12000, 2, 0, 0.05f);
        h->process (buffer);

        const double first = sumOver (buffer, 0, 2400, 400);
        EXPECT_NEAR (first, std::tanh (0.05), 1.0e-3) << feedback;
        // Without repeat pitch 92 % of the repeat passes the (transparent) shifter and 8 % goes
        // round it, so the loop gain is the feedback itself.
        EXPECT_NEAR (sumOver (buffer, 0, 4800, 400) / first, feedback, 0.01) << feedback;
        EXPECT_NEAR (sumOver (buffer, 0, 7200, 400) / first, feedback * feedback, 0.01) << feedback;
    }
}

TEST (LegacyDelay, PingPongCrossesTheRepeats)
{
    auto h = warmDelay ({ { "timing", 0.0f }, { "time", 50.0f }, { "feedback", 0.5f }, { "pingPong", 1.0f } });
    auto buffer = VondTest::makeImpulse (12000, 2, 0, 0.1f);
    h->process (buffer);

    // Both inputs enter the left line; its echo feeds the right line, and so on.
    EXPECT_NEAR (sumOver (buffer, 0, 2400, 400), std::tanh (0.1), 1.0e-3);
    EXPECT_LT (std::abs (sumOver (buffer, 1, 2400, 400)), 1.0e-6);
    EXPECT_LT (std::abs (sumOver (buffer, 0, 4800, 400)), 1.0e-6);
    EXPECT_NEAR (sumOver (buffer, 1, 4800, 400), 0.5 * std::tanh (0.1), 2.0e-3);
    EXPECT_NEAR (sumOver (buffer, 0, 7200, 400), 0.25 * std::tanh (0.1), 2.0e-3);
    EXPECT_LT (std::abs (sumOver (buffer, 1, 7200, 400)), 1.0e-6);

    // A mono buffer feeds channel 0 into the left line only and hears it there.
    auto mono = warmDelay ({ { "timing", 0.0f }, { "time", 50.0f }, { "pingPong", 1.0f } });
    auto one = VondTest::makeImpulse (6000, 1, 0, 0.1f);
    mono->process (one);
    EXPECT_NEAR (sumOver (one, 0, 2400, 400), std::tanh (0.1), 1.0e-3);
}

TEST (LegacyDelay, StartUpMuteHoldsTheWetPathForOneDelayTime)
{
    // Mix 1, 250 ms: for 12000 samples after the reset the output is exactly the dry input.
    EffectHarness h (Type::afterimageDelay, sampleRate, 256);
    h.set ({ { "mix", 1.0f }, { "timing", 0.0f }, { "time", 250.0f } });
    const auto input = VondTest::makeNoise (36000, 2, 0.5f);
    auto output = input;
    h.process (output);
    for (int i = 0; i < 12000; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i)) << i;

    // 50 ms of fade-in (plus the 12 ms wet ramp) later only the echo is left: the output
    // follows the input of 12000 samples before, not the present one.
    auto correlation = [&] (int lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 20000; i < 36000; ++i)
        {
            const double x = input.getSample (0, i - lag), y = output.getSample (0, i);
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        return xy / std::sqrt (xx * yy);
    };
    EXPECT_LT (std::abs (correlation (0)), 0.05);
    EXPECT_GT (correlation (12000), 0.5);   // the echo passes the 8.5 kHz tone filter

    // At mix 0.0001 or below the mute is cancelled at once.
    EffectHarness quiet (Type::afterimageDelay, sampleRate, 256);
    quiet.set ({ { "mix", 0.0f }, { "timing", 0.0f }, { "time", 250.0f } });
    auto block = VondTest::makeNoise (256);
    quiet.process (block);
    quiet.set ("mix", 1.0f);
    auto next = VondTest::makeNoise (2048, 2, 0.5f, 5);
    const auto before = next;
    quiet.process (next);
    EXPECT_NE (next.getSample (0, 1000), before.getSample (0, 1000)) << "the wet ramp starts at once";
}

TEST (LegacyDelay, SyncUsesTheGuardedTempo)
{
    // 1/32 is an eighth of a beat: 120 BPM when the tempo is missing, a 3 s beat below 20 BPM
    // and at most 400 BPM.
    struct Row { double bpm; int samples; };
    for (const Row row : { Row { 120.0, 3000 }, Row { 0.0, 3000 }, Row { -5.0, 3000 }, Row { std::nan (""), 3000 },
                           Row { 10.0, 18000 }, Row { 1000.0, 900 }, Row { 60.0, 6000 } })
    {
        EffectHarness h (Type::afterimageDelay, sampleRate, 256);
        h.context.bpm = row.bpm;
        h.set ({ { "mix", 1.0f }, { "feedback", 0.0f }, { "pingPong", 0.0f }, { "timing", 1.0f }, { "division", 0.0f } });
        auto silence = VondTest::makeSilence (48000);
        h.process (silence);
        auto buffer = VondTest::makeImpulse (24000, 2, 0, 0.1f);
        h.process (buffer);
        EXPECT_EQ (firstAbove (buffer, 0, 1, 1.0e-3f), row.samples) << "bpm " << row.bpm;
    }
}

TEST (LegacyDelay, FreezeLoopsThePresentContentsAndTakesNoInput)
{
    auto h = warmDelay ({ { "timing", 0.0f }, { "time", 100.0f }, { "feedback", 0.3f } });
    auto noise = VondTest::makeNoise (14400, 2, 0.5f);
    h->process (noise);

    h->set ("freeze", 1.0f);
    auto buffer = VondTest::makeSine (1234.5, sampleRate, 96000, 2, 0.8f);
    h->process (buffer);

    // The loop repeats every 4800 samples, at an undiminished level, whatever comes in.
    float worst = 0.0f;
    for (int i = 9600; i < 96000 - 4800; ++i)
        worst = std::max (worst, std::abs (buffer.getSample (0, i + 4800) - buffer.getSample (0, i)));
    EXPECT_LT (worst, 1.0e-4f);
    EXPECT_GT (VondTest::rms (buffer, 0, 9600, 4800), 0.1);
    EXPECT_NEAR (VondTest::rms (buffer, 0, 91200, 4800), VondTest::rms (buffer, 0, 9600, 4800), 1.0e-4);
}

TEST (LegacyDelay, GateSoundsForItsRepeatsOrTimeAfterATrigger)
{
    // 100 ms echoes (4800 samples). REPEATS 2: open for min (1920, 576) + 2 x 4800 = 10176
    // samples, then a 72-sample HARD release; TIME 150 ms: 7200 samples.
    struct Row { const char* name; float mode; float repeats; float timeMs; bool trigger; bool echoes[3]; };
    const Row rows[] = {
        { "repeats 2", 1.0f, 2.0f, 750.0f, true, { true, true, false } },
        { "repeats 1", 1.0f, 1.0f, 750.0f, true, { true, false, false } },
        { "time 150 ms", 2.0f, 4.0f, 150.0f, true, { true, false, false } },
        { "time 250 ms", 2.0f, 4.0f, 250.0f, true, { true, true, false } },
        { "no trigger", 1.0f, 4.0f, 750.0f, false, { false, false, false } },
    };
    for (const auto& row : rows)
    {
        auto h = warmDelay ({ { "timing", 0.0f }, { "time", 100.0f }, { "feedback", 0.9f }, { "gateEnabled", 1.0f },
                              { "gateMode", row.mode }, { "gateRepeats", row.repeats }, { "gateTime", row.timeMs },
                              { "gateCutoff", 0.0f } });
        auto buffer = VondTest::makeImpulse (19200, 2, 0, 0.1f);
        h->context.noteOn = row.trigger;
        juce::AudioBuffer<float> first (buffer.getArrayOfWritePointers(), 2, 0, 256);
        h->processBlock (first);
        // A trigger after the impulse opens the gate, but the impulse was never taken in.
        h->context.noteOn = ! row.trigger;
        juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), 2, 256, 19200 - 256);
        h->process (rest);

        for (int k = 0; k < 3; ++k)
        {
            float level = 0.0f;
            for (int i = (k + 1) * 4800; i < (k + 1) * 4800 + 400; ++i)
                level = std::max (level, std::abs (buffer.getSample (0, i)));
            if (row.echoes[k])
                EXPECT_GT (level, 0.01f) << row.name << " echo " << k + 1;
            else
                EXPECT_LT (level, 1.0e-6f) << row.name << " echo " << k + 1;
        }
    }
}

TEST (LegacyDelay, StaysFiniteAndBoundedAndRecoversFromNonFiniteInput)
{
    for (const float bbd : { 0.0f, 1.0f })
    {
        auto h = warmDelay ({ { "timing", 0.0f }, { "time", 40.0f }, { "feedback", 0.97f }, { "bbd", bbd },
                              { "bbdAge", 1.0f }, { "pitch", 7.0f }, { "pingPong", 1.0f } });
        auto first = VondTest::makeNoise (4800, 2, 0.9f);
        first.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
        first.setSample (1, 200, std::numeric_limits<float>::infinity());
        h->process (first);

        auto later = VondTest::makeNoise (96000, 2, 0.5f, 3);
        h->process (later);
        EXPECT_TRUE (VondTest::allFinite (later)) << "bbd " << bbd;
        EXPECT_LE (VondTest::peak (later), 2.0f) << "bbd " << bbd;   // tanh-limited lines
        EXPECT_GT (VondTest::rms (later, 1, 48000, 48000), 0.05) << "bbd " << bbd;
    }
}

TEST (LegacyDelay, TimeChangesBelowHalfASampleStartNoCrossfade)
{
    // 100 ms is 4800 samples; 100.01 ms moves it by 0.48 samples, 101 ms by 48.
    struct Row { float newTime; bool moves; int echo; };
    for (const Row row : { Row { 100.01f, false, 4800 }, Row { 101.0f, true, 4848 }, Row { 99.0f, true, 4752 } })
    {
        const Values values = { { "timing", 0.0f }, { "time", 100.0f }, { "feedback", 0.5f } };
        auto steady = warmDelay (values);
        auto changed = warmDelay (values);
        auto a = VondTest::makeNoise (9600, 2, 0.3f);
        auto b = a;
        steady->process (a);
        changed->process (b);

        changed->set ("time", row.newTime);
        auto x = VondTest::makeNoise (9600, 2, 0.3f, 8);
        auto y = x;
        steady->process (x);
        changed->process (y);
        bool same = true;
        for (int i = 0; i < 9600 && same; ++i)
            same = x.getSample (0, i) == y.getSample (0, i);
        EXPECT_EQ (same, ! row.moves) << "time " << row.newTime;

        // After the 35 ms crossfade and the old repeats, an impulse echoes at the new time.
        auto quiet = VondTest::makeSilence (96000);
        changed->process (quiet);
        auto impulse = VondTest::makeImpulse (9600, 2, 0, 0.1f);
        changed->process (impulse);
        EXPECT_EQ (firstAbove (impulse, 0, 1, 1.0e-3f), row.echo) << "time " << row.newTime;
    }
}
