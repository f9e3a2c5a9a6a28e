/*
 * Runs a stereo feedback delay whose repeats can be filtered, degraded, pitch-shifted, gated or
 * frozen. Each block first settles the delay lengths and the mode changes, then derives constants,
 * and finally either takes a cheap idle route or runs the sample loop. The loop reads the lines,
 * filters, shifts the feedback, writes back and mixes the output. All routes share the write
 * position, the fill count and the run of written zeros, which together tell what is readable and
 * whether it is silent. prepare must run before process, which returns at once while the lines are
 * empty.
 */
#include "dsp/engines/StereoTempoDelay.h"
#include "dsp/engines/FastMath.h"

#include "dsp/Effect.h"
#include "dsp/engines/DelayLineRead.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float pi = 3.14159265358979f;

// Compares bits, so -0.0 and denormals count as signal. Skipping work on this test therefore
// cannot drop a tiny remainder.
bool isPositiveZero (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }
} // namespace

// Out-of-range indices take the nearest end of the table. Index 5 is half a beat, or 0.25 s at 120
// bpm.
double StereoTempoDelay::divisionBeats (int index) noexcept
{
    static constexpr double beats[numDivisions] = { 0.125, 1.0 / 6.0, 0.25, 1.0 / 3.0, 0.375, 0.5, 2.0 / 3.0, 0.75,
                                                    1.0, 4.0 / 3.0, 1.5, 2.0, 8.0 / 3.0, 3.0, 4.0, 6.0, 8.0 };
    return beats[std::clamp (index, 0, numDivisions - 1)];
}

// Free time is held to 1 ms to 2 s. Synced time has no upper limit here; process cuts it to what
// the line can hold.
double StereoTempoDelay::delaySeconds (const Parameters& p, double bpm) noexcept
{
    if (! p.sync)
        return std::clamp ((double) p.timeMs * 0.001, 0.001, 2.0);
    return 60.0 / VondSlotDSP::guardedBpm (bpm) * divisionBeats (p.division);
}

void StereoTempoDelay::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);
    // Sixty seconds per side, allocated here so that process never has to grow the lines. Eight
    // beats at 60 bpm need 8 s of it.
    const auto length = (size_t) std::ceil (sampleRate * 60.0) + 8;
    lineLeft.assign (length, 0.0f);
    lineRight.assign (length, 0.0f);

    // Placeholder lengths: with delayInitialised false, the first processed block replaces them
    // without a crossfade.
    currentDelay[0] = currentDelay[1] = targetDelay[0] = targetDelay[1] = sampleRate * 0.25;
    rampPosition = rampLength = 0;
    delayInitialised = false;

    pitchSmoother.prepare (sampleRate, 0.085);
    bbdAmount.prepare (sampleRate, 0.015);
    feedbackCompensation.prepare (sampleRate, 0.025);
    wetMix.prepare (sampleRate, 0.012);
    makeupGain.prepare (sampleRate, 0.04);

    repeatShifter.prepare (sampleRate);
    octaveShifter.prepare (sampleRate);

    // Pitch is set here but not in reset, so after a reset it continues from its last value.
    pitchSmoother.setCurrentAndTarget (0.0f);
    bbdAmount.setCurrentAndTarget (0.0f);
    feedbackCompensation.setCurrentAndTarget (1.0f);
    wetMix.setCurrentAndTarget (0.0f);
    makeupGain.setCurrentAndTarget (1.0f);

    reset();
}

void StereoTempoDelay::reset() noexcept
{
    // The lines keep their contents: filled = 0 makes them unreadable until rewritten.
    writeIndex = filled = 0;
    toneState[0] = toneState[1] = 0.0f;
    bbdHeld[0] = bbdHeld[1] = bbdOut[0] = bbdOut[1] = 0.0f;
    bbdCounter = 0;
    std::fill (std::begin (dcState), std::end (dcState), 0.0f);
    std::fill (std::begin (highPassState), std::end (highPassState), 0.0f);
    bbdLevel = cleanLevel = 0.0f;
    zeroRun = 0;

    repeatShifter.clear();
    octaveShifter.clear();

    makeupPending = frozen = false;
    // With a gate mode selected, the closed gate keeps the wet path shut after a reset until a
    // trigger arrives.
    gateOpen = gateClosing = gateCleared = false;
    gateCounter = 0.0;
    bbdWasOn = tailSilent = false;
    gateGain = 1.0f;
    // Zero makes the first idle block test the shifters immediately.
    tailCheckCountdown = 0;
    rampPosition = rampLength = 0;
    delayInitialised = false;

    bbdAmount.setCurrentAndTarget (0.0f);
    feedbackCompensation.setCurrentAndTarget (1.0f);
    wetMix.setCurrentAndTarget (0.0f);
    makeupGain.setCurrentAndTarget (1.0f);
}

