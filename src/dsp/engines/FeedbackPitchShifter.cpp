/*
 * Shifts pitch by writing input into circular buffers and reading it back through two heads whose
 * delay grows or shrinks steadily. One phase drives both heads in both channels, and its step per
 * sample comes from a cached increment that is recomputed when the pitch or window changes. The
 * processing and silent paths each write one frame and advance the same write index, so history
 * stays continuous whichever is called for a given sample.
 */
#include "dsp/engines/FeedbackPitchShifter.h"

#include "dsp/engines/DelayLineRead.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Compares bits because == would also accept -0.0.
bool allPositiveZero (const std::vector<float>& buffer) noexcept
{
    for (const float v : buffer)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}

// x - floor (x), kept below 1 (a tiny negative x would otherwise round up to exactly 1).
double fraction (double x) noexcept
{
    const double f = x - std::floor (x);
    return f < 1.0 ? f : 0.0;
}
} // namespace

void FeedbackPitchShifter::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);
    // The increment depends on the sample rate and buffer length, so one cached earlier can't be
    // reused.
    cacheValid = false;
    const auto length = (size_t) std::ceil (sampleRate * 180.0 * 0.001) + 8;
    bufferLeft.assign (length, 0.0f);
    bufferRight.assign (length, 0.0f);
    writeIndex = 0;
    phase = 0.0;
}

double FeedbackPitchShifter::refreshIncrement (float semitones, float windowMs) noexcept
{
    const double ratio = std::exp2 ((double) semitones / 12.0);
    // The delay changes by 1 - ratio samples per sample, so a head moves through the audio at the
    // ratio's speed. At +12 semitones the ratio is 2 and the delay shrinks by one sample each
    // time; at -12 it grows by half a sample.
    cachedIncrement = (1.0 - ratio) / windowSamples (windowMs);
    cachedSemitones = semitones;
    cachedWindowMs = windowMs;
    cacheValid = true;
    return cachedIncrement;
}

void FeedbackPitchShifter::clear() noexcept
{
    std::fill (bufferLeft.begin(), bufferLeft.end(), 0.0f);
    std::fill (bufferRight.begin(), bufferRight.end(), 0.0f);
    writeIndex = 0;
    phase = 0.0;
}

FeedbackPitchShifter::Frame FeedbackPitchShifter::process (float left, float right, float semitones, float windowMs) noexcept
{
    const int length = bufferLength();
    if (length == 0)
        return { left, right };

    const int w = writeIndex;
    bufferLeft[(size_t) w] = left;
    bufferRight[(size_t) w] = right;

    // The input is already stored at this point, so the heads find unbroken history when a shift
    // starts.
    if (std::abs (semitones) < 0.0001f)
    {
        advanceWrite();
        return { left, right };
    }

    const double win = windowSamples (windowMs);
    phase = fraction (phase + incrementFor (semitones, windowMs));
    const double phase2 = fraction (phase + 0.5);

    // The heads are half a cycle apart, so their Hann weights always sum to 1: gB = 1 - gA.
    float sine, cosine;
    VondFast::sincos ((float) (twoPi * phase), sine, cosine);
    // Each head's weight is 0 where its phase wraps, which hides the jump across the window: at
    // phase 0 the first head is silent, at 0.5 the second.
    const float gA = 0.5f - 0.5f * cosine;
    const float gB = 1.0f - gA;

    // The delay runs from 4 samples to less than length - 4, so both interpolation points are
    // older than the frame just written and don't cross the write position.
    const double pA = DelayLineRead::wrap ((double) w - (win * phase + 4.0), length);
    const double pB = DelayLineRead::wrap ((double) w - (win * phase2 + 4.0), length);

    const float* l = bufferLeft.data();
    const float* r = bufferRight.data();
    const float outLeft = DelayLineRead::linearAt (l, length, pA) * gA + DelayLineRead::linearAt (l, length, pB) * gB;
    const float outRight = DelayLineRead::linearAt (r, length, pA) * gA + DelayLineRead::linearAt (r, length, pB) * gB;

    advanceWrite();
    return { outLeft, outRight };
}

void FeedbackPitchShifter::silentAdvance (float semitones, float windowMs) noexcept
{
    if (bufferLength() == 0)
        return;

    bufferLeft[(size_t) writeIndex] = 0.0f;
    bufferRight[(size_t) writeIndex] = 0.0f;
    // Same threshold as process, so the phase also holds still here when there is no shift.
    if (std::abs (semitones) >= 0.0001f)
        phase = fraction (phase + incrementFor (semitones, windowMs));
    advanceWrite();
}

void FeedbackPitchShifter::zeroWrite() noexcept
{
    if (bufferLength() == 0)
        return;

    bufferLeft[(size_t) writeIndex] = 0.0f;
    bufferRight[(size_t) writeIndex] = 0.0f;
    advanceWrite();
}

bool FeedbackPitchShifter::buffersArePositiveZero() const noexcept
{
    return allPositiveZero (bufferLeft) && allPositiveZero (bufferRight);
}
