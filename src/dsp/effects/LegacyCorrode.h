#pragma once

#include "dsp/Effect.h"

namespace VondSlotDSP
{
// CORRODE: a one-pole band limit, then sample-and-hold rate reduction, clipping normalised to
// the clip level, and bit reduction. A lower clip level raises the corroded signal (up to
// 12.5 times at the 0.08 floor).
class LegacyCorrode final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::corrode; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    struct Channel
    {
        float held = 0.0f;      // current output value
        float lowpass = 0.0f;   // band-limit filter state
        int hold = 0;           // samples left before the held value is renewed
    };

    double sampleRate = 48000.0;
    Channel left, right;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter amountParameter { *this, "amount" };
    Parameter bandLimitParameter { *this, "bandLimit" };
    Parameter downsampleParameter { *this, "downsample" };
    Parameter clipLevelParameter { *this, "clipLevel" };
};
} // namespace VondSlotDSP
