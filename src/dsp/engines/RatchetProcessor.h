#pragma once

// The burst engine of RATCHET: on an accepted trigger it captures a short stretch of the input and
// plays it back as up to 128 hits whose spacing may accelerate or decelerate and whose pitch and
// pan progress along the burst. prepare/reset on the message thread (or with audio stopped);
// start and renderSample on the audio thread only.

#include "dsp/EffectRandom.h"

#include <cstdint>
#include <vector>

class RatchetProcessor
{
public:
    static constexpr int maxHits = 128;

    struct Parameters
    {
        float mix = 0.0f;
        int count = 4;
        int countMultiplier = 1;     // 1, 2, 4 or 8
        bool timing = true;          // true: SYNC, false: FREE
        float rate = 55.0f;          // free interval, ms
        int division = 3;            // 0..5: 1/64, 1/32, 1/16T, 1/16, 1/8T, 1/8
        float curve = 0.0f;
        float pitch = 0.0f;          // semitones reached by the last hit
        float pan = 0.0f;            // pan reached by the last hit
        float probability = 1.0f;
        int trigger = 0;             // 0 AUDIO, 1 MIDI, 2 BOTH
        float threshold = -30.0f;    // dB
    };

    RatchetProcessor();

    void prepare (double newSampleRate);
    void reset() noexcept;

    bool isPrepared() const noexcept { return ! captureLeft.empty(); }
    bool isActive() const noexcept { return active; }
    bool isCapturing() const noexcept { return capturing; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getHitCount() const noexcept { return hitCount; }
    int getCaptureLength() const noexcept { return captureLength; }
    int getBufferSize() const noexcept { return bufferSize; }
    double onset (int hit) const noexcept { return onsets[hit]; }

    // Per block, after the parameters are read: refreshes the per-hit transposition and gains.
    void setProgression (float pitch, float pan) noexcept;

    // One attempted trigger: always draws once, and starts a new burst with the chance p.
    void start (const Parameters& p, double bpm) noexcept;

    // Captures one input pair and returns the sum of the sounding hits.
    void renderSample (float inL, float inR, float& sumL, float& sumR) noexcept;

private:
    void updateHitTables() noexcept;

    double sampleRate = 48000.0;
    std::vector<float> captureLeft, captureRight;
    int bufferSize = 0;
    int captured = 0;
    bool capturing = false;
    bool active = false;
    std::int64_t position = 0;       // samples since the accepted trigger (trigger sample = 0)
    int hitCount = 0;
    int captureLength = 0;
    int firstLive = 0;               // oldest hit that may still sound
    int lastStarted = -1;            // newest hit whose onset has been reached
    double onsets[maxHits] {};
    VondSlotDSP::EffectRandom effectRandom { VondSlotDSP::fourCharSeed ("RTCH") };

    // Derived per hit from pitch, pan and the hit count.
    float progressionPitch = 0.0f, progressionPan = 0.0f;
    int tablesForHits = -1;
    double readRatio[maxHits] {};
    float gainLeft[maxHits] {}, gainRight[maxHits] {};
};
