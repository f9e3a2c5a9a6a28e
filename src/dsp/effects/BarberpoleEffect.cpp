/*
 * Runs two all-pass cascades per channel, half a sweep apart, and fades between them so that each
 * is silent when its sweep jumps back. A block first turns its controls into constants, then works
 * sample by sample through corner coefficients, cascades, blend and phase step. The sweep phase,
 * cascade states and last outputs carry over between blocks, while an atomic copy of the phase
 * serves the display.
 */
#include "dsp/effects/BarberpoleEffect.h"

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
// One sweep cycle in beats for each division: 1/32, 1/32T, 1/32D, 1/16, ... 1/1, 1/1T, 1/1D.
constexpr double barberDivisionBeats[] = {
    0.125, 1.0 / 12.0, 0.1875, 0.25, 1.0 / 6.0, 0.375, 0.5, 1.0 / 3.0, 0.75,
    1.0,   2.0 / 3.0,  1.5,    2.0,  4.0 / 3.0, 3.0,   4.0, 8.0 / 3.0, 6.0
};

constexpr float bottomFrequency = 80.0f;
constexpr float lowestCorner = 20.0f;
constexpr float highestCorner = 19000.0f;
} // namespace

void BarberpoleEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

// Clears all four cascades over their full length, whatever stage count is in use, so raising the
// count later meets no stale state.
void BarberpoleEffect::reset()
{
    sweepPhase = 0.0;
    displayPhase.store (0.0f, std::memory_order_relaxed);
    for (auto& cascade : allpassState)
        std::fill (std::begin (cascade), std::end (cascade), 0.0f);
    std::fill (std::begin (lastOutput), std::end (lastOutput), 0.0f);
    rate.reset();
}

void BarberpoleEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = buffer.getNumSamples();
    // An empty block still publishes the phase but advances neither the sweep nor the rate.
    if (n <= 0 || buffer.getNumChannels() < 1)
    {
        displayPhase.store ((float) sweepPhase, std::memory_order_relaxed);
        return;
    }

    const float mix = mod (context, mixParameter);
    const float depth = mod (context, depthParameter);
    const float feedback = mod (context, feedbackParameter);
    const float spread = mod (context, spreadParameter);
    const bool sync = raw (timingParameter) >= 0.5f;
    const float freeRate = mod (context, rateParameter);
    // The upper limit keeps the cascade inside its row of allpassState.
    const int sections = std::clamp ((int) std::nearbyint (mod (context, stagesParameter)), 4, maxSections);
    const bool up = mod (context, directionParameter) >= 0.5f;

    float target = freeRate;
    if (sync)
    {
        // The limits match the 18 entries of barberDivisionBeats.
        const int index = std::clamp ((int) std::nearbyint (raw (divisionParameter)), 0, 17);
        target = SmoothedLfoRate::syncedRate (context.bpm, barberDivisionBeats[index]);
    }
    // Dividing by the sample rate turns cycles per second into cycles per sample: 0.48 Hz at 48
    // kHz gives 0.00001.
    const double magnitude = rate.advance (target, n, sampleRate) / sampleRate;
    const double increment = up ? magnitude : -magnitude;

    constexpr double twoPi = 2.0 * std::numbers::pi;
    // With spread 1 and depth 0.5 the range is 1.5 octaves, so a cycle climbs from 80 Hz to about
    // 226 Hz.
    const float octaves = spread * 3.0f * depth;   // sweep range across one cycle
    auto coefficientAt = [&] (double x)
    {
        return VondAllpass::coefficient (bottomFrequency * std::exp2 ((float) x * octaves), sampleRate, lowestCorner, highestCorner);
    };

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* data[2] = { buffer.getWritePointer (0), stereoBuffer ? buffer.getWritePointer (1) : nullptr };
    const int channels = stereoBuffer ? 2 : 1;

    double t = sweepPhase;
    for (int i = 0; i < n; ++i)
    {
        // At t = 0, where cascade A jumps from the top of its range to the bottom, w is 0; at t =
        // 0.5, where B jumps, w is 1 and B's share is 0. Changing either offset alone would make
        // the jumps audible.
        const float w = (float) (0.5 - 0.5 * std::cos (twoPi * t));   // weight of cascade A
        const float gA = coefficientAt (t);
        const float gB = coefficientAt (VondPhase::wrap (t + 0.5));

        for (int c = 0; c < channels; ++c)
        {
            const float d = data[c][i];
            const int a = c == 0 ? aLeft : aRight;
            const int b = c == 0 ? bLeft : bRight;

            // Each cascade is fed its own output from the previous sample, so the two sweeps never
            // mix inside the feedback path.
            const float outA = VondAllpass::run (allpassState[a], sections, gA, d + lastOutput[a] * feedback);
            const float outB = VondAllpass::run (allpassState[b], sections, gB, d + lastOutput[b] * feedback);
            lastOutput[a] = outA;
            lastOutput[b] = outB;

            data[c][i] = d + (outA * w + outB * (1.0f - w) - d) * mix;
        }

        t = VondPhase::wrap (t + increment);   // a falling sweep wraps from 0 to just below 1
    }

    // Covers sections beyond the current stage count too, so no decaying remainder lingers there
    // as slow denormal numbers.
    for (int k = 0; k < 4; ++k)
    {
        VondFlush::tiny (allpassState[k], maxSections);
        lastOutput[k] = VondFlush::tiny (lastOutput[k]);
    }

    sweepPhase = t;
    displayPhase.store ((float) t, std::memory_order_relaxed);
}
} // namespace VondSlotDSP
