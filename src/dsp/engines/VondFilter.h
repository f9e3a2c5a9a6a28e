#pragma once

// The engine of the three filter effects: a one- or two-stage state-variable filter (low-pass,
// band-pass, high-pass, notch), a tuned feedback comb with click-free retuning, and a
// four-formant vowel filter. Every mode drives its input through tanh, saturates its output with
// tanh and blends with the dry input by the mix amount. Silent input on an exactly-zero state
// costs only a scan, and decayed state is flushed to zero after silence.
//
// prepare and reset run on the message thread (or while audio is stopped); process on the audio
// thread, allocation-free.

#include "dsp/engines/VondSVF.h"

#include <array>
#include <vector>

class VondFilter
{
public:
    // The values of one block; the effect classes fill them from their slots.
    struct Parameters
    {
        int mode = 0;                 // 0 low-pass, 1 band-pass, 2 high-pass, 3 notch, 4 comb, 5 vowel
        float cutoff = 15000.0f;      // Hz
        float resonance = 0.25f;
        float drive = 0.0f;           // dB
        float mix = 0.0f;             // wet share
        float bias = 0.0f;            // -1..1
        float keyTrack = 0.0f;        // 0..1
        float envelope = 0.0f;        // -1..1, reach in units of 5 octaves
        int slope = 0;                // 0: 12 dB/oct (one stage), above 0: 24 dB/oct (two stages)
        float tune = 440.0f;          // comb frequency, Hz
        float tuneFloor = 35.0f;      // lowest comb frequency, Hz
        float damping = 0.45f;
        float feedback = 0.55f;
        float clickReduction = 50.0f; // percent
        float morph = 0.25f;          // 0..1 across the five vowel rows
        float spread = 1.0f;
    };

    static constexpr int numVowels = 5;
    static constexpr int numFormants = 4;
    static const float vowelFrequencies[numVowels][numFormants];   // Hz

    VondFilter();

    void prepare (double sampleRate, int blockSize);
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, const Parameters& parameters, float midiNote) noexcept;

    bool combBufferIsZero (int channels) const noexcept;

    // Read-outs for tests and displays.
    float getSmoothedDelay() const noexcept { return smoothedDelay; }
    int getCombWriteIndex() const noexcept { return combWriteIndex; }
    int getCombLength() const noexcept { return (int) combLeft.size(); }
    const VondSVF& getStage (int index) const noexcept { return index == 0 ? stage1 : stage2; }
    const VondSVF& getFormant (int index) const noexcept { return formants[(size_t) index]; }

private:
    bool stateIsZero (int mode, bool twoStages, int channels) noexcept;
    void flushDecayedState (int mode, bool twoStages) noexcept;
    void advanceIdleComb (int numSamples, float targetDelay, float coefficient) noexcept;

    double sampleRate = 48000.0;
    VondSVF stage1, stage2;
    std::array<VondSVF, numFormants> formants;
    std::vector<float> combLeft, combRight;
    int combWriteIndex = 0;
    float combFeedbackState[2] {};
    float smoothedDelay = 0.0f;
    bool delayInitialised = false;
    float envelopeLevel = 0.0f;
    bool combSilent = false;
    int combQuietSamples = 0;   // samples of silent input in a row that wrote only values below 1e-10
};
