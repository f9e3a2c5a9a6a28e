/*
 * Degrades each of the first two channels in place: a one-pole low-pass feeds a sample-and-hold
 * whose renewed values are clipped and quantised, then mixed with the dry input. process turns the
 * parameters into one Settings per block, which both channels share, while each Channel carries
 * its held value, filter state and hold count across blocks. prepare sets the sample rate that the
 * filter coefficient depends on.
 */
#include "dsp/effects/LegacyCorrode.h"

#include "dsp/engines/DenormalFlush.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
struct Settings
{
    float mix, k, clip, steps;   // steps: quantisation levels per unit, 2^(23 - bits removed)
    int holdLength;              // each held value lasts holdLength + 1 samples
};

void corrodeChannel (float* data, int numSamples, const Settings& s, float& held, float& lowpass, int& hold) noexcept
{
    const float dryGain = 1.0f - s.mix;
    for (int i = 0; i < numSamples; ++i)
    {
        const float x = data[i];
        lowpass += (x - lowpass) * s.k;
        if (hold <= 0)
        {
            // Dividing by the clip level makes a clipped sample land on full scale. With clip 0.5
            // and 8 steps, 0.3 becomes 0.6, then 4.8, rounds to 5 and is held as 0.625.
            held = std::round (std::clamp (lowpass, -s.clip, s.clip) / s.clip * s.steps) / s.steps;
            hold = s.holdLength;
        }
        else
        {
            --hold;
        }
        data[i] = held * s.mix + x * dryGain;
    }
    // In silence the band-limit state would settle on a denormal (quantised to zero, so never
    // heard) and stay there.
    lowpass = VondFlush::tiny (lowpass);
}
} // namespace

void LegacyCorrode::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 8000.0);   // the filter is never computed below 8 kHz
    reset();
}

void LegacyCorrode::reset()
{
    left = {};
    right = {};
}

void LegacyCorrode::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const float m = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    if (m <= 1.0e-4f)
        return;

    const float amount = mod (context, amountParameter);
    const float bandLimit = mod (context, bandLimitParameter);
    const float downsample = mod (context, downsampleParameter);
    const float clipLevel = mod (context, clipLevelParameter);

    Settings s;
    s.mix = m;
    s.clip = std::clamp (clipLevel, 0.08f, 1.0f);

    // The 8 kHz rate floor from prepare keeps the upper bound at 3840 Hz or more, so the clamp
    // limits stay in order.
    const double fb = std::clamp ((double) bandLimit, 80.0, 0.48 * sampleRate);
    s.k = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * fb / sampleRate));

    const int bits = amount < 0.0f ? 0 : (int) std::round (std::min (amount, 1.0f) * 20.0f);
    s.steps = std::ldexp (1.0f, 23 - bits);   // 2^23 at 0 down to 2^3 at 1

    // The power curve gives the lower half of the range finer control: 0.5 gives round(24.7) = 25,
    // so each value lasts 26 samples.
    s.holdLength = downsample < 0.0f ? 0 : (int) std::round (std::pow (std::min (downsample, 1.0f), 1.35f) * 63.0f);

    const int numSamples = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (channels > 0)
        corrodeChannel (buffer.getWritePointer (0), numSamples, s, left.held, left.lowpass, left.hold);
    if (channels > 1)
        corrodeChannel (buffer.getWritePointer (1), numSamples, s, right.held, right.lowpass, right.hold);
}
} // namespace VondSlotDSP
