/*
 * Gathers the parameter rows into one GatedReverb::Parameters per block and passes it to the
 * reverb with the tempo and a trigger flag. No audio state is kept here; it all lives in the
 * engine.
 */
#include "dsp/effects/LegacyReverb.h"

#include <cmath>

namespace VondSlotDSP
{
namespace
{
// In the default rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes
// 4. The result is not limited to a range here.
int roundedIndex (float value) noexcept { return (int) std::nearbyint (value); }
} // namespace

void LegacyReverb::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    GatedReverb::Parameters p;
    p.mix = mod (context, mixParameter);
    p.algorithm = roundedIndex (raw (algorithmParameter));
    p.preDelayMs = mod (context, preDelayParameter);
    p.size = mod (context, sizeParameter);
    p.decaySeconds = mod (context, decayParameter);
    p.damping = mod (context, dampingParameter);
    p.width = mod (context, widthParameter);
    p.lowCutHz = raw (lowCutParameter);
    p.highCutHz = raw (highCutParameter);
    p.motionRateHz = mod (context, motionRateParameter);
    p.motionDepth = mod (context, motionDepthParameter);
    p.gravity = mod (context, gravityParameter);
    p.gravityFeedback = mod (context, gravityFeedbackParameter);
    // Modulation can flip this switch, as it can gateEnabled; gateSync follows its stored value
    // only.
    p.freeze = mod (context, freezeParameter) >= 0.5f;
    p.gateEnabled = mod (context, gateEnabledParameter) >= 0.5f;
    p.gateSync = raw (gateTimingParameter) >= 0.5f;
    p.gateLengthMs = mod (context, gateLengthParameter);
    p.gateDivision = roundedIndex (mod (context, gateDivisionParameter));
    p.gateHoldMs = mod (context, gateHoldParameter);
    p.gateReleaseMs = raw (gateReleaseParameter);
    p.gateThresholdDb = mod (context, gateThresholdParameter);
    p.gateRetrigger = roundedIndex (raw (gateRetriggerParameter));
    p.gateCurve = mod (context, gateCurveParameter);

    // Either a note-on or an onset sets the trigger flag.
    reverb.process (buffer, p, context.bpm, context.noteOn || context.onset);
}
} // namespace VondSlotDSP
