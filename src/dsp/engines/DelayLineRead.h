#pragma once

// Fractional reads from circular delay lines. Shared by every engine that reads a line at a
// position computed as write index minus a delay.

#include <cmath>

namespace DelayLineRead
{
// Wraps a read position into [0, length). The wrap is two-sided and re-checked after adding the
// length: a position of -1e-14 plus the length rounds to the length itself, which must become 0.
// Positions further than one length away (or non-finite ones) are folded or sent to 0.
inline double wrap (double position, int length) noexcept
{
    const double size = (double) length;
    if (position < 0.0)
        position += size;
    else if (position >= size)
        position -= size;

    if (position >= size)
        position -= size;

    if (! (position >= 0.0 && position < size))
    {
        position -= size * std::floor (position / size);
        if (! (position >= 0.0 && position < size))
            position = 0.0;
    }
    return position;
}

// Linear interpolation at an already wrapped position: b[i] + (b[j] - b[i]) * (p - i), with
// j = i + 1, or 0 when i + 1 reaches the length.
inline float linearAt (const float* line, int length, double position) noexcept
{
    const int i = (int) position;
    const int j = i + 1 < length ? i + 1 : 0;
    const float a = line[i];
    return a + (line[j] - a) * (float) (position - (double) i);
}

// The line read `delay` samples behind `writeIndex`.
inline float readBehind (const float* line, int length, int writeIndex, double delay) noexcept
{
    return linearAt (line, length, wrap ((double) writeIndex - delay, length));
}
} // namespace DelayLineRead
