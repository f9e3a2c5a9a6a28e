#pragma once

// A stereo delay line whose taps read 0 until enough has been written since the last clear, so
// that old contents kept across a reset are never heard. Sized in prepare; write and tap only
// compute (audio thread).

#include "dsp/engines/DelayLineRead.h"

#include <cmath>
#include <vector>

class GatedDelayLine
{
public:
    // Message thread: allocates `length` zeros per channel.
    void prepare (int length)
    {
        delayLength = length > 0 ? length : 0;
        left.assign ((size_t) delayLength, 0.0f);
        right.assign ((size_t) delayLength, 0.0f);
        restart();
    }

    // Forgets what was written without clearing the storage.
    void restart() noexcept
    {
        writeIndex = 0;
        filledCount = 0;
    }

    int length() const noexcept { return delayLength; }
    int filled() const noexcept { return filledCount; }

    void write (float l, float r) noexcept
    {
        if (delayLength < 1)
            return;
        left[(size_t) writeIndex] = l;
        right[(size_t) writeIndex] = r;
        if (++writeIndex >= delayLength)
            writeIndex = 0;
        if (filledCount < delayLength)
            ++filledCount;
    }

    // Reads both channels `delay` samples behind the write position, interpolating linearly.
    void tap (double delay, float& l, float& r) const noexcept
    {
        l = r = 0.0f;
        delay = delay > 0.0 ? delay : 0.0;
        if (delayLength < 1 || filledCount <= 0)
            return;
        if (filledCount < delayLength && (delay < 1.0 || (double) filledCount < std::ceil (delay)))
            return;

        const double p = DelayLineRead::wrap ((double) writeIndex - delay, delayLength);
        l = DelayLineRead::linearAt (left.data(), delayLength, p);
        r = DelayLineRead::linearAt (right.data(), delayLength, p);
    }

private:
    std::vector<float> left, right;
    int delayLength = 0;
    int writeIndex = 0;
    int filledCount = 0;
};
