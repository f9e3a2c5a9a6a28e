#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/DelayTap.h"

namespace VondSlotDSP
{
// HYPERPRISM CHORUS: 2 to 6 voices over one pair of 110 ms lines, each with its own LFO phase
// (`spread`) and sweep depth (`prism`); even voices read straight, odd voices crosswise, and the
// wet pair is recombined as mid/side.
class ChorusEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::hyperprismChorus; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    double safeSampleRate = 48000.0;
    VondDelayTap::StereoLines lines;
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter delayParameter { *this, "delay" };
    Parameter rateParameter { *this, "rate" };
    Parameter depthParameter { *this, "depth" };
    Parameter widthParameter { *this, "width" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter spreadParameter { *this, "spread" };
    Parameter prismParameter { *this, "prism" };
    Parameter voicesParameter { *this, "voices" };
};
} // namespace VondSlotDSP
