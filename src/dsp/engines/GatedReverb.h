#pragma once

// The engine of NULLSPACE REVERB: the comb/all-pass tank behind a modulated pre-delay, with
// eight algorithms (biases on size, damping and width), a pitch-shifted feedback loop around the
// tank ("gravity"), low- and high-cut filters on the wet signal, freeze, and a gate that opens
// on triggers or on the input crossing a threshold, holds, then releases along a shaped curve.
//
// prepare allocates (message thread); reset and process run on the audio thread. Blocks longer
// than the prepared buffers are processed in chunks.

#include "dsp/engines/FeedbackPitchShifter.h"
#include "dsp/engines/LinearSmoother.h"
#include "dsp/engines/VondReverbCore.h"
#include "dsp/engines/VondSVF.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class GatedReverb
{
public:
    struct Parameters
    {
        float mix = 0.0f;
        int algorithm = 3;           // 0 ROOM .. 7 VOID
        float preDelayMs = 18.0f;
        float size = 0.55f;
        float decaySeconds = 4.5f;
        float damping = 0.45f;
        float width = 1.0f;
        float lowCutHz = 80.0f;
        float highCutHz = 16000.0f;
        float motionRateHz = 0.25f;
        float motionDepth = 0.0f;
        float gravity = 0.0f;        // semitones
        float gravityFeedback = 0.0f;
        bool freeze = false;
        bool gateEnabled = false;
        bool gateSync = true;
        float gateLengthMs = 450.0f;
        int gateDivision = 3;
        float gateHoldMs = 50.0f;
        float gateReleaseMs = 180.0f;
        float gateThresholdDb = -28.0f;
        int gateRetrigger = 1;       // 0 EVERY HIT, 1 EXTEND, 2 FIRST HIT
        float gateCurve = 0.0f;
    };

    static constexpr int numAlgorithms = 8;
    static constexpr int minimumBufferLength = 8192;

    // Beats of the synchronised gate length, by GATE DIVISION index (clamped to 0..10).
    static double gateDivisionBeats (int index) noexcept;
    // The tank's room size for the parameters (size, decay and the algorithm's bias).
    static float roomSizeFor (const Parameters& parameters) noexcept;

    void prepare (double newSampleRate, int blockSize);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, const Parameters& parameters, double bpm, bool trigger) noexcept;

    const VondReverbCore& getCore() const noexcept { return core; }
    int bufferLength() const noexcept { return dryBuffer.getNumSamples(); }

private:
    void processChunk (float* const* channels, int numChannels, int start, int numSamples, const Parameters& p,
                       double bpm, bool trigger) noexcept;
    void runGate (int numSamples, float releaseStep, float* shapedOut, float curveExponent) noexcept;
    bool tankKnownSilent (int numSamples) noexcept;
    void updateFilters (const Parameters& p) noexcept;

    double sampleRate = 48000.0;
    VondReverbCore core;
    juce::AudioBuffer<float> dryBuffer, wetBuffer;
    std::vector<float> preDelayLeft, preDelayRight;
    int preDelayIndex = 0;
    double motionPhase = 0.0;
    FeedbackPitchShifter gravityShifter;
    float gravityState[2] {};
    LinearSmoother gravityFeedbackSmoother;
    LinearSmoother gravitySmoother;
    VondSVF lowCutFilter, highCutFilter;
    bool gateOpen = false;
    double gateRemaining = 0.0;
    float gateGain = 1.0f;
    bool aboveThreshold = false;
    bool tailSilent = false;
    bool wetSilent = false;
    int tailCheckCountdown = 0;
};
