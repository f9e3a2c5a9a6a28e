#pragma once

// COMB (type 1): the tuned feedback comb of the shared filter engine.

#include "dsp/Effect.h"
#include "dsp/engines/VondFilter.h"

namespace VondSlotDSP
{
class LegacyComb final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::comb; }
    void prepare (double sampleRate, int blockSize) override { filter.prepare (sampleRate, blockSize); }
    void reset() override { filter.reset(); }
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    const VondFilter& engine() const noexcept { return filter; }

private:
    VondFilter filter;

    // The rows read in process, bound with the effect.
    Parameter tuneParameter { *this, "tune" };
    Parameter mixParameter { *this, "mix" };
    Parameter biasParameter { *this, "bias" };
    Parameter keyTrackParameter { *this, "keyTrack" };
    Parameter dampingParameter { *this, "damping" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter clickReductionParameter { *this, "clickReduction" };
};
} // namespace VondSlotDSP
