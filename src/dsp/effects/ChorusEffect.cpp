#include "dsp/effects/ChorusEffect.h"

#include "dsp/engines/FastMath.h"
#include "dsp/engines/PhaseWrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VondSlotDSP
{
namespace
{
constexpr int maxVoices = 6;
} // namespace

void ChorusEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    safeSampleRate = std::max (newSampleRate, 1.0);
    lines.prepare ((int) std::ceil (safeSampleRate * 110.0 * 0.001) + 8);
    reset();
}

void ChorusEffect::reset()
{
    lines.restart();
    lfoPhase = 0.0;
}

void ChorusEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const float mix = mod (context, mixParameter);
    const float delay = mod (context, delayParameter);
    const float lfoRate = mod (context, rateParameter);
    const float depth = mod (context, depthParameter);
    const float width = mod (context, widthParameter);
    const float feedback = std::clamp (mod (context, feedbackParameter), -0.9f, 0.9f);
    const float spread = mod (context, spreadParameter);
    const float prism = mod (context, prismParameter);
    const int voices = std::clamp ((int) std::nearbyint (mod (context, voicesParameter)), 2, maxVoices);

    constexpr double twoPi = 2.0 * std::numbers::pi;
    const double msToSamples = 0.001 * sampleRate;
    const double longest = 0.105 * sampleRate;   // 105 ms, inside the 110 ms line
    const double increment = (double) lfoRate / sampleRate;

    // Per-block voice constants: phase offset and depth in ms.
    double phaseOffset[maxVoices];
    float voiceDepth[maxVoices];
    for (int v = 0; v < voices; ++v)
    {
        phaseOffset[v] = (double) v / voices * spread;
        voiceDepth[v] = depth * (((float) v - 0.5f * (float) (voices - 1)) * prism * 0.12f + 1.0f);
    }

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    const float* rightIn = stereoBuffer ? right : left;

    // Each voice's LFO turns by a constant angle per sample: rotated from its angle at the block's start.
    VondFast::Rotator lfo[maxVoices];
    for (int v = 0; v < voices; ++v)
        lfo[v].start (twoPi * VondPhase::wrap (phaseOffset[v] + lfoPhase), twoPi * increment);

    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        const float dryL = left[i];
        const float dryR = rightIn[i];

        float sumL = 0.0f, sumR = 0.0f;
        for (int v = 0; v < voices; ++v)
        {
            const float s = (float) lfo[v].sin();
            lfo[v].advance();
            double d = (double) ((0.5f * s + 0.5f) * voiceDepth[v] + delay) * msToSamples;
            d = std::min (std::max (d, 1.0), longest);

            if ((v & 1) == 0)
            {
                sumL += lines.readLeft (d);
                sumR += lines.readRight (d);
            }
            else
            {
                sumL += lines.readRight (d);
                sumR += lines.readLeft (d * 1.015);   // odd voices reach 1.5 % further back on the right
            }
        }

        const float wetL = sumL / (float) voices;
        const float wetR = sumR / (float) voices;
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
