/*
 * Turns each block into reverb in place, one chunk at a time. A chunk is copied dry, its peak and
 * the trigger decide the gate events, and the copy then runs through the pre-delay and a tanh into
 * the tank. The tank output feeds the pitch-shifted loop that returns to the tank input on the
 * next sample, and it is also filtered, gated and mixed with the dry copy. Once input and every
 * stored state are exactly zero, a shortcut skips the audio work but keeps positions, ramps and
 * gate moving. Before prepare the buffers are empty and process does nothing.
 */
#include "dsp/engines/GatedReverb.h"
#include "dsp/engines/FastMath.h"

#include "dsp/Effect.h"
#include "dsp/engines/DelayLineRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double twoPi = 6.283185307179586;

// The first two values are added to the room size and the damping, the third multiplies the width;
// each result is then clamped to 0..1.
struct AlgorithmBias
{
    float sizeBias, dampingBias, widthScale;
};

// The row order is the meaning of Parameters::algorithm, so moving a row changes what a stored
// index sounds like.
constexpr AlgorithmBias algorithms[GatedReverb::numAlgorithms] = {
    { -0.28f, 0.12f, 0.55f },  // ROOM
    { -0.15f, 0.05f, 0.72f },  // CHAMBER
    { -0.04f, -0.12f, 0.92f }, // PLATE
    { 0.08f, 0.0f, 1.0f },     // HALL
    { 0.18f, 0.08f, 1.0f },    // CATHEDRAL
    { 0.12f, -0.08f, 0.95f },  // DIFFUSION
    { 0.22f, -0.02f, 1.0f },   // RESONANT SPACE
    { 0.32f, 0.16f, 1.0f },    // VOID
};

// Compares bits rather than values: -0.0f equals 0 but fails here, as does the smallest denormal.
// The idle shortcut therefore starts only from an exact +0 state.
bool positiveZero (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

bool allPositiveZero (const float* data, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        if (! positiveZero (data[i]))
            return false;
    return true;
}

bool allPositiveZero (const std::vector<float>& v) noexcept { return allPositiveZero (v.data(), (int) v.size()); }

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
} // namespace

// The result is in beats; processChunk multiplies it by 60 / tempo. Index 3 at a guarded tempo of
// 120 gives 0.5 s x 1/3, about 167 ms.
double GatedReverb::gateDivisionBeats (int index) noexcept
{
    // The eight GATE DIVISION choices index the first eight entries directly, so the choice
    // labelled 1/4 gives 1/3 beat and 4 BARS gives 0.75 beat: stored presets rely on it.
    static constexpr double beats[11] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0, 0.75, 1.0, 2.0, 4.0 };
    return beats[std::clamp (index, 0, 10)];
}

float GatedReverb::roomSizeFor (const Parameters& p) noexcept
{
    const int alg = std::clamp (p.algorithm, 0, numAlgorithms - 1);
    const float dn = std::min ((float) std::log (1.0 + std::max (p.decaySeconds, 0.1f)) / 3.4339871f, 1.0f);   // ln 31: 30 s -> 1
    // With size 0.55, a decay of 4.5 s and HALL: dn = ln 5.5 / 3.434 = 0.496, so 0.3025 + 0.223 +
    // 0.08 gives about 0.606.
    return std::clamp (p.size * 0.55f + dn * 0.45f + algorithms[alg].sizeBias, 0.0f, 1.0f);
}

