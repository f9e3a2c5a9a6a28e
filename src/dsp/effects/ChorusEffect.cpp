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
constexpr int chunkSize = 128;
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

    // A tap's delay: the voice's sweep above the base delay, in samples, inside the line.
    auto tapDelay = [&] (int v, float s)
    {
        const double d = (double) ((0.5f * s + 0.5f) * voiceDepth[v] + delay) * msToSamples;
        return std::min (std::max (d, 1.0), longest);
    };

    // The voices' taps of one sample, summed in voice order; `ahead` frames from now.
    auto addTaps = [&] (int v, double d, int ahead, float& sumL, float& sumR)
    {
        if ((v & 1) == 0)
        {
            sumL += lines.readLeftAhead (d, ahead);
            sumR += lines.readRightAhead (d, ahead);
        }
        else
        {
            sumL += lines.readRightAhead (d, ahead);
            sumR += lines.readLeftAhead (d * 1.015, ahead);   // odd voices reach 1.5 % further back on the right
        }
    };

    double phase = lfoPhase;
    auto finishSample = [&] (int i, float sumL, float sumR)
    {
        const float dryL = left[i];
        const float dryR = rightIn[i];
        const float wetL = sumL / (float) voices;
        const float wetR = sumR / (float) voices;
        lines.write (wetL * feedback + dryL, wetR * feedback + dryR);

        const float mid = (wetL + wetR) * 0.5f;
        const float side = (wetL - wetR) * 0.5f * width;
        left[i] = dryL + (mid + side - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (mid - side - dryR) * mix;

        phase = VondPhase::wrap (phase + increment);
    };

    // The shortest tap any voice can take (the sweep only lengthens it unless prism turns a
    // depth negative), less a sample for rounding.
    float lowestDepth = 0.0f;
    for (int v = 0; v < voices; ++v)
        lowestDepth = std::min (lowestDepth, voiceDepth[v] * 1.001f);
    const double shortestTap = std::max ((double) (lowestDepth + delay) * msToSamples - 1.0, 1.0);

    for (int start = 0; start < n; start += chunkSize)
    {
        const int count = std::min (chunkSize, n - start);
        if (shortestTap >= (double) (count + 2))
        {
            // No tap of the chunk reaches the audio the chunk writes: voice by voice, each read
            // where the lines will be at its sample; the same sums, without a serial chain.
            float sumL[chunkSize] {}, sumR[chunkSize] {};
            for (int v = 0; v < voices; ++v)
            {
                for (int i = 0; i < count; ++i)
                {
                    const double d = tapDelay (v, (float) lfo[v].sin());
                    lfo[v].advance();
                    addTaps (v, d, i, sumL[i], sumR[i]);
                }
            }
            for (int i = 0; i < count; ++i)
                finishSample (start + i, sumL[i], sumR[i]);
        }
        else
        {
            for (int i = start; i < start + count; ++i)
            {
                float sumL = 0.0f, sumR = 0.0f;
                for (int v = 0; v < voices; ++v)
                {
                    const double d = tapDelay (v, (float) lfo[v].sin());
                    lfo[v].advance();
                    addTaps (v, d, 0, sumL, sumR);
                }
                finishSample (i, sumL, sumR);
            }
        }
    }
    lfoPhase = phase;
}
} // namespace VondSlotDSP
