#pragma once

// Fractional reads from the circular delay lines of the modulated-delay effects (flanger,
// doubler, chorus, granular delay). All of them share one write index and one fill count for
// their two lines, so the read takes those as arguments.

#include "dsp/engines/DenormalFlush.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VondDelayTap
{
// The read of a line whose last `delay` samples have been written, at a delay within
// [1, length - 2]: no gate can apply and one wrap is enough.
inline float readWritten (const float* line, int length, int writeIndex, double delay) noexcept
{
    double p = (double) writeIndex - delay;
    if (p < 0.0)
        p += (double) length;
    const int i = (int) p;
    const float fraction = (float) (p - (double) i);
    const int j = i + 1 < length ? i + 1 : 0;
    return line[i] + (line[j] - line[i]) * fraction;
}

// The sample `delay` samples behind `writeIndex` (the next position to be written), linearly
// interpolated, on every path: reads 0 from an empty line, and from a line that is not yet full
// when the delay is below one sample or reaches back past what was written since the last reset
// (so old contents of a reset line are never heard). A full line is read without those gates.
inline float readGated (const float* line, int length, int writeIndex, int filledCount, double delay) noexcept
{
    if (! (delay > 0.0))
        delay = 0.0;   // also catches NaN

    if (length < 1 || filledCount <= 0 || line == nullptr)
        return 0.0f;

    if (filledCount < length && (delay < 1.0 || (double) filledCount < std::ceil (delay)))
        return 0.0f;

    const double size = (double) length;
    double p = (double) writeIndex - delay;

    // Wrap on both sides, and check again after each step: writeIndex - delay can be a hair
    // below 0, and adding the length then rounds to exactly `length`.
    if (p < 0.0)
    {
        p += size;
        if (p < 0.0)
            p = size + std::fmod (p, size);
    }
    if (p >= size)
    {
        p -= size;
        if (p >= size)
            p = std::fmod (p, size);
    }

    int i = (int) p;
    if (i >= length || i < 0)
        i = 0;   // only reachable through rounding at the very edge, or a non-finite delay
    const float fraction = (float) (p - (double) i);
    const int j = i + 1 < length ? i + 1 : 0;
    return line[i] + (line[j] - line[i]) * fraction;
}

// readGated, taking the short way for the reads almost every caller makes: a delay of at least
// one sample, inside the line, over audio that has been written.
inline float read (const float* line, int length, int writeIndex, int filledCount, double delay) noexcept
{
    if (delay >= 1.0 && delay <= (double) filledCount && delay <= (double) (length - 2) && line != nullptr)
        return readWritten (line, length, writeIndex, delay);
    return readGated (line, length, writeIndex, filledCount, delay);
}

// Two lines of equal length written together: the one write index and fill count of the
// modulated-delay effects. prepare allocates (message thread); everything else is audio-safe.
class StereoLines
{
public:
    void prepare (int lengthInSamples)
    {
        length = std::max (lengthInSamples, 0);
        left.assign ((size_t) length, 0.0f);
        right.assign ((size_t) length, 0.0f);
        restart();
    }

    // Forgets what was written without clearing it: the fill gate keeps it from being heard.
    void restart() noexcept
    {
        writeIndex = 0;
        filledCount = 0;
    }

    float readLeft (double delay) const noexcept { return read (left.data(), length, writeIndex, filledCount, delay); }
    float readRight (double delay) const noexcept { return read (right.data(), length, writeIndex, filledCount, delay); }

    // The read `ahead` writes from now, as far as it reaches back past those writes: the same
    // position and fill gates, over what is written now.
    float readLeftAhead (double delay, int ahead) const noexcept { return readAhead (left.data(), delay, ahead); }
    float readRightAhead (double delay, int ahead) const noexcept { return readAhead (right.data(), delay, ahead); }

    // Writes one frame and advances; does nothing before prepare. Values below -300 dB are
    // stored as 0 so that feedback through the lines dies out to digital silence.
    void write (float l, float r) noexcept
    {
        if (length < 1)
            return;
        left[(size_t) writeIndex] = VondFlush::tiny (l);
        right[(size_t) writeIndex] = VondFlush::tiny (r);
        if (++writeIndex >= length)
            writeIndex = 0;
        if (filledCount < length)
            ++filledCount;
    }

    const float* leftLine() const noexcept { return left.data(); }
    const float* rightLine() const noexcept { return right.data(); }
    int size() const noexcept { return length; }
    int filled() const noexcept { return filledCount; }
    int position() const noexcept { return writeIndex; }

private:
    float readAhead (const float* line, double delay, int ahead) const noexcept
    {
        int index = writeIndex + ahead;
        if (index >= length)
            index = length > 0 ? index % length : 0;
        return read (line, length, index, std::min (filledCount + ahead, length), delay);
    }

    std::vector<float> left, right;
    int length = 0;
    int writeIndex = 0;
    int filledCount = 0;
};
} // namespace VondDelayTap