void GatedReverb::prepare (double newSampleRate, int blockSize)
{
    // The floor of 1 keeps the later divisions by the sample rate finite.
    sampleRate = std::max (newSampleRate, 1.0);

    // The tank always runs fully wet; its gains jump to those levels here rather than ramping
    // from the core's own defaults (dry 0.4) through the first 10 ms after every prepare.
    auto levels = core.getParameters();
    levels.wetLevel = 1.0f;
    levels.dryLevel = 0.0f;
    core.setParameters (levels);
    core.setSampleRate (sampleRate);

    // This length is also the chunk size in process, so host blocks of up to 8192 samples are
    // never split, whatever blockSize announced.
    const int length = std::max (blockSize, minimumBufferLength);
    dryBuffer.setSize (2, length, false, true, false);
    wetBuffer.setSize (2, length, false, true, false);

    // Half a second is more than the longest read: 250 ms of pre-delay plus 4 ms of motion. At 48
    // kHz that is 12192 samples in a ring of 24008.
    const auto preDelayLength = (size_t) std::ceil (sampleRate * 0.5) + 8;
    preDelayLeft.assign (preDelayLength, 0.0f);
    preDelayRight.assign (preDelayLength, 0.0f);

    gravityShifter.prepare (sampleRate);
    gravityFeedbackSmoother.prepare (sampleRate, 0.035);
    gravitySmoother.prepare (sampleRate, 0.04);

    lowCutFilter.setType (2);
    highCutFilter.setType (0);
    lowCutFilter.prepare (sampleRate);
    highCutFilter.prepare (sampleRate);

    reset();
}

void GatedReverb::reset() noexcept
{
    core.clear();
    dryBuffer.clear();
    wetBuffer.clear();
    std::fill (preDelayLeft.begin(), preDelayLeft.end(), 0.0f);
    std::fill (preDelayRight.begin(), preDelayRight.end(), 0.0f);
    preDelayIndex = 0;
    gravityShifter.clear();
    motionPhase = 0.0;
    gravityState[0] = gravityState[1] = 0.0f;
    // Both gravity ramps restart from 0, so after a reset the pitch shift and its feedback glide
    // up to their parameters.
    gravityFeedbackSmoother.setCurrentAndTarget (0.0f);
    gravitySmoother.setCurrentAndTarget (0.0f);
    lowCutFilter.reset();
    highCutFilter.reset();
    gateOpen = false;
    gateRemaining = 0.0;
    gateGain = 1.0f;
    // wetSilent starts false although everything was just cleared, so the first silent chunk is
    // still processed in full; the next one can scan at once because the countdown is 0.
    aboveThreshold = tailSilent = wetSilent = false;
    tailCheckCountdown = 0;
}

void GatedReverb::process (juce::AudioBuffer<float>& buffer, const Parameters& p, double bpm, bool trigger) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int chunk = bufferLength();
    if (numSamples <= 0 || numChannels < 1 || chunk < 1)
        return;

    float* const* channels = buffer.getArrayOfWritePointers();
    // A block of 20000 samples with 8192-sample buffers runs as 8192, 8192 and 3616. All state
    // carries over from chunk to chunk.
    for (int start = 0; start < numSamples; start += chunk)
    {
        processChunk (channels, numChannels, start, std::min (chunk, numSamples - start), p, bpm, trigger);
        trigger = false;   // the trigger belongs to the first chunk; each chunk detects its own threshold
    }
}

// Called on the idle path too, so the cutoffs keep following the parameters during silence. At 48
// kHz the high cut stays within 1000..21600 Hz.
void GatedReverb::updateFilters (const Parameters& p) noexcept
{
    lowCutFilter.setCutoff (std::clamp (p.lowCutHz, 20.0f, 2000.0f));
    float highCut = std::min (p.highCutHz, (float) (sampleRate * 0.45));
    if (p.highCutHz < 1000.0f)
        highCut = 1000.0f;
    highCutFilter.setCutoff (highCut);
}

// Advances the gate by numSamples: the hold counts down first, then the gain falls linearly to 0
// and the gate closes. With shapedOut null only the state moves; otherwise it must have room for
// numSamples values.
void GatedReverb::runGate (int numSamples, float releaseStep, float* shapedOut, float curveExponent) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        if (gateOpen)
        {
            // A fractional hold is rounded up: 2.5 lasts three samples before the release begins.
            if (gateRemaining > 0.0)
            {
                gateRemaining -= 1.0;
            }
            else
            {
                gateGain = std::max (gateGain - releaseStep, 0.0f);
                if (gateGain <= 0.0f)
                    gateOpen = false;
            }
        }

        if (shapedOut != nullptr)
        {
            const float c = std::clamp (gateGain, 0.0f, 1.0f);
            // The curve shapes only the output, while gateGain stays linear, so changing the curve
            // during a release bends it without altering its length. The test also avoids a pow
            // per sample during the hold.
            shapedOut[i] = (c == 1.0f || curveExponent == 1.0f) ? c : std::pow (c, curveExponent);
        }
    }
}

