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
};
} // namespace VondSlotDSP
