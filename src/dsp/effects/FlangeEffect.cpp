/*
 * Sweeps a short filtered delay per channel against the dry input, with the filtered signal fed
 * back into the lines. prepare sizes the lines and resets; process picks a free or tempo-synced
 * LFO rate once per block, then runs tap, filter, line write and mix for each sample. Line
 * contents, filter state, phase and the smoothed rate carry over between blocks.
 */
#include "dsp/effects/FlangeEffect.h"

#include "dsp/engines/DenormalFlush.h"
#include "dsp/engines/PhaseWrap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VondSlotDSP
{
namespace
{
// One LFO cycle in beats for each sync division: 1/32 .. 4 BARS.
constexpr double simpleSyncBeats[] = { 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0 };
} // namespace

void FlangeEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    safeSampleRate = std::max (newSampleRate, 1.0);
    // 30 ms at 48 kHz is 1440 samples, plus 8 spare.
    lines.prepare ((int) std::ceil (safeSampleRate * 30.0 * 0.001) + 8);
    reset();
}

void FlangeEffect::reset()
{
    lines.restart();
    lfoPhase = 0.0;
    toneLeft = toneRight = 0.0f;
    rate.reset();
}

void FlangeEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const float mix = mod (context, mixParameter);
    const bool sync = raw (timingParameter) >= 0.5f;
    const float freeRate = mod (context, rateParameter);
    const float baseDelay = mod (context, baseDelayParameter);
    const float depth = mod (context, depthParameter);
    const float feedback = mod (context, feedbackParameter);
    const float stereo = mod (context, stereoParameter);
    const float tone = mod (context, toneParameter);

    float target = freeRate;
    if (sync)
    {
        // Rounded to the nearest step and clamped, so the index stays inside the eight-entry
        // table; 3 selects one beat per cycle.
        const int index = std::clamp ((int) std::nearbyint (raw (divisionParameter)), 0, 7);
        target = SmoothedLfoRate::syncedRate (context.bpm, simpleSyncBeats[index]);
    }
    // Advanced once per block by all n samples; the resulting increment then holds for the whole
    // block.
    const double increment = rate.advance (target, n, sampleRate) / sampleRate;

    constexpr double twoPi = 2.0 * std::numbers::pi;
    // One-pole coefficient from the cutoff: tone 1000 at 48 kHz gives about 0.88, so each new tap
    // sample weighs about 0.12.
    const float a = (float) std::exp (-twoPi * tone / sampleRate);
    const double msToSamples = 0.001 * sampleRate;
    // Stereo 1 is half a cycle, which puts the two sweeps in opposition.
    const double stereoOffset = 0.5 * (double) stereo;

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    const float* rightIn = stereoBuffer ? right : left;

    double phase = lfoPhase;
    for (int i = 0; i < n; ++i)
    {
        const float dryL = left[i];
        const float dryR = rightIn[i];

        const float lfoL = (float) std::sin (twoPi * phase);
        const float lfoR = (float) std::sin (twoPi * VondPhase::wrap (phase + stereoOffset));
        // The sine is mapped to 0..1, so the delay never sweeps below the base: base 1 with depth
        // 4 covers 1 to 5 ms.
        const double delayL = (double) (((0.5f * lfoL + 0.5f) * depth + baseDelay)) * msToSamples;
        const double delayR = (double) (((0.5f * lfoR + 0.5f) * depth + baseDelay)) * msToSamples;

        const float tapL = lines.readLeft (delayL);
        const float tapR = lines.readRight (delayR);

        // Needs the previous sample's filter state, so the state is replaced only after both
        // channels are computed.
        const float wetL = tapL * (1.0f - a) + toneLeft * a;
        const float wetR = tapR * (1.0f - a) + toneRight * a;
        toneLeft = VondFlush::tiny (wetL);
        toneRight = VondFlush::tiny (wetR);

        // The filtered signal is what returns to the line, so repeats pass through the low-pass
        // again and grow duller.
        lines.write (wetL * feedback + dryL, wetR * feedback + dryR);

        left[i] = dryL + (wetL - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (wetR - dryR) * mix;

        phase = VondPhase::wrap (phase + increment);
    }
    // Kept for the next block, so the sweep goes on without a jump.
    lfoPhase = phase;
}
} // namespace VondSlotDSP
