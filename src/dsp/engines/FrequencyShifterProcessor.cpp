#include "dsp/engines/FrequencyShifterProcessor.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// One channel. The feedback value is refreshed every sample while feedback is on, and always at
// the block's last sample, so a block that raises the feedback from 0 starts from the previous
// block's last output.
void shiftChannel (float* data, int numSamples, double increment, float k, float mix,
                   double& phase, float& previous, float& feedback) noexcept
{
    const float dryGain = 1.0f - mix;
    const bool refreshEverySample = k > 0.0f;

    // The carrier at 2 pi times each sample's phase, rotated from the block's first sample.
    VondFast::Rotator carrier;
    {
        const double advanced = phase + increment;
        carrier.start (twoPi * (advanced - std::floor (advanced)), twoPi * increment);
    }

    for (int n = 0; n < numSamples; ++n)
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
}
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

    shiftChannel (left, numSamples, fL / sampleRate, k, m, phaseLeft, previousLeft, feedbackLeft);
    if (right != nullptr)
        shiftChannel (right, numSamples, fR / sampleRate, k, m, phaseRight, previousRight, feedbackRight);
}
