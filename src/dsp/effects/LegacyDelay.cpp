#include "dsp/effects/LegacyDelay.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr auto delayType = VondEffects::Type::afterimageDelay;
using Key = VondEffects::TargetKey;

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
    startCountdown = -1;
    startFade = 0.0f;
}

void LegacyDelay::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    StereoTempoDelay::Parameters p;
    p.mix = mod (context, delayType, "mix", Key::Mix);
    p.feedback = mod (context, delayType, "feedback", Key::Feedback);
    p.tone = mod (context, delayType, "tone", Key::Tone);
    p.pingPong = raw (context, delayType, "pingPong") >= 0.5f;
    p.freeze = mod (context, delayType, "freeze", Key::Freeze) >= 0.5f;
    p.sync = raw (context, delayType, "timing") >= 0.5f;
    p.timeMs = mod (context, delayType, "time", Key::Time);
    p.division = roundedIndex (mod (context, delayType, "division", Key::Division));
    p.stereoOffset = mod (context, delayType, "stereoOffset", Key::Stereo);
    p.diffusion = mod (context, delayType, "diffusion", Key::Depth);
    p.bbd = raw (context, delayType, "bbd") >= 0.5f;
    p.bbdAge = raw (context, delayType, "bbdAge");
    p.bbdClock = raw (context, delayType, "bbdClock");
    p.bbdStages = std::clamp (roundedIndex (raw (context, delayType, "bbdStages")), 0, 5);
    p.pitch = mod (context, delayType, "pitch", Key::Pitch);
    p.pitchWindow = mod (context, delayType, "pitchWindow", Key::Window);
    const bool gateEnabled = mod (context, delayType, "gateEnabled", Key::GateOnOff) >= 0.5f;
    const int gateMode = std::clamp (roundedIndex (raw (context, delayType, "gateMode")), 0, 2);
    p.gateMode = gateEnabled ? gateMode : 0;
    p.gateRepeats = std::clamp (roundedIndex (mod (context, delayType, "gateRepeats", Key::GateRepeats)), 1, 32);
    p.gateTimeMs = std::max (mod (context, delayType, "gateTime", Key::GateLength), 10.0f);
    p.gateReleaseMs = raw (context, delayType, "gateRelease");
    p.gateCutoff = std::clamp (roundedIndex (raw (context, delayType, "gateCutoff")), 0, 1);

    // Start-up mute: no echo of whatever the lines held before the reset can sound.
    const int numSamples = buffer.getNumSamples();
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
            startFade = std::min (startFade + (float) (numSamples / (sampleRate * 0.05)), 1.0f);
            p.mix *= startFade;
            if (startFade >= 1.0f)
                startPending = false;
        }
    }

    delay.process (buffer, p, context.bpm, context.onset || context.noteOn);
}
} // namespace VondSlotDSP
