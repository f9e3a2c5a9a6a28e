/*
 * Checks the numbers behind two reverbs rather than their sound: filter lengths, feedback and
 * input gain of VondReverbCore, and the room size and gate timing that GatedReverb derives from
 * its parameters. The core's lengths follow from setSampleRate and its gains from setParameters,
 * while the GatedReverb functions are static and need no instance.
 */
#include "dsp/engines/GatedReverb.h"
#include "dsp/engines/VondReverbCore.h"

#include <gtest/gtest.h>

TEST (VondReverbCore, ScalesTheClassicSizesToTheSampleRate)
{
    VondReverbCore core;
    core.setSampleRate (48000.0);

    const int leftCombs[] = { 1214, 1293, 1389, 1475, 1547, 1622, 1694, 1760 };
    // At 48 kHz each right filter is 25 samples longer than its left partner, all-passes included,
    // so the two channels do not ring alike.
    const int rightCombs[] = { 1239, 1318, 1414, 1500, 1572, 1647, 1719, 1785 };
    const int leftAllPasses[] = { 605, 480, 371, 244 };
    const int rightAllPasses[] = { 630, 505, 396, 269 };
    for (int i = 0; i < VondReverbCore::numCombs; ++i)
    {
        EXPECT_EQ (core.combSize (0, i), leftCombs[i]) << "left comb " << i;
        EXPECT_EQ (core.combSize (1, i), rightCombs[i]) << "right comb " << i;
    }
    for (int i = 0; i < VondReverbCore::numAllPasses; ++i)
    {
        EXPECT_EQ (core.allPassSize (0, i), leftAllPasses[i]) << "left all-pass " << i;
        EXPECT_EQ (core.allPassSize (1, i), rightAllPasses[i]) << "right all-pass " << i;
    }

    // A rate too low for the shortest all-pass still gives every filter one sample.
    core.setSampleRate (100.0);
    EXPECT_EQ (core.allPassSize (0, 3), 1);
    // 1214 samples at 48 kHz scale to about 2.5 at 100 Hz, and the size is rounded down. The
    // shortest all-pass comes to about 0.5 and is raised from 0 to 1.
    EXPECT_EQ (core.combSize (0, 0), 2);
    const auto out = core.processSample (0.5f, 0.5f);
    EXPECT_TRUE (std::isfinite (out.left) && std::isfinite (out.right));
}

TEST (VondReverbCore, FeedbackAndGainFollowRoomSizeAndFreeze)
{
    // Feedback is room size x 0.28 + 0.7, so it stays below 1 and the tail dies away. Freeze sets
    // it to exactly 1 and the input gain to 0: the tail circulates without loss and nothing new
    // enters.
    struct Row { float roomSize; float freeze; float feedback; float gain; };
    for (const Row row : { Row { 0.0f, 0.0f, 0.7f, 0.015f }, Row { 1.0f, 0.0f, 0.98f, 0.015f },
                           Row { 0.606f, 0.0f, 0.606f * 0.28f + 0.7f, 0.015f }, Row { 0.3f, 1.0f, 1.0f, 0.0f } })
    {
        VondReverbCore core;
        VondReverbCore::Parameters p;
        p.roomSize = row.roomSize;
        p.freezeMode = row.freeze;
        core.setParameters (p);
        EXPECT_FLOAT_EQ (core.feedbackTarget(), row.feedback) << "room " << row.roomSize << " freeze " << row.freeze;
        EXPECT_FLOAT_EQ (core.inputGain(), row.gain) << "room " << row.roomSize << " freeze " << row.freeze;
    }
}

TEST (GatedReverb, RoomSizeCombinesSizeDecayAndTheAlgorithmBias)
{
    // HALL, size 0.55, decay 4.5 s: dn = ln 5.5 / ln 31 = 0.4964, room 0.3025 + 0.2234 + 0.08.
    struct Row { int algorithm; float size; float decay; float room; };
    // Room size is size squared + 0.45 x dn + the algorithm's bias. For ROOM at size 0 and 0.1 s,
    // dn is ln 1.1 / ln 31 = 0.028, so the sum is 0.0125 - 0.28, which is clamped to 0.
    const Row rows[] = {
        { 3, 0.55f, 4.5f, 0.6059f },
        { 0, 0.55f, 4.5f, 0.2459f },   // ROOM: -0.28
        { 7, 1.0f, 30.0f, 1.0f },      // clamped to 1
        { 0, 0.0f, 0.1f, 0.0f },       // clamped to 0
        { 3, 0.0f, 30.0f, 0.53f },     // 30 s maps dn to 1
    };
    for (const auto& row : rows)
    {
        GatedReverb::Parameters p;
        p.algorithm = row.algorithm;
        p.size = row.size;
        p.decaySeconds = row.decay;
        EXPECT_NEAR (GatedReverb::roomSizeFor (p), row.room, 2.0e-4) << "algorithm " << row.algorithm;
    }
}

TEST (GatedReverb, GateDivisionsKeepTheLegacyTable)
{
    // The eight GATE DIVISION choices index the first eight beats: "1/4" is 1/3 beat, "4 BARS" 0.75.
    const double beats[] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0, 0.75, 1.0, 2.0, 4.0 };
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ (GatedReverb::gateDivisionBeats (i), beats[i]) << i;
    // Out-of-range indices take the nearest entry, the first below 0 and the last above 10.
    EXPECT_DOUBLE_EQ (GatedReverb::gateDivisionBeats (-3), 0.125);
    EXPECT_DOUBLE_EQ (GatedReverb::gateDivisionBeats (20), 4.0);
}
