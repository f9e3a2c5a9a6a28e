/*
 * Checks reads from a circular delay line, first through the free functions on a raw array and
 * then through StereoLines, which keeps its own write position and fill count. The write index is
 * the slot written next, so a delay of 1 is the newest sample. Reads that would touch audio not
 * yet written return 0.
 */
#include "dsp/engines/DelayTap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TEST (DelayTap, ReadsInterpolatedDelaysAndGatesUnwrittenAudio)
{
    constexpr int length = 10;
    // line[k] = k + 1, followed by a poisoned sample that no read may reach.
    std::vector<float> line (length + 1);
    for (int k = 0; k < length; ++k)
        line[(size_t) k] = (float) (k + 1);
    // A read one past the end would carry this NaN into its result and fail the comparison.
    line[length] = std::numeric_limits<float>::quiet_NaN();

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row { const char* what; int writeIndex; int filled; double delay; float expected; };
    // Position is write index minus delay: 5 - 2.5 = 2.5 lies between the values 3 and 4, giving
    // 3.5. With 4 samples filled, a delay of 0.5 would blend in the unwritten slot 4, so it reads
    // 0.
    const Row rows[] = {
        { "whole delay",                       5, 10, 2.0,    4.0f },
        { "half-sample delay",                 5, 10, 2.5,    3.5f },
        { "wraps below 0",                     1, 10, 2.5,    9.5f },
        { "interpolates across the wrap",      0, 10, 0.5,    5.5f },
        { "a hair behind index 0",             0, 10, 1e-17,  1.0f },   // length - 1e-17 rounds to length
        { "a hair behind index 0, resolvable", 0, 10, 1e-14,  1.0f },
        { "longer than the line wraps again",  5, 10, 12.0,   4.0f },
        { "negative delay reads 0 samples",    5, 10, -3.0,   6.0f },
        { "NaN delay reads 0 samples",         5, 10, nan,    6.0f },
        { "filling line, written far enough",  4, 4,  3.0,    2.0f },
        { "filling line, not written yet",     4, 4,  4.5,    0.0f },
        { "filling line, below one sample",    4, 4,  0.5,    0.0f },
        { "nothing written",                   0, 0,  2.0,    0.0f },
    };

    for (const auto& row : rows)
    {
        const float value = VondDelayTap::read (line.data(), length, row.writeIndex, row.filled, row.delay);
        EXPECT_NEAR (value, row.expected, 1e-5f) << row.what;
    }

    EXPECT_EQ (VondDelayTap::read (line.data(), 0, 0, 0, 1.0), 0.0f) << "empty line";
}

TEST (DelayTap, StereoLinesWriteTogetherAndForgetOnRestart)
{
    VondDelayTap::StereoLines lines;
    EXPECT_EQ (lines.readLeft (1.0), 0.0f);
    lines.write (1.0f, 2.0f);   // before prepare: ignored
    EXPECT_EQ (lines.filled(), 0);

    lines.prepare (8);
    // Twelve writes into 8 slots wrap once: the fill count stops at 8 and the position is 12 - 8 =
    // 4.
    for (int i = 0; i < 12; ++i)
        lines.write ((float) i, (float) -i);
    EXPECT_EQ (lines.filled(), 8);
    EXPECT_EQ (lines.position(), 4);
    EXPECT_FLOAT_EQ (lines.readLeft (1.0), 11.0f);
    EXPECT_FLOAT_EQ (lines.readRight (3.0), -9.0f);

    lines.restart();
    EXPECT_EQ (lines.readLeft (1.0), 0.0f) << "old contents are gated after a restart";
    lines.write (5.0f, 6.0f);
    EXPECT_FLOAT_EQ (lines.readLeft (1.0), 5.0f);
    // One sample has been written since the restart, so a delay of 2 reaches past it and is gated.
    EXPECT_EQ (lines.readLeft (2.0), 0.0f);
}
TEST (DelayTap, TheShortReadIsTheGatedRead)
{
    // Filling and full lines, every write position, delays from below one sample to past the
    // line in steps that hit whole samples too: read's short way must never differ.
    constexpr int length = 37;
    std::vector<float> line ((size_t) length);
    for (int k = 0; k < length; ++k)
        line[(size_t) k] = std::sin (0.7f * (float) k);

    for (int filled = 0; filled <= length; ++filled)
        for (int writeIndex = 0; writeIndex < length; ++writeIndex)
        {
            if (filled < length && writeIndex != filled % length)
                continue;   // a filling line's write index is its fill count
            // 0.125 is exact in binary, so the sum lands on whole delays without drift, and the
            // two reads must agree exactly, not within a tolerance.
            for (double delay = 0.0; delay <= length + 1.0; delay += 0.125)
                ASSERT_EQ (VondDelayTap::read (line.data(), length, writeIndex, filled, delay),
                           VondDelayTap::readGated (line.data(), length, writeIndex, filled, delay))
                    << "filled " << filled << ", write index " << writeIndex << ", delay " << delay;
        }
}
} // namespace
