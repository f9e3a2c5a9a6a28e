#pragma once

// The comb/all-pass reverb tank: eight parallel damped combs and four series all-passes per
// channel, with 10 ms linear ramps on damping, feedback and the output gains. Sizes are the
// classic ones at 44.1 kHz, scaled to the sample rate (the right channel 23 samples longer).
//
// setSampleRate allocates (message thread); everything else runs on the audio thread.

#include "dsp/engines/LinearSmoother.h"

#include <array>
#include <vector>

class VondReverbCore
{
public:
    struct Parameters
    {
        float roomSize = 0.5f;
        float damping = 0.5f;
        float wetLevel = 0.33f;
        float dryLevel = 0.4f;
        float width = 1.0f;
        float freezeMode = 0.0f;
    };

    struct Frame
    {
        float left = 0.0f, right = 0.0f;
    };

    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    static constexpr int stereoSpread = 23;

    VondReverbCore();

    // Resizes the filters whose size changes (position 0), clears every buffer, and sets
    // 10 ms ramps with each smoother jumping to its target.
    void setSampleRate (double sampleRate);
    void setParameters (const Parameters& newParameters) noexcept;
    const Parameters& getParameters() const noexcept { return parameters; }

    // Zeroes the buffers and damping states; positions stay.
    void clear() noexcept;

    Frame processSample (float inLeft, float inRight) noexcept;

    // What processSample does to positions and smoothers over n samples, for silent stretches.
    void advancePositions (int numSamples) noexcept;
    void advanceSmoothers (int numSamples) noexcept;

    bool stateIsPositiveZero() const noexcept;
    bool dampingStatesArePositiveZero() const noexcept;

    int combSize (int channel, int index) const noexcept { return combs[(size_t) channel][(size_t) index].size; }
    int allPassSize (int channel, int index) const noexcept { return allPasses[(size_t) channel][(size_t) index].size; }
    float feedbackTarget() const noexcept { return feedback.getTarget(); }
    float inputGain() const noexcept { return gain; }

private:
    struct Comb
    {
        std::vector<float> buffer;
        int size = 0;
        int position = 0;
        float last = 0.0f;
    };

    struct AllPass
    {
        std::vector<float> buffer;
        int size = 0;
        int position = 0;
    };

    Parameters parameters;
    float gain = 0.015f;
    std::array<std::array<Comb, numCombs>, 2> combs;
    std::array<std::array<AllPass, numAllPasses>, 2> allPasses;
    LinearSmoother damping, feedback, dryGain, wetGain1, wetGain2;
};
