/*
 * Drives a block, with a bias added, through repeated triangle folds, then smooths the result and
 * blends it over the dry signal. Parameters are read once per block and turned into coefficients,
 * and the folding chain's resting output is computed from them before the audio loops run. Each
 * channel then passes through in chunks, and the filter memory is the only signal state carried
 * into the next block.
 */
#include "dsp/effects/WavefolderEffect.h"

#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr float reductionDb[] = { -6.0f, -12.0f, -18.0f, -24.0f };

// One folding stage, without a branch, so that the stage loops below vectorise.
inline float foldStage (float x, float w) noexcept
{
    const float magnitude = std::abs (x);
    // With w = 0.5 and x = 1.5, s and m are both 3, so folded is |(2 - 1 - 1) * 0.5 + 0.5| = 0.5:
    // past the peak at 1.0 and halfway back down.
    const float s = (magnitude - w) / w + 1.0f;               // |x| / w
    const float m = s - 4.0f * VondFast::floor (s * 0.25f);   // s modulo 4
    const float folded = std::abs ((2.0f - std::abs (2.0f - m) - 1.0f) * w + w);
    const float signedFold = x < 0.0f ? -folded : folded;
    return magnitude <= w ? x : signedFold;
}

// Has to apply the same operations in the same order as the stage loops in process, or the resting
// value taken from it no longer cancels.
inline float foldChain (float x, float w, float offset, int stages) noexcept
{
    for (int k = 0; k < stages; ++k)
        x = foldStage (x, w) + offset;
    return x;
}

constexpr int chunk = 64;   // samples folded stage by stage at a time
} // namespace

float WavefolderEffect::fold (float x, float w) noexcept { return foldStage (x, w); }

void WavefolderEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void WavefolderEffect::reset()
{
    toneState[0] = toneState[1] = 0.0f;
}

void WavefolderEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    // toneState holds two channels; further ones are left untouched.
    const int channels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    if (channels < 1 || numSamples < 1)
        return;

    const float mix = mod (context, mixParameter);
    const float drive = mod (context, driveParameter);
    const float folds = mod (context, foldsParameter);
    const float stagesValue = mod (context, stagesParameter);
    const float threshold = mod (context, thresholdParameter);
    const float symmetry = mod (context, symmetryParameter);
    const float bias = mod (context, biasParameter);
    const float tone = mod (context, toneParameter);
    const float reduction = raw (gainReductionParameter);

    // foldStage divides by w, so the lower bound keeps the divisor away from zero.
    const float w = std::clamp (threshold, 0.1f, 1.0f);
    const float g = drive * (0.5f * folds + 0.5f);
    const float b = 0.5f * bias;
    const float s = 0.25f * symmetry;
    const int stages = std::clamp ((int) std::nearbyint (stagesValue), 1, 8);   // halves to even
    const int index = std::clamp ((int) std::nearbyint (reduction), 0, 3);
    const float J = std::pow (10.0f, reductionDb[index] * 0.05f);
    // The weights a and 1 - a sum to 1, so the filter passes a constant level unchanged.
    const float a = (float) std::exp (-juce::MathConstants<double>::twoPi * tone / sampleRate);

    const float Z = foldChain (b * g, w, s, stages);   // the chain's answer to silence

    // Stage by stage over a chunk: each stage's loop has no dependency from sample to sample.
    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        float state = toneState[c];
        for (int start = 0; start < numSamples; start += chunk)
        {
            const int count = std::min (chunk, numSamples - start);
            float* v = data + start;
            float y[chunk];
            for (int i = 0; i < count; ++i)
                y[i] = (v[i] + b) * g;
            for (int k = 0; k < stages; ++k)
                for (int i = 0; i < count; ++i)
                    y[i] = foldStage (y[i], w) + s;
            for (int i = 0; i < count; ++i)
            {
                state = state * a + (y[i] - Z) * (1.0f - a);
                // v still holds the dry sample because the folding worked in y; J scales the wet
                // part alone.
                v[i] = v[i] + (state * J - v[i]) * mix;
            }
        }
        toneState[c] = state;
    }
}
} // namespace VondSlotDSP
