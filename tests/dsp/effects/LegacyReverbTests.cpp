#include "dsp/engines/GatedReverb.h"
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
constexpr int shortestLeftComb = 1214;    // 1116 x 48000 / 44100
constexpr int shortestRightComb = 1239;   // 1139 x 48000 / 44100

std::unique_ptr<EffectHarness> reverb (const Values& values, int blockSize = 256)
{
    auto h = std::make_unique<EffectHarness> (Type::nullspaceReverb, sampleRate, blockSize);
    h->set ({ { "mix", 1.0f } });
    h->set (values);
    return h;
}

int firstNonZero (const juce::AudioBuffer<float>& buffer, int channel)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (buffer.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

// Decay slope in dB per second of the tail, from a straight-line fit to 50 ms RMS frames.
double decaySlope (const juce::AudioBuffer<float>& buffer, int from, int to)
{
    const int frame = 2400;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (int start = from; start + frame <= to; start += frame, ++n)
    {
        const double x = (start + frame / 2) / sampleRate;
        const double l = VondTest::rms (buffer, 0, start, frame), r = VondTest::rms (buffer, 1, start, frame);
        const double y = 10.0 * std::log10 (l * l + r * r);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}
} // namespace

TEST (LegacyReverb, FirstArrivalIsThePreDelayPlusTheShortestComb)
{
    // The pre-delay is at least one sample; the all-passes pass their input through at once.
    // The tank carries no dry signal, not even in the first milliseconds after prepare.
    struct Row { float preDelayMs; int preSamples; float algorithm; };
    for (const Row row : { Row { 0.0f, 1, 3.0f }, Row { 10.0f, 480, 3.0f }, Row { 100.0f, 4800, 3.0f },
                           Row { 250.0f, 12000, 3.0f }, Row { 10.0f, 480, 0.0f } })
    {
        auto h = reverb ({ { "preDelay", row.preDelayMs }, { "algorithm", row.algorithm } });
        auto buffer = VondTest::makeImpulse (20000, 2, 0, 0.5f);
        h->process (buffer);

        EXPECT_EQ (firstNonZero (buffer, 0), row.preSamples + shortestLeftComb) << "pre-delay " << row.preDelayMs;
        // Full width keeps the channels apart; ROOM's narrower width mixes the left combs in.
        const int right = row.algorithm == 3.0f ? shortestRightComb : shortestLeftComb;
        EXPECT_EQ (firstNonZero (buffer, 1), row.preSamples + right) << "pre-delay " << row.preDelayMs;
    }
}

TEST (LegacyReverb, TailDecaysAtTheCombLoopGain)
{
    // Without damping each comb loses 20 log10 (feedback) dB per trip round its length, so the
    // tail's slope lies between the rates of the longest and the shortest comb.
    struct Row { float algorithm; float size; float decay; };
    // Algorithms whose damping bias is 0 or below, so that damping 0 leaves the loop flat.
    for (const Row row : { Row { 3.0f, 0.55f, 4.5f }, Row { 2.0f, 0.3f, 1.0f }, Row { 6.0f, 0.6f, 12.0f } })
    {
        auto h = reverb ({ { "algorithm", row.algorithm }, { "size", row.size }, { "decay", row.decay },
                           { "damping", 0.0f }, { "lowCut", 20.0f }, { "highCut", 20000.0f }, { "preDelay", 0.0f } });
        auto buffer = VondTest::makeImpulse (96000, 2, 0, 0.5f);
        h->process (buffer);

        GatedReverb::Parameters p;
        p.algorithm = (int) row.algorithm;
        p.size = row.size;
        p.decaySeconds = row.decay;
        const double feedback = GatedReverb::roomSizeFor (p) * 0.28 + 0.7;
        const double perTrip = 20.0 * std::log10 (feedback);
        const double slowest = perTrip * sampleRate / 1785.0, fastest = perTrip * sampleRate / 1214.0;

        const double slope = decaySlope (buffer, 9600, 72000);
        EXPECT_LT (slope, slowest * 0.9) << "algorithm " << row.algorithm;
        EXPECT_GT (slope, fastest * 1.1) << "algorithm " << row.algorithm;
    }
}

TEST (LegacyReverb, GateHoldsThenReleasesAlongItsCurve)
{
    // FREE 100 ms, no extra hold, 100 ms release: 4800 samples at 1, then 4800 samples of linear
    // fall, shaped by the exponent 2^(2 x curve). The gated output divided by the same reverb
    // ungated is the shaped gate value.
    struct Row { float curve; double exponent; };
    for (const Row row : { Row { 0.0f, 1.0 }, Row { 1.0f, 4.0 }, Row { -1.0f, 0.25 }, Row { 0.5f, 2.0 } })
    {
        const Values common = { { "gateTiming", 0.0f }, { "gateLength", 100.0f }, { "gateHold", 0.0f },
                                { "gateRelease", 100.0f }, { "gateThreshold", 0.0f }, { "gateCurve", row.curve } };
        auto gated = reverb (common);
        gated->set ("gateEnabled", 1.0f);
        auto open = reverb (common);

        auto x = VondTest::makeNoise (24000, 2, 0.5f);
        auto y = x;
        gated->process (x);
        open->process (y);
        EXPECT_EQ (VondTest::peak (x), 0.0f) << "an enabled gate is silent before its first event";

        gated->context.noteOn = true;
        auto a = VondTest::makeNoise (12288, 2, 0.5f, 77);
        auto b = a;
        gated->process (a);
        open->process (b);

        auto gateAt = [&] (int j)
        {
            // The strongest of a few neighbours, so that the ratio is not taken at a zero crossing.
            int best = j;
            for (int i = j - 3; i <= j + 3; ++i)
                if (std::abs (b.getSample (0, i)) > std::abs (b.getSample (0, best)))
                    best = i;
            return a.getSample (0, best) / b.getSample (0, best);
        };
        const auto shaped = [&] (double c) { return std::pow (c, row.exponent); };
        EXPECT_NEAR (gateAt (1000), 1.0, 1.0e-5) << "curve " << row.curve;
        EXPECT_NEAR (gateAt (4700), 1.0, 1.0e-5) << "curve " << row.curve;
        EXPECT_NEAR (gateAt (4800 + 1200), shaped (1.0 - 1201.0 / 4800.0), 2.0e-3) << "curve " << row.curve;
        EXPECT_NEAR (gateAt (4800 + 2400), shaped (1.0 - 2401.0 / 4800.0), 2.0e-3) << "curve " << row.curve;
        for (int i = 9700; i < 12288; ++i)
            ASSERT_EQ (a.getSample (0, i), 0.0f) << "curve " << row.curve << " closed at " << i;
    }
}

TEST (LegacyReverb, RetriggerModesTreatASecondEventDifferently)
{
    // Events at 0 and 2560 samples (block 10), 4800-sample hold: FIRST HIT ignores the second
    // and releases at 4800; EVERY HIT and EXTEND hold until 2560 + 4800.
    struct Row { float mode; bool releasedAt6000; };
    for (const Row row : { Row { 0.0f, false }, Row { 1.0f, false }, Row { 2.0f, true } })
    {
        const Values common = { { "gateTiming", 0.0f }, { "gateLength", 100.0f }, { "gateHold", 0.0f }, { "gateRelease", 100.0f },
                                { "gateThreshold", 0.0f }, { "gateRetrigger", row.mode } };
        auto gated = reverb (common);
        gated->set ("gateEnabled", 1.0f);
        auto open = reverb (common);

        auto a = VondTest::makeNoise (8192, 2, 0.5f);
        auto b = a;
        for (int block = 0; block < 32; ++block)
        {
            juce::AudioBuffer<float> va (a.getArrayOfWritePointers(), 2, block * 256, 256);
            juce::AudioBuffer<float> vb (b.getArrayOfWritePointers(), 2, block * 256, 256);
            gated->context.noteOn = block == 0 || block == 10;
            gated->processBlock (va);
            open->processBlock (vb);
        }
        double gatedEnergy = 0.0, openEnergy = 0.0;
        for (int i = 6000; i < 6400; ++i)
        {
            gatedEnergy += a.getSample (0, i) * a.getSample (0, i);
            openEnergy += b.getSample (0, i) * b.getSample (0, i);
        }
        const double gain = std::sqrt (gatedEnergy / openEnergy);
        if (row.releasedAt6000)
            EXPECT_LT (gain, 0.8) << "mode " << row.mode;
        else
            EXPECT_NEAR (gain, 1.0, 1.0e-5) << "mode " << row.mode;
    }
}

TEST (LegacyReverb, FreezeShutsTheInputOutAndHoldsTheTail)
{
    const Values values = { { "damping", 0.5f }, { "preDelay", 0.0f } };
    auto a = reverb (values);
    auto b = reverb (values);
    auto x = VondTest::makeNoise (24000, 2, 0.5f);
    auto y = x;
    a->process (x);
    b->process (y);

    a->set ("freeze", 1.0f);
    b->set ("freeze", 1.0f);
    auto loud = VondTest::makeNoise (144000, 2, 0.9f, 11);
    auto quiet = VondTest::makeSilence (144000);
    a->process (loud);
    b->process (quiet);

    for (int i = 0; i < 144000; ++i)
        ASSERT_EQ (loud.getSample (0, i), quiet.getSample (0, i)) << "input entered the frozen tank at " << i;
    const double early = VondTest::rms (loud, 0, 24000, 24000), late = VondTest::rms (loud, 0, 120000, 24000);
    EXPECT_GT (early, 0.01);
    EXPECT_NEAR (late / early, 1.0, 0.1);
}

TEST (LegacyReverb, LongBlocksAreChunkedWithTheTriggerInTheFirstChunk)
{
    // 20000 samples against 8192-sample buffers: 8192 + 8192 + 3616.
    const Values values = { { "gateEnabled", 1.0f }, { "gateTiming", 0.0f }, { "gateLength", 50.0f },
                            { "gateThreshold", 0.0f }, { "gateRelease", 30.0f } };
    auto whole = reverb (values, 256);
    auto chunked = reverb (values, 256);
    auto x = VondTest::makeNoise (20000, 2, 0.5f);
    auto y = x;

    whole->context.noteOn = true;
    whole->processBlock (x);
    chunked->context.noteOn = true;
    for (const auto [start, length] : { std::pair { 0, 8192 }, std::pair { 8192, 8192 }, std::pair { 16384, 3616 } })
    {
        juce::AudioBuffer<float> view (y.getArrayOfWritePointers(), 2, start, length);
        chunked->processBlock (view);   // the harness clears the trigger after the first
    }
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 20000; ++i)
            ASSERT_EQ (x.getSample (c, i), y.getSample (c, i)) << "channel " << c << " sample " << i;
    EXPECT_GT (VondTest::rms (x, 0, 2000, 2000), 0.001);
}

TEST (LegacyReverb, NonFiniteInputDoesNotLatchTheTank)
{
    auto h = reverb ({ { "gravity", 7.0f }, { "gravityFeedback", 0.6f }, { "motionDepth", 0.5f } });
    auto first = VondTest::makeNoise (4800, 2, 0.5f);
    first.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    first.setSample (1, 200, -std::numeric_limits<float>::infinity());
    h->process (first);

    auto later = VondTest::makeNoise (48000, 2, 0.5f, 5);
    h->process (later);
    EXPECT_TRUE (VondTest::allFinite (later));
    EXPECT_GT (VondTest::rms (later, 0, 24000, 24000), 0.01);
}
