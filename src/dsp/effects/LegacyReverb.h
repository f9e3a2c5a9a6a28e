#pragma once

// NULLSPACE REVERB (type 9): reads its slot's parameters and runs the gated reverb engine.

#include "dsp/Effect.h"
#include "dsp/engines/GatedReverb.h"

namespace VondSlotDSP
{
class LegacyReverb final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::nullspaceReverb; }
    void prepare (double sampleRate, int blockSize) override { reverb.prepare (sampleRate, blockSize); }
    void reset() override { reverb.reset(); }
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    GatedReverb reverb;
};
} // namespace VondSlotDSP