// Until the line has filled once, a read is allowed only if its whole span has been written. With
// 100 samples filled, a delay of 99.5 rounds up to 100 and is read, while 100.5 rounds up to 101
// and returns 0. Once filled equals the length, every position is valid and the test is dropped.
float StereoTempoDelay::readLine (const std::vector<float>& line, double delay) const noexcept
{
    const int length = (int) line.size();
    delay = std::max (delay, 0.0);
    if (length < 2 || filled == 0)
        return 0.0f;
    // Never read what has not been written since the last reset or clear.
    if (filled < length && ! (delay >= 1.0 && std::ceil (delay) <= (double) filled))
        return 0.0f;
    return DelayLineRead::readBehind (line.data(), length, writeIndex, delay);
}

// Drops the audible tail when the gate has finished closing. Unlike reset, it leaves the write
// position, delay lengths, mix and gate state alone, because it is called in the middle of a
// block.
void StereoTempoDelay::clearWetState() noexcept
{
    filled = 0;
    toneState[0] = toneState[1] = 0.0f;
    bbdHeld[0] = bbdHeld[1] = bbdOut[0] = bbdOut[1] = 0.0f;
    bbdCounter = 0;
    repeatShifter.clear();
    octaveShifter.clear();
    bbdLevel = cleanLevel = 0.0f;
    makeupPending = false;
    std::fill (std::begin (dcState), std::end (dcState), 0.0f);
    std::fill (std::begin (highPassState), std::end (highPassState), 0.0f);
    makeupGain.setCurrentAndTarget (1.0f);
}

// Moves a crossfade along without reading the lines, for idle blocks. It must end the ramp in the
// same way as the sample loop, so that the delay in force does not depend on which route ran.
void StereoTempoDelay::advanceCrossfade() noexcept
{
    if (rampLength <= 0)
        return;
    if (++rampPosition >= rampLength)
    {
        currentDelay[0] = targetDelay[0];
        currentDelay[1] = targetDelay[1];
        rampPosition = rampLength = 0;
    }
}

// Advances the gate by one sample. Mode 1 stays open for the requested repeats plus a short lead:
// 4 repeats of 24000 samples at 48 kHz give 96000 + 1920 = 97920. Otherwise the open time is
// gateTimeMs. After that the gain falls linearly to 0, and the gate stays shut until process sees
// another trigger.
void StereoTempoDelay::runGate (double baseDelay, int repeats, float releaseSamples, int gateMode, float gateTimeMs) noexcept
{
    if (gateOpen && ! gateClosing)
    {
        gateCounter += 1.0;
        const double openLength = gateMode == 1
                                    ? std::min (sampleRate * 0.04, 0.12 * baseDelay) + repeats * baseDelay
                                    : sampleRate * (double) gateTimeMs * 0.001;
        if (gateCounter >= openLength)
            gateClosing = true;
    }

    if (gateClosing)
    {
        // releaseSamples must be at least 1, which process ensures; 72 lowers the gain by 1/72 per
        // sample.
        gateGain = std::max (gateGain - 1.0f / releaseSamples, 0.0f);
        if (gateGain <= 0.0f)
        {
            gateOpen = gateClosing = false;
            // gateCleared limits the clearing to once per opening; a new trigger rearms it.
            if (! gateCleared)
            {
                clearWetState();
                gateCleared = true;
            }
        }
    }
}

// Tells whether both shifters have run empty. The buffers are tested at most about every 0.1 s of
// idle time, and a positive answer is latched until a block takes the full route. In between it
// returns false, so processing continues and the shifters can drain.
bool StereoTempoDelay::wetPathSilent (int numSamples) noexcept
{
    if (tailSilent)
        return true;

    if (tailCheckCountdown <= 0)
    {
        if (repeatShifter.buffersArePositiveZero() && octaveShifter.buffersArePositiveZero())
        {
            tailSilent = true;
            return true;
        }
        tailCheckCountdown = (int) (sampleRate * 0.1);
        return false;
    }

    tailCheckCountdown -= numSamples;
    return false;
}

