#pragma once

// Two-head time-domain stereo pitch shifter. Two read heads sweep a short window at a speed set
// by the pitch ratio, half a cycle apart, each weighted by a Hann window of its own phase.
// Shared by AFTERIMAGE DELAY (repeat pitch and the bucket-brigade companion voice), NULLSPACE
// REVERB (gravity) and PITCH SHIFTER (TIME DOMAIN).
//
// Audio thread only, sample by sample, except prepare (message thread, allocates). Never
// prepared, every operation passes through or does nothing. Owners replace non-finite output.

#include <algorithm>
#include <utility>
#include <vector>

class FeedbackPitchShifter
{
public:
    struct Frame
    {
        float left = 0.0f, right = 0.0f;
    };

    // Buffers of 180 ms plus 8 samples; writeIndex and phase back to 0.
    void prepare (double newSampleRate);

    // Zeroes the history in place and restarts the heads; keeps the allocation.
    void clear() noexcept;

    // Stores the input pair and returns the shifted pair. Within 0.0001 semitones of 0 it is
    // transparent, with no latency, and the phase does not move.
    Frame process (float left, float right, float semitones, float windowMs) noexcept;

    // Writes silence and moves the heads as process would, without reading.
    void silentAdvance (float semitones, float windowMs) noexcept;

    // Writes silence and advances the write position only.
    void zeroWrite() noexcept;

    // Every sample of both buffers has the bit pattern of +0.0; true when never prepared.
    bool buffersArePositiveZero() const noexcept;

    int bufferLength() const noexcept { return (int) bufferLeft.size(); }
    double getPhase() const noexcept { return phase; }

    // The window in samples the heads sweep: 10..180 ms, at least 16 samples, and never more
    // than the buffer holds (length - 8), so every read stays inside the buffer.
    double windowSamples (float windowMs) const noexcept
    {
        double win = (double) std::clamp (windowMs, 10.0f, 180.0f) * sampleRate * 0.001;
        if (win < 16.0)
            win = 16.0;
        // Applied after the floor: at very low rates 16 samples can exceed the buffer.
        return std::min (win, (double) std::max (bufferLength() - 8, 1));
    }

private:
    // Per sample: defined here so that process inlines them.
    double incrementFor (float semitones, float windowMs) noexcept
    {
        if (cacheValid && semitones == cachedSemitones && windowMs == cachedWindowMs)
            return cachedIncrement;
        return refreshIncrement (semitones, windowMs);
    }

    double refreshIncrement (float semitones, float windowMs) noexcept;

    void advanceWrite() noexcept
    {
        if (++writeIndex >= bufferLength())
            writeIndex = 0;
    }

    double cachedIncrement = 0.0;
    float cachedSemitones = 0.0f;
    float cachedWindowMs = 0.0f;
    bool cacheValid = false;
    double sampleRate = 48000.0;
    std::vector<float> bufferLeft, bufferRight;
    int writeIndex = 0;
    double phase = 0.0;   // 0 <= phase < 1: the first head's position in the window
};
