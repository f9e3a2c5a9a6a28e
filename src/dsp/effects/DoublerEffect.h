#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/DelayTap.h"

namespace VondSlotDSP
{
// DOUBLER: one slowly wandering delayed copy per line (80 ms lines), the right voice 0.47 of a
// cycle behind the left, recombined as a mid/side pair of adjustable width.
class DoublerEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::doubler; }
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
    Parameter detuneParameter { *this, "detune" };
};
} // namespace VondSlotDSP