// Keeps everything that depends on time in step while there is nothing to hear, so that sound
// returning later meets the same positions as after full processing. The audio buffer is left
// untouched, as its first two channels are already zero.
void StereoTempoDelay::processIdle (int numSamples, double baseDelay, float windowMs, int repeats, float releaseSamples,
                                    int gateMode, float gateTimeMs) noexcept
{
    if (makeupPending)
    {
        makeupPending = false;
        makeupGain.setCurrentAndTarget (1.0f);
    }

    const int length = lineLength();
    for (int i = 0; i < numSamples; ++i)
    {
        wetMix.next();
        makeupGain.next();
        advanceCrossfade();
        repeatShifter.silentAdvance (pitchSmoother.next(), windowMs);
        if (gateMode != 0)
            runGate (baseDelay, repeats, releaseSamples, gateMode, gateTimeMs);

        // Zeros must really be written: a reset or a gate clear leaves old audio in the lines, and
        // raising filled without overwriting it would make it readable again.
        lineLeft[(size_t) writeIndex] = 0.0f;
        lineRight[(size_t) writeIndex] = 0.0f;
        zeroRun = std::min (zeroRun + 1, length);
        filled = std::min (filled + 1, length);
        if (++writeIndex >= length)
            writeIndex = 0;
    }
}

