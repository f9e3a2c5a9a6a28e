#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/SmoothedLfoRate.h"

namespace VondSlotDSP
{
// PHASER: 2 to 12 first-order all-pass sections per channel, their corner swept by a sine LFO
// around `centre` over +-3 x `depth` octaves, with feedback around the cascade.
class PhaserEffect final : public Effect
{
public:
    static constexpr int maxSections = 16;

    VondEffects::Type type() const override { return VondEffects::Type::phaser; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    float allpassState[2][maxSections] {};
    float lastOutput[2] {};
    SmoothedLfoRate rate;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter timingParameter { *this, "timing" };
    Parameter rateParameter { *this, "rate" };
    Parameter centreParameter { *this, "centre" };
    Parameter depthParameter { *this, "depth" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter stereoParameter { *this, "stereo" };
    Parameter stagesParameter { *this, "stages" };
    Parameter divisionParameter { *this, "division" };
};
} // namespace VondSlotDSP
