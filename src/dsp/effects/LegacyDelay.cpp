/*
 * Feeds the parameters to a StereoTempoDelay and, after a reset, overrides their mix until the
 * start-up mute has run out. The mute goes from measuring the delay time to counting it down and
 * then to fading in, with its state kept in startPending, startCountdown and startFade. It
 * advances once per block, so block size sets its resolution.
 */
#include "dsp/effects/LegacyDelay.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
int roundedIndex (float value) noexcept { return (int) std::nearbyint (value); }
} // namespace

void LegacyDelay::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    delay.prepare (sampleRate);
    reset();
}

void LegacyDelay::reset()
{
    delay.reset();
    startPending = true;
    // -1 means not yet measured: the delay time depends on parameters and tempo that only process
    // knows.
    startCountdown = -1;
    startFade = 0.0f;
}

void LegacyDelay::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    StereoTempoDelay::Parameters p;
    p.mix = mod (context, mixParameter);
    p.feedback = mod (context, feedbackParameter);
    p.tone = mod (context, toneParameter);
    p.pingPong = raw (pingPongParameter) >= 0.5f;
    p.freeze = mod (context, freezeParameter) >= 0.5f;
    p.sync = raw (timingParameter) >= 0.5f;
    p.timeMs = mod (context, timeParameter);
    p.division = roundedIndex (mod (context, divisionParameter));
    p.stereoOffset = mod (context, stereoOffsetParameter);
    p.diffusion = mod (context, diffusionParameter);
    p.bbd = raw (bbdParameter) >= 0.5f;
    p.bbdAge = raw (bbdAgeParameter);
    p.bbdClock = raw (bbdClockParameter);
    p.bbdStages = std::clamp (roundedIndex (raw (bbdStagesParameter)), 0, 5);
    p.pitch = mod (context, pitchParameter);
    p.pitchWindow = mod (context, pitchWindowParameter);
    const bool gateEnabled = mod (context, gateEnabledParameter) >= 0.5f;
    const int gateMode = std::clamp (roundedIndex (raw (gateModeParameter)), 0, 2);
    // A disabled gate is passed on as mode 0, whatever mode is selected.
    p.gateMode = gateEnabled ? gateMode : 0;
    p.gateRepeats = std::clamp (roundedIndex (mod (context, gateRepeatsParameter)), 1, 32);
    p.gateTimeMs = std::max (mod (context, gateTimeParameter), 10.0f);
    p.gateReleaseMs = raw (gateReleaseParameter);
    p.gateCutoff = std::clamp (roundedIndex (raw (gateCutoffParameter)), 0, 1);

    // Start-up mute: no echo of whatever the lines held before the reset can sound.
    const int numSamples = buffer.getNumSamples();
    // A mix at zero ends the mute for good, so raising it later brings in the wet path without a
    // fade.
    if (p.mix <= 0.0001f)
    {
        startPending = false;
        startCountdown = 0;
        startFade = 1.0f;
    }
    else if (startPending)
    {
        if (startCountdown < 0)
        {
            // Measured once, on the first audible block after a reset; later tempo or time changes
            // do not alter the countdown. 0.5 s at 48 kHz gives 24000 samples, or 47 muted blocks
            // of 512.
            const double seconds = std::min (StereoTempoDelay::delaySeconds (p, context.bpm), 4.1);
            startCountdown = std::max (0, (int) (seconds * sampleRate));
        }

        if (startCountdown > 0)
        {
            startCountdown = std::max (0, startCountdown - numSamples);
            p.mix = 0.0f;
        }
        else
        {
            // One gain step per block: 512 samples at 48 kHz add 512 / 2400, about 0.21, so the
            // fifth block reaches full mix.
            startFade = std::min (startFade + (float) (numSamples / (sampleRate * 0.05)), 1.0f);
            p.mix *= startFade;
            if (startFade >= 1.0f)
                startPending = false;
        }
    }

    delay.process (buffer, p, context.bpm, context.onset || context.noteOn);
}
} // namespace VondSlotDSP
