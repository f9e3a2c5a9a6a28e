#pragma once

// RATCHET (type 7): captures a short stretch of the input when triggered (MIDI note-on, audio
// transient or both, each accepted with a chance) and lays it over the signal as a burst of
// repeats with progressive spacing, pitch and pan. The wet path saturates through tanh.

#include "dsp/Effect.h"
#include "dsp/engines/RatchetProcessor.h"

namespace VondSlotDSP
{
class LegacyRatchet final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::ratchet; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    const RatchetProcessor& engine() const noexcept { return processor; }

private:
    RatchetProcessor::Parameters readParameters (const Context& context) const;

    RatchetProcessor processor;
    float envelope = 0.0f;   // peak follower of the input
    int holdoff = 0;         // samples before an audio trigger may fire again

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter countParameter { *this, "count" };
    Parameter countMultiplierParameter { *this, "countMultiplier" };
    Parameter timingParameter { *this, "timing" };
    Parameter rateParameter { *this, "rate" };
    Parameter divisionParameter { *this, "division" };
    Parameter curveParameter { *this, "curve" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter panParameter { *this, "pan" };
    Parameter probabilityParameter { *this, "probability" };
    Parameter triggerParameter { *this, "trigger" };
    Parameter thresholdParameter { *this, "threshold" };
};
} // namespace VondSlotDSP
