/*
 * Thickens the input by mixing it with a modulated delayed copy per channel. prepare sizes the
 * delay lines and resets; process then takes each sample through a fixed order: read both taps,
 * write input plus feedback, mix the output, advance the LFO. The line contents and the phase
 * carry over between blocks.
 */
#include "dsp/effects/DoublerEffect.h"

#include "dsp/engines/PhaseWrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VondSlotDSP
{
void DoublerEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    safeSampleRate = std::max (newSampleRate, 1.0);
    // 80 ms at 48 kHz is 3840 samples, plus 8 spare.
    lines.prepare ((int) std::ceil (safeSampleRate * 80.0 * 0.001) + 8);
    reset();
}

void DoublerEffect::reset()
{
    lines.restart();
    lfoPhase = 0.0;
}

void DoublerEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = buffer.getNumSamples();
    // Returns before the parameters are read, so an empty block leaves the phase and lines
    // unchanged.
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const float mix = mod (context, mixParameter);
    const float delay = mod (context, delayParameter);
    const float lfoRate = mod (context, rateParameter);
    const float depth = mod (context, depthParameter);
    const float width = mod (context, widthParameter);
    const float feedback = mod (context, feedbackParameter);
    const float detune = mod (context, detuneParameter);

    constexpr double twoPi = 2.0 * std::numbers::pi;
    // Detune 50 at depth 1 swings the delay by 0.45 ms each way.
    const float swing = detune / 100.0f * 0.9f * depth;   // ms either side of `delay`
    const double msToSamples = 0.001 * sampleRate;
    const double increment = (double) lfoRate / sampleRate;

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    // In mono both lines are fed from the left channel, and the right voice still reaches the
    // output through the mid.
    const float* rightIn = stereoBuffer ? right : left;

    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        const float dryL = left[i];
        const float dryR = rightIn[i];

        float wetL = 0.0f, wetR = 0.0f;
        // Right after a reset nothing has been written yet, so the first sample goes in with a wet
        // signal of zero.
        if (lines.filled() >= 1)
        {
            const float sinA = (float) std::sin (twoPi * phase);
            const float sinB = (float) std::sin (twoPi * VondPhase::wrap (phase + 0.47));
            wetL = lines.readLeft ((double) (sinA * swing + delay) * msToSamples);
            wetR = lines.readRight ((double) (sinB * swing + delay) * msToSamples);
        }

        // Written after both reads, and with the taps as they were before the width is applied, so
        // width does not alter the feedback.
        lines.write (wetL * feedback + dryL, wetR * feedback + dryR);

        const float mid = (wetL + wetR) * 0.5f;
        const float side = (wetL - wetR) * 0.5f * width;
        left[i] = dryL + (mid + side - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (mid - side - dryR) * mix;

        phase = VondPhase::wrap (phase + increment);
    }
    lfoPhase = phase;
}
} // namespace VondSlotDSP
