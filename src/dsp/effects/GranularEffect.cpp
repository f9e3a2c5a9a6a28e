#include "dsp/effects/GranularEffect.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr double straightBeats[] = { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

// A frozen grain reads cyclically inside the last freezeLength - 1 samples: [1, freezeLength).
double loopDelay (double delay, double offset, double window) noexcept
{
    double x = std::fmod (delay - offset - 1.0, window);
    if (x < 0.0)
        x += window;
    return x + 1.0;
}
} // namespace

double GranularEffect::divisionBeats (int index) noexcept
{
    index = std::clamp (index, 0, 23);
    const double beats = straightBeats[index % 8];
    if (index >= 16)
        return beats * 1.5;
    if (index >= 8)
        return beats * 2.0 / 3.0;
    return beats;
}

void GranularEffect::prepare (double newSampleRate, int)
{
    safeSampleRate = sampleRate = std::max (newSampleRate, 1.0);
    lines.prepare ((int) std::ceil (sampleRate * 37000.0 * 0.001) + 8);
    reset();
}

void GranularEffect::reset()
{
    lines.restart();
    for (auto& grain : grains)
        grain = {};
    spawnCountdown = 0;
    freezeOffset = 0.0;
    freezeLength = 0;
    frozen = false;
}

void GranularEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const float mix = mod (context, mixParameter);
    const bool sync = raw (timingParameter) >= 0.5f;
    const float attack = mod (context, attackParameter);
    const float grainHold = mod (context, grainHoldParameter);
    const float grainSpacing = mod (context, grainSpacingParameter);
    const float waveSpacing = mod (context, waveSpacingParameter);
    const float pitch = mod (context, pitchParameter);
    const float density = mod (context, densityParameter);
    const float speedFactor = mod (context, rateParameter);
    const float feedback = mod (context, feedbackParameter);
    const bool freezeOn = mod (context, freezeParameter) >= 0.5f;

    // Delay time in ms.
    double delayMs = 0.0;
    if (sync)
    {
        const double beatSeconds = 60.0 / guardedBpm (context.bpm);   // 3 s below 20 BPM
        const int index = std::clamp ((int) std::nearbyint (mod (context, divisionParameter)), 0, 23);
        delayMs = beatSeconds * divisionBeats (index) * 1000.0;
    }
    else
    {
        delayMs = mod (context, delayParameter);
    }

    // Freeze switches at block boundaries: the loop spans the delay, the wave spacing and one
    // grain, at least 128 samples, but never more than has been recorded.
    if (freezeOn != frozen)
    {
        freezeOffset = 0.0;
        int loop = 0;
        if (freezeOn)
        {
            loop = (int) std::ceil ((delayMs + waveSpacing + grainHold) * 0.001 * sampleRate);
            if (loop < 121)
                loop = 120;
            loop = std::min (loop + 8, lines.filled());
        }
        freezeLength = loop;
        frozen = freezeOn;
    }

    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const double maxDelay = std::max ((double) lines.size() - 2.0, 1.0);
    auto holdDelay = [maxDelay] (double d) { return std::clamp (d, 1.0, maxDelay); };
    const double msToSamples = 0.001 * sampleRate;
    const double baseDelay = holdDelay (delayMs * msToSamples);
    const double rightDelay = holdDelay (waveSpacing * msToSamples + baseDelay);

    const int newLength = std::max ((int) (grainHold * msToSamples), 8);
    const int newRamp = std::max ((int) (attack * msToSamples), 1);
    const double newSpeed = std::exp2 ((double) pitch / 12.0) * speedFactor;
    int spawnInterval = (int) (grainSpacing * msToSamples / std::max (density, 0.1f));
    if (spawnInterval < 2)
        spawnInterval = 1;

    const bool loopPlayable = frozen && freezeLength > 2;
    const double window = (double) (freezeLength - 1);

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    const float* rightIn = stereoBuffer ? right : left;

    int countdown = spawnCountdown;
    for (int i = 0; i < n; ++i)
    {
        const float dryL = left[i];
        const float dryR = rightIn[i];

        if (countdown > 1)
        {
            --countdown;
        }
        else
        {
            for (auto& grain : grains)
            {
                if (! grain.active)
                {
                    grain = { true, baseDelay, rightDelay, newSpeed, 0, newLength, newRamp, 1.0f / (float) newRamp };
                    break;
                }
            }
            countdown = spawnInterval;   // also when every grain is busy: that start is skipped
        }

        float sumL = 0.0f, sumR = 0.0f, weight = 0.0f;
        for (auto& grain : grains)
        {
            if (! grain.active)
                continue;

            const float q = std::max (0.0f, std::min (std::min (1.0f, (float) (grain.length - grain.age) * grain.inverseRamp),
                                                      (float) grain.age * grain.inverseRamp));

            float tapL = 0.0f, tapR = 0.0f;
            if (! frozen)
            {
                // A grain faster than 1 runs towards the write position (slower ones away from
                // it); the read stays between 1 sample and the line length - 2.
                tapL = lines.readLeft (holdDelay (grain.leftDelay));
                tapR = lines.readRight (holdDelay (grain.rightDelay));
            }
            else if (loopPlayable)
            {
                tapL = lines.readLeft (loopDelay (grain.leftDelay, freezeOffset, window));
                tapR = lines.readRight (loopDelay (grain.rightDelay, freezeOffset, window));
            }

            sumL += tapL * q;
            sumR += tapR * q;
            weight += q;

            grain.leftDelay += 1.0 - grain.speed;
            grain.rightDelay += 1.0 - grain.speed;
            if (++grain.age >= grain.length)
                grain.active = false;
        }

        float wetL = sumL, wetR = sumR;
        if (weight > 1.0f)
        {
            wetL /= weight;
            wetR /= weight;
        }

        if (frozen)
        {
            if (loopPlayable)
            {
                freezeOffset += 1.0;
                if (freezeOffset >= window)
                    freezeOffset -= window;
            }
        }
        else
        {
            lines.write (wetL * feedback + dryL, wetR * feedback + dryR);
        }

        left[i] = dryL + (wetL - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (wetR - dryR) * mix;
    }
    spawnCountdown = countdown;
}
} // namespace VondSlotDSP
