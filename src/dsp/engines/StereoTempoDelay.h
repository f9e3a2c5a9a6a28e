#pragma once

// The engine of AFTERIMAGE DELAY: a stereo feedback delay on two 60-second lines, free or
// tempo-synchronised, with ping-pong, a tone low-pass and cross-blend on the repeats, freeze,
// repeat transposition, an optional bucket-brigade character model (clocked sample-and-hold,
// saturation, clock jitter, darker tone, feedback compensation, octave companion voice) and a
// gate that lets the delay sound for a number of repeats or a time after each trigger.
//
// prepare allocates (message thread); process and reset run on the audio thread and allocate
// nothing. Delays are in samples, times in seconds unless a name says otherwise.

#include "dsp/EffectRandom.h"
#include "dsp/engines/FeedbackPitchShifter.h"
#include "dsp/engines/LinearSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class StereoTempoDelay
{
public:
    struct Parameters
    {
        float mix = 0.0f;
        float feedback = 0.42f;
        float tone = 8500.0f;       // Hz
        bool pingPong = true;
        bool freeze = false;
        bool sync = true;
        float timeMs = 250.0f;
        int division = 5;           // index into the 17 divisions, 1/32 .. 2 Bars
        float stereoOffset = 0.0f;
        float diffusion = 0.0f;
        bool bbd = false;
        float bbdAge = 0.35f;
        float bbdClock = 0.1f;
        int bbdStages = 3;          // 0..5: 128 .. 4096 stages
        float pitch = 0.0f;         // semitones
        float pitchWindow = 45.0f;  // ms
        int gateMode = 0;           // 0 OFF, 1 REPEATS, 2 TIME (OFF whenever the gate is disabled)
        int gateRepeats = 4;
        float gateTimeMs = 750.0f;
        float gateReleaseMs = 30.0f;
        int gateCutoff = 1;         // 0 HARD, 1 FADE
    };

    static constexpr int numDivisions = 17;
    static double divisionBeats (int index) noexcept;   // index clamped to 0..16

    // The delay time the parameters ask for, before the line limits: free 1 ms .. 2 s, or the
    // division at the guarded tempo.
    static double delaySeconds (const Parameters& parameters, double bpm) noexcept;

    void prepare (double newSampleRate);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, const Parameters& parameters, double bpm, bool trigger) noexcept;

    int lineLength() const noexcept { return (int) lineLeft.size(); }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    float readLine (const std::vector<float>& line, double delay) const noexcept;
    void clearWetState() noexcept;
    bool wetPathSilent (int numSamples) noexcept;
    void processIdle (int numSamples, double baseDelay, float windowMs, int repeats, float releaseSamples,
                      int gateMode, float gateTimeMs) noexcept;
    void runGate (double baseDelay, int repeats, float releaseSamples, int gateMode, float gateTimeMs) noexcept;
    void advanceCrossfade() noexcept;

    double sampleRate = 48000.0;
    std::vector<float> lineLeft, lineRight;
    int writeIndex = 0;
    int filled = 0;
    float toneState[2] {};
    float bbdHeld[2] {};
    float bbdOut[2] {};
    int bbdCounter = 0;
    double currentDelay[2] { 12000.0, 12000.0 };
    double targetDelay[2] { 12000.0, 12000.0 };
    int rampPosition = 0, rampLength = 0;
    bool delayInitialised = false;
    LinearSmoother pitchSmoother;
    FeedbackPitchShifter repeatShifter;
    LinearSmoother bbdAmount;
    LinearSmoother feedbackCompensation;
    LinearSmoother wetMix;
    LinearSmoother makeupGain;
    float bbdLevel = 0.0f, cleanLevel = 0.0f;
    bool makeupPending = false;
    float dcState[4] {};        // per channel: previous input, previous output
    FeedbackPitchShifter octaveShifter;
    float highPassState[4] {};  // per channel: previous output, previous input
    bool frozen = false;
    double frozenDelay[2] {};
    VondSlotDSP::EffectRandom effectRandom { VondSlotDSP::fourCharSeed ("BBD1") };
    bool gateOpen = false, gateClosing = false, gateCleared = false;
    double gateCounter = 0.0;
    float gateGain = 1.0f;
    bool bbdWasOn = false;
    int zeroRun = 0;
    bool tailSilent = false;
    int tailCheckCountdown = 0;
};
