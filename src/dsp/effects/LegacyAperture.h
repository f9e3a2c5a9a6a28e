#pragma once

// APERTURE FILTER (type 0): the state-variable filter modes of the shared filter engine.

#include "dsp/Effect.h"
#include "dsp/engines/VondFilter.h"

namespace VondSlotDSP
{
class LegacyAperture final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::apertureFilter; }
    void prepare (double sampleRate, int blockSize) override { filter.prepare (sampleRate, blockSize); }
    void reset() override { filter.reset(); }
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    const VondFilter& engine() const noexcept { return filter; }

private:
    VondFilter filter;

    // The rows read in process, bound with the effect.
    Parameter typeParameter { *this, "type" };
    Parameter cutoffParameter { *this, "cutoff" };
    Parameter resonanceParameter { *this, "resonance" };
    Parameter driveParameter { *this, "drive" };
    Parameter mixParameter { *this, "mix" };
    Parameter biasParameter { *this, "bias" };
    Parameter keyTrackParameter { *this, "keyTrack" };
    Parameter envelopeParameter { *this, "envelope" };
    Parameter slopeParameter { *this, "slope" };
};
} // namespace VondSlotDSP
