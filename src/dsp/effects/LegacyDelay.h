#pragma once

// AFTERIMAGE DELAY (type 8): the stereo tempo delay, with a start-up mute that keeps the wet
// path silent for one delay time after a reset and then fades it in over 50 ms.

#include "dsp/Effect.h"
#include "dsp/engines/StereoTempoDelay.h"

namespace VondSlotDSP
{
class LegacyDelay final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::afterimageDelay; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    StereoTempoDelay delay;
    double sampleRate = 48000.0;
    bool startPending = true;
    int startCountdown = -1;
    float startFade = 0.0f;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter toneParameter { *this, "tone" };
    Parameter pingPongParameter { *this, "pingPong" };
    Parameter freezeParameter { *this, "freeze" };
    Parameter timingParameter { *this, "timing" };
    Parameter timeParameter { *this, "time" };
    Parameter divisionParameter { *this, "division" };
    Parameter stereoOffsetParameter { *this, "stereoOffset" };
    Parameter diffusionParameter { *this, "diffusion" };
    Parameter bbdParameter { *this, "bbd" };
    Parameter bbdAgeParameter { *this, "bbdAge" };
    Parameter bbdClockParameter { *this, "bbdClock" };
    Parameter bbdStagesParameter { *this, "bbdStages" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter pitchWindowParameter { *this, "pitchWindow" };
    Parameter gateEnabledParameter { *this, "gateEnabled" };
    Parameter gateModeParameter { *this, "gateMode" };
    Parameter gateRepeatsParameter { *this, "gateRepeats" };
    Parameter gateTimeParameter { *this, "gateTime" };
    Parameter gateReleaseParameter { *this, "gateRelease" };
    Parameter gateCutoffParameter { *this, "gateCutoff" };
};
} // namespace VondSlotDSP
