#pragma once

// The LFO rate of the swept effects (flanger, phaser, barberpole phaser): free in Hz or locked
// to the tempo as a cycle length in beats, glided once per block with a 20 ms time constant.
// The first block after a reset takes its target at once.

#include "dsp/Effect.h"

#include <algorithm>
#include <cmath>

class SmoothedLfoRate
{
public:
    void reset() noexcept
    {
        smoothed = 0.0f;
        initialised = false;
    }

    // Rate in Hz for a sync cycle of `beats` beats at the host tempo `bpm`.
    static float syncedRate (double bpm, double beats) noexcept
    {
        return (float) ((VondSlotDSP::guardedBpm (bpm) / 60.0) / std::max (beats, 1e-6));
    }

    // Glides towards `target` (Hz) for a block of n samples and returns the rate to run it at.
    float advance (float target, int numSamples, double sampleRate) noexcept
    {
        if (initialised)
        {
            const double k = std::exp (-(double) std::max (numSamples, 1) / (0.02 * std::max (sampleRate, 1.0)));
            smoothed = (float) (target + (smoothed - target) * k);
        }
        else
        {
            smoothed = target;
            initialised = true;
        }
        return smoothed;
    }

    float current() const noexcept { return smoothed; }

private:
    float smoothed = 0.0f;
    bool initialised = false;
};
