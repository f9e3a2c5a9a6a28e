#pragma once

#include "dsp/Effect.h"

#include <vector>

namespace VondSlotDSP
{
// RESONATOR: a tuned feedback delay per channel, one period long, with a damped, tanh-saturated
// loop and a one-pole glide of the delay time (CLICK REDUCTION) for click-free retuning.
class LegacyResonator final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::resonator; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    double sampleRate = 48000.0;
    std::vector<float> lineLeft, lineRight;   // a quarter second each; sized in prepare only
    int writeIndex = 0;
    float loopLeft = 0.0f, loopRight = 0.0f;  // damped loop values
    float smoothedDelay = 0.0f;               // samples
    bool delayInitialised = false;

    // The rows read in process, bound with the effect.
    Parameter tuneParameter { *this, "tune" };
    Parameter mixParameter { *this, "mix" };
    Parameter clickReductionParameter { *this, "clickReduction" };
    Parameter decayParameter { *this, "decay" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter dampingParameter { *this, "damping" };
};
} // namespace VondSlotDSP
