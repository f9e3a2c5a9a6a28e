#include "dsp/engines/FrequencyShifterProcessor.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// One channel's state through a block. The feedback value is refreshed every sample while
// feedback is on, and always at the block's last sample, so a block that raises the feedback
// from 0 starts from the previous block's last output.
struct Lane
{
    Lane (float* samples, double step, double& phaseState, float& previousState, float& feedbackState) noexcept
        : data (samples), increment (step), phase (phaseState), previous (previousState), feedback (feedbackState)
    {
        // The carrier at 2 pi times each sample's phase, rotated from the block's first sample.
        const double advanced = phase + increment;
        carrier.start (twoPi * (advanced - std::floor (advanced)), twoPi * increment);
    }

    void step (int n, int numSamples, float k, float mix, float dryGain, bool refreshEverySample) noexcept
    {
        const double advanced = phase + increment;
        phase = advanced - std::floor (advanced);   // stays in 0..1 for negative shifts too

        const float x = data[n];
        const float u = feedback * k + x;
        const float y = u * (float) carrier.cos() - previous * (float) carrier.sin();
        carrier.advance();
        previous = u;
        if (refreshEverySample || n == numSamples - 1)
            feedback = VondFast::tanh (y);
        data[n] = x * dryGain + y * mix;
    }

    float* data;
    double increment;
    double& phase;
    float& previous;
    float& feedback;
    VondFast::Rotator carrier;
};
} // namespace

void FrequencyShifterProcessor::clearState() noexcept
{
    phaseLeft = phaseRight = 0.0;
    previousLeft = previousRight = 0.0f;
    feedbackLeft = feedbackRight = 0.0f;
}

void FrequencyShifterProcessor::process (juce::AudioBuffer<float>& buffer, const Parameters& p) noexcept
{
    const int channels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1 || std::clamp (p.mix, 0.0f, 1.0f) <= 1.0e-4f)
        return;

    // getWritePointer marks the buffer as not clear.
    process (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, numSamples, p);
}

void FrequencyShifterProcessor::process (float* left, float* right, int numSamples, const Parameters& p) noexcept
{
    const float m = std::clamp (p.mix, 0.0f, 1.0f);
    if (m <= 1.0e-4f || numSamples < 1 || left == nullptr)
        return;

    // Increments in double; the stereo spread is deliberately not clamped here.
    const double fL = (double) p.shift + (double) p.fine + 45.0 * (double) p.stereo;
    const double fR = (double) p.shift + (double) p.fine - 45.0 * (double) p.stereo;
    const float k = std::clamp (p.feedback, 0.0f, 0.95f);

    const float dryGain = 1.0f - m;
    const bool refreshEverySample = k > 0.0f;
    Lane l (left, fL / sampleRate, phaseLeft, previousLeft, feedbackLeft);
    if (right == nullptr)
    {
        for (int n = 0; n < numSamples; ++n)
            l.step (n, numSamples, k, m, dryGain, refreshEverySample);
        return;
    }

    // Both channels in one loop: the feedback through each is a serial chain, and two chains
    // side by side run in the time of one.
    Lane r (right, fR / sampleRate, phaseRight, previousRight, feedbackRight);
    for (int n = 0; n < numSamples; ++n)
    {
        l.step (n, numSamples, k, m, dryGain, refreshEverySample);
        r.step (n, numSamples, k, m, dryGain, refreshEverySample);
    }
}