// Expects that the caller has found the input silent. Cheap tests come first, and the scan of the
// long buffers runs only when they pass and the countdown has expired.
bool GatedReverb::tankKnownSilent (int numSamples) noexcept
{
    // Latched by a successful scan and cleared by the next chunk that is processed in full, so
    // continued silence costs no further scans.
    if (tailSilent)
        return true;

    if (! (wetSilent && positiveZero (gravityState[0]) && positiveZero (gravityState[1])
           && lowCutFilter.stateIsPositiveZero() && highCutFilter.stateIsPositiveZero()
           && core.dampingStatesArePositiveZero()))
        return false;

    if (tailCheckCountdown <= 0)
    {
        if (allPositiveZero (preDelayLeft) && allPositiveZero (preDelayRight) && core.stateIsPositiveZero()
            && gravityShifter.buffersArePositiveZero())
        {
            tailSilent = true;
            return true;
        }
        // A failed scan is not repeated for a quarter of a second: at 48 kHz, 12000 samples, or 24
        // further calls of 512 that pass the cheap tests.
        tailCheckCountdown = (int) (sampleRate * 0.25);
        return false;
    }

    tailCheckCountdown -= numSamples;
    return false;
}

// n must not exceed bufferLength(). Gate events come before the idle test, so a trigger during
// silence still opens the gate.
void GatedReverb::processChunk (float* const* channels, int numChannels, int start, int n, const Parameters& p,
                                double bpm, bool trigger) noexcept
{
    const double sr = sampleRate;
    float* dryL = dryBuffer.getWritePointer (0);
    float* dryR = dryBuffer.getWritePointer (1);
    float* wetL = wetBuffer.getWritePointer (0);
    float* wetR = wetBuffer.getWritePointer (1);

    // The dry copy.
    const float* inL = channels[0] + start;
    // A mono block feeds the same signal to both sides of the tank; only the left result is
    // written back.
    const float* inR = numChannels >= 2 ? channels[1] + start : inL;
    std::copy (inL, inL + n, dryL);
    std::copy (inR, inR + n, dryR);

    // Gate length.
    const double gateSeconds = p.gateSync ? 60.0 / VondSlotDSP::guardedBpm (bpm) * gateDivisionBeats (p.gateDivision)
                                          : std::max ((double) p.gateLengthMs * 0.001, 0.005);

    // Threshold crossing.
    const float threshold = p.gateThresholdDb > -100.0f ? std::pow (10.0f, p.gateThresholdDb * 0.05f) : 0.0f;
    // One peak serves the whole chunk, so a crossing anywhere in it opens the gate from the
    // chunk's first sample.
    float blockPeak = 0.0f;
    for (int i = 0; i < n; ++i)
        blockPeak = std::max (blockPeak, std::max (std::abs (dryL[i]), std::abs (dryR[i])));
    const bool above = blockPeak >= threshold;
    // A sustained signal fires once; another event needs a chunk below the threshold in between.
    // At -28 dB the threshold is about 0.04.
    const bool rising = above && ! aboveThreshold;
    aboveThreshold = above;

    // Gate events.
    if (p.gateEnabled)
    {
        if (trigger || rising)
        {
            // Without sync, a length of 450 ms and a hold of 50 ms give 24000 samples at 48 kHz.
            const double hold = gateSeconds * sr + std::max (p.gateHoldMs, 0.0f) * sr * 0.001;
            const int retrigger = std::clamp (p.gateRetrigger, 0, 2);
            if (gateOpen && retrigger == 1)
            {
                // Only the time is extended, never shortened. A gate already in its release holds
                // at the gain it has reached, since gateGain is not touched.
                gateRemaining = std::max (hold, gateRemaining);
            }
            else if (! (gateOpen && retrigger == 2))
            {
                // Reached by a closed gate in every mode and by an open one in mode 0. Mode 2
                // ignores hits until the release has finished, because gateOpen stays true that
                // long.
                gateRemaining = hold;
                gateOpen = true;
                gateGain = 1.0f;
            }
        }
        else if (! gateOpen && gateRemaining <= 0.0)
        {
            gateGain = 0.0f;   // an enabled gate is silent until its first event
        }
    }
    else
    {
        gateOpen = false;
        gateGain = 1.0f;
        // Forgetting the crossing lets a signal that is already loud count as an event when the
        // gate is enabled.
        aboveThreshold = false;
    }

    // Tank parameters.
    const int alg = std::clamp (p.algorithm, 0, numAlgorithms - 1);
    // A fresh struct, so the wet and dry levels are written again; the dry signal is added only in
    // the final mix.
    VondReverbCore::Parameters tank;
    tank.roomSize = roomSizeFor (p);
    tank.damping = std::clamp (p.damping + algorithms[alg].dampingBias, 0.0f, 1.0f);
    tank.wetLevel = 1.0f;
    tank.dryLevel = 0.0f;
    tank.width = std::clamp (p.width * algorithms[alg].widthScale, 0.0f, 1.0f);
    tank.freezeMode = p.freeze ? 1.0f : 0.0f;
    core.setParameters (tank);

    // Pre-delay, motion and gravity.
    const int preLength = (int) preDelayLeft.size();
    double pre = std::clamp ((double) p.preDelayMs, 0.0, 250.0) * sr * 0.001;
    pre = std::min (pre, (double) (preLength - 4));
    if (pre < 1.0)
        pre = 1.0;
    const double rate = std::clamp ((double) p.motionRateHz, 0.01, 8.0);
    const double motionIncrement = rate * twoPi / sr;
    // At full depth the read point swings by 4 ms, 192 samples at 48 kHz, with left and right
    // moving in opposite directions.
    const double depth = sr * std::clamp ((double) p.motionDepth, 0.0, 1.0) * 0.004;
    gravityFeedbackSmoother.setTarget (std::clamp (p.gravityFeedback, 0.0f, 0.62f));
    gravitySmoother.setTarget (std::clamp (p.gravity, -12.0f, 12.0f));

    // The exponent lies within 0.25..4. Curve 0 gives 1, a straight release; at half gain, curve 1
    // gives 0.0625 and curve -1 about 0.84.
    const float curveExponent = p.gateCurve < -1.0f ? 0.25f : std::exp2 (2.0f * std::min (p.gateCurve, 1.0f));
    // At least one sample long, so a release of 0 ms closes the gate in a single step instead of
    // dividing by zero.
    const float releaseStep = 1.0f / (float) std::max ((double) std::max (p.gateReleaseMs, 0.0f) * sr * 0.001, 1.0);

    // Idle shortcut: silent input into a silent tank only moves phases, positions and the gate.
    if (allPositiveZero (dryL, n) && allPositiveZero (dryR, n) && tankKnownSilent (n))
    {
        for (int i = 0; i < n; ++i)
        {
            motionPhase += motionIncrement;
            if (motionPhase >= twoPi)
                motionPhase -= twoPi;
            gravityFeedbackSmoother.next();
            gravityShifter.silentAdvance (gravitySmoother.next(), 75.0f);
        }
        // The modulo also covers a chunk longer than the ring, and the 64-bit sum cannot overflow.
        preDelayIndex = (int) (((std::int64_t) preDelayIndex + n) % preLength);
        core.advancePositions (n);
        core.advanceSmoothers (n);
        updateFilters (p);
        if (p.gateEnabled)
            runGate (n, releaseStep, nullptr, curveExponent);
        // The channels need no write: their input is all zero and the wet signal would be too.
        return;
    }
    tailSilent = false;

    const double maxRead = (double) (preLength - 4);
    VondFast::Rotator motion;
    // Restarted from motionPhase in each chunk, so a rounding error in the rotator cannot build up
    // across chunks.
    motion.start (motionPhase, motionIncrement);
    for (int i = 0; i < n; ++i)
    {
        const double s = motion.sin();
        motion.advance();
        motionPhase += motionIncrement;
        if (motionPhase >= twoPi)
            motionPhase -= twoPi;

        const float gf = gravityFeedbackSmoother.next();
        const float g = gravitySmoother.next();
        const float m = std::min (std::abs (g) / 3.0f, 1.0f);
        // A gravity of 1.5 gives m = 0.5 and a quarter of the feedback; at 0 the loop is off.
        const float gfe = gf * m * m;   // the gravity feedback fades in over the first 3 semitones

        // A non-finite input sample would stay in the tank for good; it enters as silence.
        preDelayLeft[(size_t) preDelayIndex] = finiteOr (dryL[i], 0.0f);
        preDelayRight[(size_t) preDelayIndex] = finiteOr (dryR[i], 0.0f);
        const float readL = DelayLineRead::readBehind (preDelayLeft.data(), preLength, preDelayIndex,
                                                       std::clamp (pre + s * depth, 1.0, maxRead));
        const float readR = DelayLineRead::readBehind (preDelayRight.data(), preLength, preDelayIndex,
                                                       std::clamp (pre - s * depth, 1.0, maxRead));
        // gravityState still holds the previous sample's value, which closes the loop with one
        // sample of delay. The tanh bounds what enters the tank.
        const float tankL = VondFast::tanh (gravityState[0] * gfe * 0.88f + readL);
        const float tankR = VondFast::tanh (gravityState[1] * gfe * 0.88f + readR);
        if (++preDelayIndex >= preLength)
            preDelayIndex = 0;

        const auto out = core.processSample (tankL, tankR);

        auto shifted = gravityShifter.process (out.left, out.right, g, 75.0f);
        shifted.left = finiteOr (shifted.left, out.left);
        shifted.right = finiteOr (shifted.right, out.right);
        // Moves 82 % of the way to a tanh of mostly shifted signal, which keeps the state within
        // -1..1.
        gravityState[0] += (VondFast::tanh ((shifted.left * 0.88f + out.left * 0.12f) * 0.7f) - gravityState[0]) * 0.82f;
        gravityState[1] += (VondFast::tanh ((shifted.right * 0.88f + out.right * 0.12f) * 0.7f) - gravityState[1]) * 0.82f;
        // Needed even after the fallback above, because the tank output itself may be non-finite;
        // the loop then restarts from 0.
        gravityState[0] = finiteOr (gravityState[0], 0.0f);
        gravityState[1] = finiteOr (gravityState[1], 0.0f);

        // Taken before the shifter, so gravity is heard only through what the loop feeds back into
        // the tank.
        wetL[i] = out.left;
        wetR[i] = out.right;
    }

    // Finish: filters, silence flag, gate and mix.
    updateFilters (p);
    {
        juce::dsp::AudioBlock<float> block (wetBuffer);
        // Limited to n samples; filtering the rest of the buffer would push old contents through
        // the filter states.
        auto sub = block.getSubBlock (0, (size_t) n);
        lowCutFilter.process (juce::dsp::ProcessContextReplacing<float> (sub));
        highCutFilter.process (juce::dsp::ProcessContextReplacing<float> (sub));
    }
    // Measured before the gate, so a closed gate is not mistaken for a tank that has died away.
    wetSilent = allPositiveZero (wetL, n) && allPositiveZero (wetR, n);

    const float mixc = std::clamp (p.mix, 0.0f, 1.0f);
    const int outChannels = std::min (numChannels, 2);
    for (int i = 0; i < n; ++i)
    {
        float shaped = 1.0f;
        if (p.gateEnabled)
            runGate (1, releaseStep, &shaped, curveExponent);

        // The gate acts on the wet share only: a mix of 0.25 keeps 0.75 of the dry signal even
        // when the gate is closed.
        channels[0][start + i] = dryL[i] * (1.0f - mixc) + wetL[i] * shaped * mixc;
        if (outChannels > 1)
            channels[1][start + i] = dryR[i] * (1.0f - mixc) + wetR[i] * shaped * mixc;
    }
}
