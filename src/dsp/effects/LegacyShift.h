#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/FrequencyShifterProcessor.h"

namespace VondSlotDSP
{
// SHIFT: the frequency shifter driven by its slot's parameters.
class LegacyShift final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::shift; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    FrequencyShifterProcessor shifter;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter shiftParameter { *this, "shift" };
    Parameter fineParameter { *this, "fine" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter stereoParameter { *this, "stereo" };
};
} // namespace VondSlotDSP
