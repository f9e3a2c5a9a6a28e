#pragma once

// VOWEL (type 2): the four-formant vowel filter of the shared filter engine.

#include "dsp/Effect.h"
#include "dsp/engines/VondFilter.h"

namespace VondSlotDSP
{
class LegacyVowel final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::vowel; }
    void prepare (double sampleRate, int blockSize) override { filter.prepare (sampleRate, blockSize); }
    void reset() override { filter.reset(); }
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    const VondFilter& engine() const noexcept { return filter; }

private:
    VondFilter filter;

    // The rows read in process, bound with the effect.
    Parameter resonanceParameter { *this, "resonance" };
    Parameter driveParameter { *this, "drive" };
    Parameter mixParameter { *this, "mix" };
    Parameter morphParameter { *this, "morph" };
    Parameter spreadParameter { *this, "spread" };
};
} // namespace VondSlotDSP
