/*
 * Multiplies the audio by a step-sequenced gain that follows the tempo. A clock counted in steps
 * runs through every sample: its whole part picks the step and the cycle, a new cycle may draw a
 * random pattern, and a new step may open a gate with its own level, start and length. A smoothed
 * gain then follows that gate. Clock, gate and gain persist between blocks, while the current step
 * and the random pattern are also published through atomics for display. While playback is stopped
 * the clock holds still and the edited step under it sets the gate.
 */
#include "dsp/effects/TranceGateEffect.h"

#include "dsp/engines/TempoGuard.h"
#include "parameters/Destinations.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
using TK = VondEffects::TargetKey;

// Beats per step of the 16 division choices, in choice order.
constexpr double tranceDivisionBeats[16] = {
    0.0625, 0.125, 0.25, 0.5, 1.0, 0.03125, 1.0 / 24.0, 1.0 / 12.0, 1.0 / 6.0, 1.0 / 3.0, 2.0 / 3.0,
    0.09375, 0.1875, 0.375, 0.75, 1.5
};

constexpr float soundingLevel = 0.0001f;

int nearest (float v) noexcept { return (int) std::nearbyint (v); }
} // namespace

TranceGateEffect::TranceGateEffect() = default;

void TranceGateEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    reset();
}

// A gateStart of -2 with one gate step ends before position 0, so the gate is closed until a step
// opens it. The gain starts at 1 and glides down from there instead of muting at once.
void TranceGateEffect::reset()
{
    stepPosition = 0.0;
    gain = 1.0f;
    std::fill (std::begin (randomPattern), std::end (randomPattern), 0.0f);
    std::fill (std::begin (steps), std::end (steps), 0.0f);
    // Relaxed order is enough because each value is read on its own; a reader may briefly see a
    // mix of old and new steps.
    for (auto& v : visualPattern)
        v.store (0.0f, std::memory_order_relaxed);
    useRandomPattern = false;
    currentStep.store (-1, std::memory_order_relaxed);
    lastCycle = lastStep = none;
    gateStart = -2.0;
    gateSteps = 1;
    gateLevel = 0.0f;
    autoMode = 0;
}

int TranceGateEffect::visualStep() const { return currentStep.load (std::memory_order_relaxed); }

float TranceGateEffect::visualPatternValue (int step) const
{
    return visualPattern[std::clamp (step, 0, 15)].load (std::memory_order_relaxed);
}

// GATE LENGTH takes the offsets of both its own key and the Step Length key.
float TranceGateEffect::readStepLength (const Context& c) const
{
    const auto& handle = stepLengthParameter.handle();
    float v = raw (stepLengthParameter);
    if (handle.parameter != nullptr)
    {
        // The two offsets are summed before being applied, so the base value is converted only
        // once.
        const float o = destinationOffset (c.engine, handle.destination)
                        + destinationOffset (c.engine, VondEffects::slotDestination (boundSlot(), TK::StepLength));
        v = offsetValue (handle, v, o);
    }

    return v < 0.02f ? 0.02f : std::min (v, 1.0f);
}

// Gives the gate's span in steps: 1 normally, or the distance to the next sounding step, wrapping
// at the pattern end. For levels 1, 0, 0, 1 step 0 gets 3 and step 3 gets 1; a lone sounding step
// gets all n. Probabilities are not considered, so a step that later fails to fire still limits
// the span.
int TranceGateEffect::nextGateSteps (const float* pattern, int k, int n, bool nextGateMode) noexcept
{
    if (! nextGateMode)
        return 1;
    for (int j = 1; j < n; ++j)
        if (pattern[(k + j) % n] > soundingLevel)
            return j;
    return n;
}

void TranceGateEffect::generateRandomPattern (int n)
{
    std::copy (std::begin (steps), std::end (steps), std::begin (randomPattern));

    for (int j = 0; j < n; ++j)
    {
        // Mode 2 draws each step as fully on or off. Mode 1 silences about half and gives the rest
        // a level from 0.15 up to 1.
        if (autoMode == 2)
            randomPattern[j] = randomState.nextBool() ? 1.0f : 0.0f;
        else if (! randomState.nextBool())
            randomPattern[j] = 0.0f;
        else
            randomPattern[j] = randomState.nextUnit() * 0.85f + 0.15f;
    }

    // The first step is forced full in about two cycles of three.
    if (randomState.nextUnsigned() / 2u > 715827882u)
        randomPattern[0] = 1.0f;

    for (int j = 0; j < 16; ++j)
        visualPattern[j].store (j < n ? randomPattern[j] : 0.0f, std::memory_order_relaxed);
}

void TranceGateEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const float mix = mod (context, mixParameter);
    const float L = readStepLength (context);
    const float smooth = mod (context, smoothParameter);
    const float depth = mod (context, depthParameter);
    const bool autoRandomise = raw (autoRandomiseParameter) >= 0.5f;
    const bool binary = raw (autoRandomiseBinaryParameter) >= 0.5f;
    const bool nextGateMode = raw (gateLengthModeParameter) >= 0.5f;
    const int d = std::clamp (nearest (mod (context, divisionParameter)), 0, 15);
    const int n = patternLengths[std::clamp (nearest (raw (patternLengthParameter)), 0, 6)];

    for (int j = 0; j < 16; ++j)
    {
        steps[j] = raw (stepParameters[(size_t) j]);
        probabilities[j] = std::clamp (raw (probabilityParameters[(size_t) j]), 0.0f, 1.0f);
    }

    const int mode = ! autoRandomise ? 0 : (binary ? 2 : 1);
    // Clearing lastCycle makes the next sample count as a new cycle, so a changed mode gets a
    // fresh pattern at once and not at the next wrap.
    if (mode != autoMode)
    {
        useRandomPattern = false;
        lastCycle = none;
        autoMode = mode;
    }
    if (! autoRandomise)
        useRandomPattern = false;

    if (context.restarted)
    {
        stepPosition = 0.0;
        lastCycle = none;
        useRandomPattern = false;
        gain = 1.0f;
        lastStep = none;
        gateStart = -2.0;
        gateSteps = 1;
        gateLevel = 0.0f;
    }

    const bool playing = context.playing;
    // Steps per sample: at 120 BPM, 48 kHz and 0.25 beats per step this is 1/6000, so a step lasts
    // 6000 samples.
    const double inc = playing ? guardedBpmFromOne (context.bpm) / (sampleRate * 60.0) / tranceDivisionBeats[d] : 0.0;

    const int numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    const int numChannels = std::min (buffer.getNumChannels(), 2);
    float* channels[2] = { numChannels > 0 ? buffer.getWritePointer (0) : nullptr,
                           numChannels > 1 ? buffer.getWritePointer (1) : nullptr };

    // Share of the remaining distance the gain covers per sample: 0.352 without smoothing, almost
    // immediate, down to 0.002 at full smoothing, a time constant of about 500 samples.
    const float coefficient = (1.0f - smooth) * 0.35f + 0.002f;
    double w = stepPosition;
    int step = currentStep.load (std::memory_order_relaxed);
    std::int64_t stoppedGateFor = none;   // the clock stands still when stopped: one lookup per block

    for (int i = 0; i < numSamples; ++i)
    {
        const auto J = (std::int64_t) std::floor (w);
        const std::int64_t cycle = J / n;
        int k = (int) (J % n);
        // The remainder takes the sign of J in C++, so this keeps the index within the pattern for
        // a negative step too.
        if (k < 0)
            k += n;

        if (cycle != lastCycle)
        {
            if (autoRandomise)
            {
                generateRandomPattern (n);
                useRandomPattern = true;
            }
            lastCycle = cycle;
        }

        step = k;

        if (playing)
        {
            // Runs once per step. A silent step, or one that fails its chance, leaves the earlier
            // gate to run out by itself.
            if (J != lastStep)
            {
                lastStep = J;
                const float* pattern = useRandomPattern ? randomPattern : steps;
                const float level = pattern[k];
                const float prob = probabilities[k];

                bool fire = false;
                if (prob >= 1.0f)
                    fire = true;
                else if (prob > 0.0f)
                    fire = prob > randomState.nextUnit(); // drawn whatever the level

                if (level > soundingLevel && fire)
                {
                    gateLevel = level;
                    gateStart = (double) J;
                    gateSteps = nextGateSteps (pattern, k, n, nextGateMode);
                }
            }
        }
        else
        {
            // Stopped: the edited step under the clock, without its probability.
            if (J != stoppedGateFor)
            {
                // Being local to the block, this marker makes each block look the step up again,
                // so edits are heard while stopped.
                stoppedGateFor = J;
                gateLevel = steps[k];
                gateStart = (double) J;
                gateSteps = nextGateSteps (steps, k, n, nextGateMode);
            }
        }

        // The length scales the whole span: 3 steps at L = 0.5 stay open for 1.5 steps.
        const float target = w < gateStart + std::max (gateSteps, 1) * (double) L ? gateLevel : 0.0f;
        // Depth sets how far the gate can pull down: at 0.8 a closed gate aims for 0.2, and a step
        // level of 0.5 for 0.2 + 0.4 = 0.6.
        gain += ((1.0f - depth) + target * depth - gain) * coefficient;

        const float g = gain * mix + (1.0f - mix);
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= g;

        w += inc;
    }

    // Keeps the fraction of a step, so timing does not depend on the block size.
    stepPosition = w;
    currentStep.store (step, std::memory_order_relaxed);
}
} // namespace VondSlotDSP
