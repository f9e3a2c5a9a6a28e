#include "dsp/engines/PhaseVocoderPitchShifter.h"

#include <cmath>

namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;
constexpr float halfPi = 1.57079632679490f;   // expected phase advance per bin per hop
constexpr float centreReference = pi * (float) (PhaseVocoderPitchShifter::size - 1) / (float) PhaseVocoderPitchShifter::size;

// Into [-pi, pi] by whole turns; non-finite values become 0.
float wrapPhase (float x) noexcept
{
    if (! std::isfinite (x))
        return 0.0f;
    return x - twoPi * std::floor ((x + pi) / twoPi);
}
} // namespace

PhaseVocoderPitchShifter::PhaseVocoderPitchShifter()
{
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (size - 1)));
}

void PhaseVocoderPitchShifter::ChannelState::clear() noexcept
{
    inputRing.fill (0.0f);
    outputRing.fill (0.0f);
    frame.fill (0.0f);
    lastPhase.fill (0.0f);
    sumPhase.fill (0.0f);
    synthMagnitude.fill (0.0f);
    synthFrequency.fill (0.0f);
    inputIndex = outputIndex = hopCounter = inputCount = 0;
    hasPrevious = false;
}

float PhaseVocoderPitchShifter::ChannelState::push (const PhaseVocoderPitchShifter& shifter, float input, float ratio) noexcept
{
    inputRing[(size_t) inputIndex] = input;
    inputIndex = (inputIndex + 1) & (size - 1);

    const bool frameDue = hopCounter > hop - 2 && inputCount > size - 2;
    ++hopCounter;
    if (inputCount < size)   // only whether it has passed 1023 matters
        ++inputCount;

    float out = outputRing[(size_t) outputIndex];
    outputRing[(size_t) outputIndex] = 0.0f;
    outputIndex = (outputIndex + 1) & (outputLength - 1);

    if (frameDue)
    {
        hopCounter = 0;
        shifter.processFrame (*this, ratio);
    }

    return std::isfinite (out) ? out : 0.0f;
}

void PhaseVocoderPitchShifter::processFrame (ChannelState& state, float ratio) const noexcept
{
    auto& frame = state.frame;

    for (int i = 0; i < size; ++i)
        frame[(size_t) i] = state.inputRing[(size_t) ((state.inputIndex + i) & (size - 1))] * window[(size_t) i];
    std::fill (frame.begin() + size, frame.end(), 0.0f);

    fft.performRealOnlyForwardTransform (frame.data(), true);

    state.synthMagnitude.fill (0.0f);
    state.synthFrequency.fill (0.0f);

    // With no previous frame the synthesis phase is seeded from the analysis phase of the
    // strongest contributor to each output bin. Referred to the frame centre (the window's
    // linear phase is pi (N - 1) / N per bin), so that the bins of one partial stay coherent
    // wherever the ratio moves them; at a ratio of 1 the seed is the analysis phase itself and
    // the input is resynthesised exactly, without a constant phase error per bin.
    const bool seed = ! state.hasPrevious;
    std::array<float, bins> seedMagnitude;
    if (seed)
        seedMagnitude.fill (-1.0f);

    for (int k = 0; k < bins; ++k)
    {
        float re = frame[(size_t) (2 * k)];
        float im = frame[(size_t) (2 * k + 1)];
        if (! std::isfinite (re) || ! std::isfinite (im))
            re = im = 0.0f;   // a non-finite input must not poison the phase memory

        const float mag = std::hypot (re, im);
        const float ph = std::atan2 (im, re);

        float trueBin = (float) k;
        if (state.hasPrevious)
        {
            const float d = wrapPhase ((ph - state.lastPhase[(size_t) k]) - (float) k * halfPi);
            trueBin = d / halfPi + (float) k;
        }
        state.lastPhase[(size_t) k] = ph;

        const float target = std::nearbyint ((float) k * ratio);
        if (target >= 0.0f && target <= (float) (bins - 1))
        {
            const auto t = (size_t) target;
            state.synthMagnitude[t] += mag;
            state.synthFrequency[t] += trueBin * ratio * mag;
            if (seed && mag > seedMagnitude[t])
            {
                seedMagnitude[t] = mag;
                state.sumPhase[t] = wrapPhase (ph + centreReference * (float) (k - (int) t));
            }
        }
    }

    state.hasPrevious = true;
    frame.fill (0.0f);

    for (int k = 0; k < bins; ++k)
    {
        const float m = state.synthMagnitude[(size_t) k];
        if (! (m > 1.0e-12f))
            continue;

        auto& sum = state.sumPhase[(size_t) k];
        if (! seed)
            sum = wrapPhase (sum + state.synthFrequency[(size_t) k] / m * halfPi);
        frame[(size_t) (2 * k)] = std::cos (sum) * m;
        frame[(size_t) (2 * k + 1)] = std::sin (sum) * m;
    }

    frame[1] = 0.0f;
    frame[(size_t) (2 * (bins - 1) + 1)] = 0.0f;
    fft.performRealOnlyInverseTransform (frame.data());   // scaled: forward then inverse is identity

    // 2/3 makes the squared Hann windows at four-fold overlap sum to 1.
    for (int i = 0; i < size; ++i)
    {
        float v = frame[(size_t) i] * window[(size_t) i] * 0.6666667f;
        if (! std::isfinite (v))
            v = 0.0f;
        state.outputRing[(size_t) ((state.outputIndex + i) & (outputLength - 1))] += v;
    }
}
