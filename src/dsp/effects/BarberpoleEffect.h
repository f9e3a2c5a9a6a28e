#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/SmoothedLfoRate.h"

#include <atomic>

namespace VondSlotDSP
{
// BARBERPOLE PHASER: per channel two all-pass cascades half a sweep apart, each climbing
// exponentially from 80 Hz across its cycle, crossfaded with a raised cosine so the notches
// seem to move endlessly up (or down).
class BarberpoleEffect final : public Effect
{
public:
    static constexpr int maxSections = 16;

    VondEffects::Type type() const override { return VondEffects::Type::barberpolePhaser; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    // Message thread, while process may run: the sweep position at the end of the last block.
    float visualPhase() const override { return displayPhase.load (std::memory_order_relaxed); }

private:
    enum Cascade { aLeft = 0, aRight, bLeft, bRight };

    double sampleRate = 48000.0;
    double sweepPhase = 0.0;
    float allpassState[4][maxSections] {};
    float lastOutput[4] {};
    std::atomic<float> displayPhase { 0.0f };   // written by the audio thread, polled by the interface
    SmoothedLfoRate rate;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter depthParameter { *this, "depth" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter spreadParameter { *this, "spread" };
    Parameter timingParameter { *this, "timing" };
    Parameter rateParameter { *this, "rate" };
    Parameter stagesParameter { *this, "stages" };
    Parameter directionParameter { *this, "direction" };
    Parameter divisionParameter { *this, "division" };
};
} // namespace VondSlotDSP