void StereoTempoDelay::process (juce::AudioBuffer<float>& buffer, const Parameters& p, double bpm, bool trigger) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    const int length = lineLength();
    if (length == 0 || numSamples <= 0 || numChannels < 1)
        return;

    const double sr = sampleRate;
    const double seconds = delaySeconds (p, bpm);

    // Base delay and the two line delays.
    const double maxDelay = (double) (length - 4);
    // The margin of 4 samples keeps the longest delay inside the line; the shortest is one sample,
    // since the loop reads before it writes.
    double d = std::min (seconds * sr, maxDelay);
    if (seconds * sr < 1.0)
        d = 1.0;
    const double so = std::clamp ((double) p.stereoOffset, -0.5, 0.5);
    // The offset moves the sides in opposite directions: 0.5 turns 24000 samples into 18600 on the
    // left and 29400 on the right.
    const double newDelay[2] = { std::clamp (d * (1.0 - 0.45 * so), 1.0, maxDelay),
                                 std::clamp (d * (1.0 + 0.45 * so), 1.0, maxDelay) };

    const bool freezeOn = p.freeze;
    if (! delayInitialised)
    {
        currentDelay[0] = targetDelay[0] = newDelay[0];
        currentDelay[1] = targetDelay[1] = newDelay[1];
        delayInitialised = true;
    }
    else if (! freezeOn && rampLength <= 0
             && (std::abs (newDelay[0] - currentDelay[0]) >= 0.5 || std::abs (newDelay[1] - currentDelay[1]) >= 0.5))
    {
        // A new length starts a crossfade of about 35 ms, at least 64 samples. Changes under half
        // a sample are ignored, and one that arrives during a ramp waits for a block that starts
        // after the ramp has ended.
        targetDelay[0] = newDelay[0];
        targetDelay[1] = newDelay[1];
        rampPosition = 0;
        rampLength = std::max (64, (int) (sr * 0.035));
    }

    // Bucket-brigade switching.
    if (bbdWasOn && ! p.bbd)
    {
        makeupPending = true;
        // Starting at the ratio of the two tracked levels avoids a jump in loudness when the model
        // is switched off: 0.1 against 0.25 gives 0.4.
        makeupGain.setCurrentAndTarget (std::clamp (bbdLevel / std::max (cleanLevel, 0.00001f), 0.2f, 1.0f));
    }
    else if (! bbdWasOn && p.bbd)
    {
        makeupPending = false;
        makeupGain.setCurrentAndTarget (1.0f);
        bbdCounter = 0;
        // The model starts from the present filter output instead of climbing from zero.
        bbdHeld[0] = bbdOut[0] = toneState[0];
        bbdHeld[1] = bbdOut[1] = toneState[1];
        std::fill (std::begin (dcState), std::end (dcState), 0.0f);
    }
    bbdWasOn = p.bbd;

    // Freeze and gate.
    const int gateMode = std::clamp (p.gateMode, 0, 2);
    if (! freezeOn)
    {
        if (gateMode != 0 && trigger)
        {
            // A trigger during the release reopens the gate at full gain and restarts its timing.
            gateOpen = true;
            gateClosing = gateCleared = false;
            gateCounter = 0.0;
            gateGain = 1.0f;
        }
        else if (gateMode == 0)
        {
            gateOpen = gateClosing = gateCleared = false;
            gateGain = 1.0f;
        }

        if (frozen)
        {
            // Playback resumes from the frozen lengths. This also cancels a ramp started earlier
            // in this block; a later block starts a fresh one if the wanted length differs.
            currentDelay[0] = frozenDelay[0];
            currentDelay[1] = frozenDelay[1];
            rampPosition = rampLength = 0;
        }
    }
    else
    {
        if (! frozen)
        {
            // Freezing closes the gate, so with a gate mode active the wet path needs a new
            // trigger after the freeze ends.
            gateOpen = gateClosing = gateCleared = false;
            gateCounter = 0.0;
            // During a crossfade the loop takes the length being approached. It is rounded to
            // whole samples, 24000.4 to 24000, so the recirculating audio does not depend on
            // fractional positions.
            const double* running = rampLength > 0 ? targetDelay : currentDelay;
            for (int c = 0; c < 2; ++c)
                frozenDelay[c] = std::clamp (std::round (running[c]), 1.0, maxDelay);
        }
        gateGain = 1.0f;
    }
    frozen = freezeOn;

    // Per-block constants.
    const float mixc = std::clamp (p.mix, 0.0f, 1.0f);
    const float fbc = std::clamp (p.feedback, 0.0f, 0.97f);
    const int stage = std::clamp (p.bbdStages, 0, 5);

    double toneHz = std::min ((double) p.tone, sr * 0.45);
    if (p.tone < 80.0f)
        toneHz = 80.0;
    if (p.bbd)
    {
        // Age and stage count darken the tone: age 0.5 at stage 0 gives 0.29, which takes 10000 Hz
        // to 7100 Hz. The reduction stops at 86 % and the result at 250 Hz.
        const double a = 0.58 * p.bbdAge + 0.28 * stage / 5.0;
        if (a >= 0.0)
            toneHz *= 1.0 - std::min (a, 0.86);
        toneHz = std::max (toneHz, 250.0);
    }
    // One-pole coefficient, the share of the old state kept per sample: 1000 Hz at 48 kHz gives
    // about 0.877, and a higher cutoff gives less.
    const float toneCoefficient = (float) std::exp (-2.0 * juce::MathConstants<double>::pi * toneHz / sr);

    // Without a chosen release the gate still fades over 1.5 ms, 72 samples at 48 kHz, instead of
    // cutting off.
    float releaseSamples = p.gateCutoff == 1 ? (float) (std::max (p.gateReleaseMs, 0.0f) * sr * 0.001) : (float) (sr * 0.0015);
    releaseSamples = std::max (releaseSamples, 1.0f);

    wetMix.setTarget (mixc);
    bbdAmount.setTarget (p.bbd ? 1.0f : 0.0f);
    if (p.bbd)
    {
        // Extra loop gain sets in above a feedback of 0.68 and grows quadratically: 0.825 gives
        // 1.26 and the maximum of 0.97 gives 2.05.
        const float c = std::clamp ((fbc - 0.68f) / 0.29f, 0.0f, 1.0f);
        feedbackCompensation.setTarget (1.0f + 1.05f * c * c);
    }
    else
    {
        feedbackCompensation.setCurrentAndTarget (1.0f);
    }

    const float c7 = (float) std::exp (-43.9823 / sr);
    const float c140 = (float) std::exp (-879.646 / sr);
    const float win = std::clamp (p.pitchWindow, 10.0f, 180.0f);
    const double twoWin = 2.0 * sr * win * 0.001;
    pitchSmoother.setTarget (std::clamp (p.pitch, -12.0f, 12.0f));

    const float clockC = p.bbdClock < 0.0f ? 0.0f : std::min (p.bbdClock, 1.0f);
    // The loop counts up to stride before it takes a new value, so a value is held for stride + 1
    // samples. Clock 1 at stage 5 gives 10.75, rounded to 11: one update every 12 samples.
    const int stride = (int) std::nearbyint (clockC * 8.0f + (float) stage * 0.55f);
    const float drive = p.bbdAge < 0.0f ? 1.0f : 1.0f + 2.6f * std::min (p.bbdAge, 1.0f);
    const float smooth = p.bbdClock < 0.0f ? 0.3f : (1.0f - std::min (p.bbdClock, 1.0f)) * 0.22f + 0.08f;
    // At most 35 % of the opposite echo enters each side's filter.
    const float dif = p.diffusion < 0.0f ? 0.0f : std::min (p.diffusion, 1.0f) * 0.35f;
    const int repeats = std::clamp (p.gateRepeats, 1, 32);
    const float gateTimeMs = std::max (p.gateTimeMs, 10.0f);

    // Switching the model off is not enough: its state is still needed until the fade has
    // finished.
    const bool bbdResting = ! p.bbd && bbdAmount.getCurrent() == 0.0f && ! bbdAmount.isSmoothing();
    if (bbdResting)
    {
        bbdHeld[0] = bbdHeld[1] = bbdOut[0] = bbdOut[1] = 0.0f;
        std::fill (std::begin (dcState), std::end (dcState), 0.0f);
        std::fill (std::begin (highPassState), std::end (highPassState), 0.0f);
    }

    // Idle shortcut: silent input into a silent delay keeps positions, smoothers, gate and the
    // repeat shifter's phase moving without any filtering or shifting.
    {
        // zeroRun >= filled means that every readable sample in both lines is exactly zero.
        bool idle = bbdResting && ! freezeOn && isPositiveZero (toneState[0]) && isPositiveZero (toneState[1])
                    && zeroRun >= filled;
        for (int c = 0; c < std::min (numChannels, 2) && idle; ++c)
        {
            const float* data = buffer.getReadPointer (c);
            for (int i = 0; i < numSamples; ++i)
                if (! isPositiveZero (data[i]))
                {
                    idle = false;
                    break;
                }
        }

        // wetPathSilent runs last because it counts down its own interval, which should pass only
        // during idle blocks.
        if (idle && wetPathSilent (numSamples))
        {
            processIdle (numSamples, d, win, repeats, releaseSamples, gateMode, gateTimeMs);
            return;
        }
        tailSilent = false;
    }

    const bool stereoBuffer = numChannels >= 2;
    float* outLeft = buffer.getWritePointer (0);
    float* outRight = stereoBuffer ? buffer.getWritePointer (1) : nullptr;

    // -1 lies outside the mix range, so the first sample computes its gains.
    float lastW = -1.0f, dryGain = 1.0f, wetGain = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = outLeft[i];
        const float inR = stereoBuffer ? outRight[i] : inL;

        // Echoes.
        float echoL, echoR;
        if (freezeOn)
        {
            echoL = readLine (lineLeft, frozenDelay[0]);
            echoR = readLine (lineRight, frozenDelay[1]);
        }
        else
        {
            echoL = readLine (lineLeft, currentDelay[0]);
            echoR = readLine (lineRight, currentDelay[1]);
            if (rampLength > 0)
            {
                // Two fixed read positions are blended rather than one being moved, which would
                // bend the pitch. The weight reaches 1 on the last step, so switching to the
                // target length makes no jump.
                const float targetL = readLine (lineLeft, targetDelay[0]);
                const float targetR = readLine (lineRight, targetDelay[1]);
                ++rampPosition;
                const float t = (float) rampPosition / (float) rampLength;
                echoL += t * (targetL - echoL);
                echoR += t * (targetR - echoR);
                if (rampPosition >= rampLength)
                {
                    currentDelay[0] = targetDelay[0];
                    currentDelay[1] = targetDelay[1];
                    rampPosition = rampLength = 0;
                }
            }
        }

        // Tone and diffusion.
        toneState[0] = toneState[0] * toneCoefficient + (echoL * (1.0f - dif) + echoR * dif) * (1.0f - toneCoefficient);
        toneState[1] = toneState[1] * toneCoefficient + (echoR * (1.0f - dif) + echoL * dif) * (1.0f - toneCoefficient);
        const float lpL = toneState[0], lpR = toneState[1];

        // Bucket-brigade model.
        const float b = bbdAmount.next();
        // After switch-off this branch keeps running until the fade reaches zero, as the blend
        // still uses its output.
        const bool bbdBranch = b > 0.0f || p.bbd;
        if (bbdBranch)
        {
            if (bbdCounter < stride)
            {
                ++bbdCounter;
            }
            else
            {
                bbdCounter = 0;
                // The noise follows the signal but never falls below 3 % of its range; it reaches
                // the full range once the two magnitudes sum to about 0.24.
                const float level = std::min ((std::abs (lpL) + std::abs (lpR)) * 4.0f + 0.03f, 1.0f);
                const float u = effectRandom.nextUnit();
                const float jitter = (2.0f * u - 1.0f) * p.bbdAge * 0.006f * level;
                // Dividing by drive cancels its gain for quiet signals, so drive mainly sets how
                // early loud ones saturate. The jitter has opposite signs on the two sides.
                bbdHeld[0] = VondFast::tanh (lpL * drive + jitter) / drive;
                bbdHeld[1] = VondFast::tanh (lpR * drive - jitter) / drive;
            }

            bbdOut[0] += (bbdHeld[0] - bbdOut[0]) * smooth;
            bbdOut[1] += (bbdHeld[1] - bbdOut[1]) * smooth;
            // An infinite value would stay in this recursion, so both stages restart from the
            // filtered echo.
            if (std::isinf (bbdOut[0]) || std::isinf (bbdOut[1]))
            {
                bbdHeld[0] = bbdOut[0] = lpL;
                bbdHeld[1] = bbdOut[1] = lpR;
            }

            // Both averages settle over roughly 500 samples; their ratio sets the makeup gain
            // after switch-off.
            bbdLevel += ((std::abs (bbdOut[0]) + std::abs (bbdOut[1])) * 0.5f - bbdLevel) * 0.002f;
            cleanLevel += ((std::abs (lpL) + std::abs (lpR)) * 0.5f - cleanLevel) * 0.002f;
        }

        // Makeup gain of the clean path after the model was switched off.
        if (makeupPending && ! p.bbd)
        {
            cleanLevel += ((std::abs (lpL) + std::abs (lpR)) * 0.5f - cleanLevel) * 0.002f;
            if ((i & 31) == 0 && ! freezeOn)
            {
                // Near silence or at a trigger the correction is no longer needed, and the gain
                // glides back to 1.
                if (cleanLevel < 0.001f || trigger)
                {
                    makeupPending = false;
                    makeupGain.setTarget (1.0f);
                }
                else
                {
                    makeupGain.setTarget (std::clamp (bbdLevel / std::max (cleanLevel, 0.00001f), 0.2f, 1.0f));
                }
            }
        }
        // Advanced every sample, so that a ramp back to 1 always completes.
        const float m = makeupGain.next();

        // Wet signal and the feedback source.
        const float wetL = b * bbdOut[0] + (1.0f - b) * lpL;
        const float wetR = b * bbdOut[1] + (1.0f - b) * lpR;
        const float fbL = p.pingPong ? wetR : wetL;
        const float fbR = p.pingPong ? wetL : wetR;

        // Repeat pitch.
        const float pitch = pitchSmoother.next();
        auto shifted = repeatShifter.process (fbL, fbR, pitch, win);
        if (! std::isfinite (shifted.left) || ! std::isfinite (shifted.right))
            shifted = { fbL, fbR };

        // Octave companion voice.
        if (bbdBranch)
        {
            // The companion fades in over the first semitone of shift, so it does not switch on
            // abruptly as the pitch leaves zero.
            const float amt = b * std::min (std::abs (pitch), 1.0f);
            if (amt > 0.0f)
            {
                // It sits an octave away on the other side of the original pitch: +7 gives -5, and
                // -5 gives +7.
                const auto o = octaveShifter.process (fbL, fbR, pitch >= 0.0f ? pitch - 12.0f : pitch + 12.0f, win);
                const float oL = finiteOr (o.left, 0.0f), oR = finiteOr (o.right, 0.0f);
                // One-pole high-pass at 140 Hz. Entries 0 and 1 hold the outputs, 2 and 3 the
                // previous inputs.
                highPassState[0] = c140 * (highPassState[0] + oL - highPassState[2]);
                highPassState[2] = oL;
                highPassState[1] = c140 * (highPassState[1] + oR - highPassState[3]);
                highPassState[3] = oR;
                // At full amount both voices are weighted 0.707 and then raised by 1.155, about
                // 0.816 each.
                const float theta = amt * pi / 4.0f;
                float sn, cs;
                VondFast::sincos (theta, sn, cs);
                const float gain = 1.0f + 0.15470004f * amt;
                shifted.left = (cs * shifted.left + sn * highPassState[0]) * gain;
                shifted.right = (cs * shifted.right + sn * highPassState[1]) * gain;
            }
            else
            {
                octaveShifter.zeroWrite();
            }
        }

        // Unshifted share.
        const float k = bbdBranch ? (twoWin > currentDelay[0] ? 0.65f : 0.15f) : 0.08f;
        // A long pitch window against a short delay calls for more unshifted signal: a 100 ms
        // window gives 9600 samples at 48 kHz, so a delay of 6000 uses 0.65 instead of 0.15.
        float sigL = shifted.left * (1.0f - k) + fbL * k;
        float sigR = shifted.right * (1.0f - k) + fbR * k;

        // 7 Hz DC blocker in the bucket-brigade feedback.
        if (p.bbd)
        {
            // Needs the previous input and output of each side, stored as pairs: left in 0 and 1,
            // right in 2 and 3.
            const float yL = finiteOr (sigL - dcState[0] + c7 * dcState[1], 0.0f);
            const float yR = finiteOr (sigR - dcState[2] + c7 * dcState[3], 0.0f);
            dcState[0] = sigL;
            dcState[1] = yL;
            dcState[2] = sigR;
            dcState[3] = yR;
            sigL = yL;
            sigR = yR;
        }

        // Feedback compensation.
        const float fcomp = feedbackCompensation.next();

        // Gate.
        float inGain = 1.0f, gateOut = 1.0f;
        if (gateMode != 0 && ! freezeOn)
        {
            // Runs before the line write, so that a gate closing on this sample already silences
            // it. The gain scales feedback and output; the input enters at full level until the
            // gate is shut.
            runGate (d, repeats, releaseSamples, gateMode, gateTimeMs);
            if (gateOpen || gateClosing)
                gateOut = gateGain;
            else
                inGain = gateOut = 0.0f;
        }

        // Line writes.
        float writeL, writeR;
        if (! freezeOn)
        {
            // In ping-pong the input enters on the left only, and the crossed feedback carries it
            // to the right on the next pass.
            const float leftInput = (p.pingPong && stereoBuffer) ? (inL + inR) * 0.5f : inL;
            const float rightInput = p.pingPong ? 0.0f : inR;
            const float g = fcomp * fbc * gateOut;
            // A non-finite input would otherwise live in the lines and the tone state for good.
            writeL = finiteOr (VondFast::tanh (leftInput * inGain + sigL * g), 0.0f);
            // The loop gain can exceed 1, up to 0.97 * 2.05, or about 1.99; the saturation keeps
            // the repeats bounded.
            writeR = finiteOr (VondFast::tanh (rightInput * inGain + sigR * g), 0.0f);
        }
        else
        {
            // A frozen loop takes no input and writes back the raw echo, so repeated passes are
            // neither filtered nor shifted. In ping-pong the sides swap on each pass.
            writeL = std::clamp (finiteOr (p.pingPong ? echoR : echoL, 0.0f), -1.25f, 1.25f);
            writeR = std::clamp (finiteOr (p.pingPong ? echoL : echoR, 0.0f), -1.25f, 1.25f);
        }
        lineLeft[(size_t) writeIndex] = writeL;
        lineRight[(size_t) writeIndex] = writeR;

        // Fill and silence tracking.
        filled = std::min (filled + 1, length);
        zeroRun = (isPositiveZero (writeL) && isPositiveZero (writeR)) ? std::min (zeroRun + 1, length) : 0;

        // Output: an equal-power blend of dry and wet.
        const float w = wetMix.next();
        if (w != lastW)
        {
            lastW = w;
            dryGain = std::cos (w * pi / 2.0f);
            wetGain = std::sin (w * pi / 2.0f);
        }
        // The output is taken before the shifter, so the first echo keeps its pitch and each trip
        // through the feedback adds the shift again. The makeup gain touches the clean share
        // alone, and the gate leaves the dry signal unaffected.
        const float wetOutL = b * bbdOut[0] + (1.0f - b) * lpL * m;
        const float wetOutR = b * bbdOut[1] + (1.0f - b) * lpR * m;
        outLeft[i] = inL * dryGain + wetOutL * wetGain * gateOut;
        if (stereoBuffer)
            outRight[i] = inR * dryGain + wetOutR * wetGain * gateOut;

        if (++writeIndex >= length)
            writeIndex = 0;
    }
}
