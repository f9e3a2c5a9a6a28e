/*
 * Wraps a GatedReverb as an Effect: prepare and reset go straight to the engine, and process
 * converts the bound rows to engine parameters for each block.
 */
#pragma once

// NULLSPACE REVERB (type 9): reads its slot's parameters and runs the gated reverb engine.

#include "dsp/Effect.h"
#include "dsp/engines/GatedReverb.h"

namespace VondSlotDSP
{
// Holds no state beyond the engine and the parameter bindings, so reset has nothing else to clear.
class LegacyReverb final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::nullspaceReverb; }
    void prepare (double sampleRate, int blockSize) override { reverb.prepare (sampleRate, blockSize); }
    void reset() override { reverb.reset(); }
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    GatedReverb reverb;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    // Read unmodulated and rounded to an integer choice.
    Parameter algorithmParameter { *this, "algorithm" };
    Parameter preDelayParameter { *this, "preDelay" };
    Parameter sizeParameter { *this, "size" };
    Parameter decayParameter { *this, "decay" };
    Parameter dampingParameter { *this, "damping" };
    Parameter widthParameter { *this, "width" };
    // Both cut frequencies are read unmodulated, so they stay fixed while other rows are being
    // modulated.
    Parameter lowCutParameter { *this, "lowCut" };
    Parameter highCutParameter { *this, "highCut" };
    Parameter motionRateParameter { *this, "motionRate" };
    Parameter motionDepthParameter { *this, "motionDepth" };
    Parameter gravityParameter { *this, "gravity" };
    Parameter gravityFeedbackParameter { *this, "gravityFeedback" };
    // Counts as on from 0.5 upwards, after modulation.
    Parameter freezeParameter { *this, "freeze" };
    Parameter gateEnabledParameter { *this, "gateEnabled" };
    // Selects gate sync from 0.5 upwards, read unmodulated.
    Parameter gateTimingParameter { *this, "gateTiming" };
    Parameter gateLengthParameter { *this, "gateLength" };
    // Rounded after modulation, so a sweep moves in whole steps.
    Parameter gateDivisionParameter { *this, "gateDivision" };
    Parameter gateHoldParameter { *this, "gateHold" };
    Parameter gateReleaseParameter { *this, "gateRelease" };
    Parameter gateThresholdParameter { *this, "gateThreshold" };
    Parameter gateRetriggerParameter { *this, "gateRetrigger" };
    Parameter gateCurveParameter { *this, "gateCurve" };
};
} // namespace VondSlotDSP
