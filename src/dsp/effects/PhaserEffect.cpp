/*
 * Sends each channel through a chain of first-order all-pass sections and blends the result with
 * the dry signal, which cancels wherever the two are in opposite phase. One LFO phase drives both
 * channels, the right one reading it at an offset. The phase, the section memory and the last
 * outputs carry over between blocks, so the sweep and the feedback continue without a break.
 */
#include "dsp/effects/PhaserEffect.h"

#include "dsp/engines/AllpassCascade.h"
#include "dsp/engines/DenormalFlush.h"
#include "dsp/engines/PhaseWrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VondSlotDSP
{
namespace
{
constexpr double simpleSyncBeats[] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };

constexpr float lowestCorner = 30.0f;
constexpr float highestCorner = 18000.0f;
} // namespace

void PhaserEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

void PhaserEffect::reset()
{
    lfoPhase = 0.0;
    for (auto& channel : allpassState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    lastOutput[0] = lastOutput[1] = 0.0f;
    rate.reset();
}

void PhaserEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), 2);
    // An empty block leaves the LFO where it was.
    if (n <= 0 || channels < 1)
        return;

    const float mix = mod (context, mixParameter);
    const bool sync = raw (timingParameter) >= 0.5f;
    const float freeRate = mod (context, rateParameter);
    const float centre = mod (context, centreParameter);
    const float depth = mod (context, depthParameter);
    const float feedback = mod (context, feedbackParameter);
    const float stereo = mod (context, stereoParameter);
    // The upper bound of 12 stays within the maxSections slots of each state row.
    const int sections = std::clamp ((int) std::nearbyint (mod (context, stagesParameter)), 2, 12);

    float target = freeRate;
    if (sync)
    {
        // The clamp keeps the index inside the eight-entry beat table.
        const int index = std::clamp ((int) std::nearbyint (raw (divisionParameter)), 0, 7);
        target = SmoothedLfoRate::syncedRate (context.bpm, simpleSyncBeats[index]);
    }
    const double increment = rate.advance (target, n, sampleRate) / sampleRate;

    constexpr double twoPi = 2.0 * std::numbers::pi;
    const float octaves = depth * 3.0f;
    // In LFO cycles: stereo = 1 puts the right channel half a cycle away, so its corner rises
    // while the left one falls.
    const double stereoOffset = 0.5 * (double) stereo;
    const bool sharedCoefficient = stereo == 0.0f;

    auto coefficientAt = [&] (double phase)
    {
        // The sweep is symmetrical in octaves: with centre 1000 and depth 1 it asks for 8000 at
        // the top and 125 at the bottom, and the corner limits are passed along with it.
        const float s = (float) std::sin (twoPi * VondPhase::wrap (phase));
        return VondAllpass::coefficient (centre * std::exp2 (s * octaves), sampleRate, lowestCorner, highestCorner);
    };

    float* data[2] = { buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr };

    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        const float gLeft = coefficientAt (phase);
        // Without an offset, or in mono, the left coefficient is reused, which saves a second sine
        // and exponential per sample.
        const float gRight = channels < 2 ? gLeft : (sharedCoefficient ? gLeft : coefficientAt (phase + stereoOffset));

        for (int c = 0; c < channels; ++c)
        {
            const float dry = data[c][i];
            // Feedback takes the wet output of the previous sample, before the mix, so the mix
            // setting does not alter the loop.
            const float x = dry + lastOutput[c] * feedback;
            const float y = VondAllpass::run (allpassState[c], sections, c == 0 ? gLeft : gRight, x);
            lastOutput[c] = y;
            data[c][i] = dry + (y - dry) * mix;
        }

        phase = VondPhase::wrap (phase + increment);
    }
    lfoPhase = phase;

    for (int c = 0; c < channels; ++c)
    {
        VondFlush::tiny (allpassState[c], maxSections);
        lastOutput[c] = VondFlush::tiny (lastOutput[c]);
    }
}
} // namespace VondSlotDSP
