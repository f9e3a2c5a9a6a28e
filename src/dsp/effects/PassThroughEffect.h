#pragma once

#include "dsp/Effect.h"

namespace VondSlotDSP
{
// Stands in for an effect type whose algorithm has not landed yet: it leaves the audio
// unchanged. isBuilt() reports these types as not built.
class PassThroughEffect final : public Effect
{
public:
    explicit PassThroughEffect (VondEffects::Type t) : effectType (t) {}

    VondEffects::Type type() const override { return effectType; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::AudioBuffer<float>&, const Context&) override {}

private:
    VondEffects::Type effectType;
};
} // namespace VondSlotDSP
