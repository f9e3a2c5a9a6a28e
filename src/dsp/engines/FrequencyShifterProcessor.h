#pragma once

// Frequency shifter: each channel is rotated by a carrier at the shift frequency, with the
// previous input sample as the quadrature partner. That partner is not a true Hilbert pair, so
// a sine comes out as two sidebands of unequal level (equal at very low frequencies, a single
// upper sideband at a quarter of the sample rate); this is the engine's sound, not a defect.
// The output can be fed back into the input through a tanh.
//
// Audio thread only. The owner sets sampleRate and calls clearState() from its own prepare and
// reset; the engine allocates nothing.

#include <juce_audio_basics/juce_audio_basics.h>

class FrequencyShifterProcessor
{
public:
    struct Parameters
    {
        float mix = 0.0f;       // wet share, 0..1
        float shift = 0.0f;     // Hz
        float fine = 0.0f;      // Hz
        float feedback = 0.0f;  // held within 0..0.95
        float stereo = 0.0f;    // channel spread: left +45 Hz, right -45 Hz per unit
    };

    // Channels 0 and 1 in place; further channels are left alone. A mix at or below 1e-4, or a
    // block without samples or channels, leaves the block and the state untouched.
    void process (juce::AudioBuffer<float>& buffer, const Parameters& p) noexcept;

    // The same on raw channel pointers; right may be null (a mono block: right state untouched).
    void process (float* left, float* right, int numSamples, const Parameters& p) noexcept;

    void clearState() noexcept;

    double sampleRate = 48000.0;
    double phaseLeft = 0.0, phaseRight = 0.0;       // carrier phases, 0..1
    float previousLeft = 0.0f, previousRight = 0.0f; // last input after feedback
    float feedbackLeft = 0.0f, feedbackRight = 0.0f; // tanh of the last refreshed output
};
