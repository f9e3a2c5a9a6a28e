#include "dsp/effects/LegacyReverb.h"

#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr auto reverbType = VondEffects::Type::nullspaceReverb;
using Key = VondEffects::TargetKey;

int roundedIndex (float value) noexcept { return (int) std::nearbyint (value); }
} // namespace

void LegacyReverb::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    GatedReverb::Parameters p;
    p.mix = mod (context, reverbType, "mix", Key::Mix);
    p.algorithm = roundedIndex (raw (context, reverbType, "algorithm"));
    p.preDelayMs = mod (context, reverbType, "preDelay", Key::Delay);
    p.size = mod (context, reverbType, "size", Key::Size);
    p.decaySeconds = mod (context, reverbType, "decay", Key::Decay);
    p.damping = mod (context, reverbType, "damping", Key::Damping);
    p.width = mod (context, reverbType, "width", Key::Width);
    p.lowCutHz = raw (context, reverbType, "lowCut");
    p.highCutHz = raw (context, reverbType, "highCut");
    p.motionRateHz = mod (context, reverbType, "motionRate", Key::Rate);
    p.motionDepth = mod (context, reverbType, "motionDepth", Key::Depth);
    p.gravity = mod (context, reverbType, "gravity", Key::Gravity);
    p.gravityFeedback = mod (context, reverbType, "gravityFeedback", Key::Feedback);
    p.freeze = mod (context, reverbType, "freeze", Key::Freeze) >= 0.5f;
    p.gateEnabled = mod (context, reverbType, "gateEnabled", Key::GateOnOff) >= 0.5f;
    p.gateSync = raw (context, reverbType, "gateTiming") >= 0.5f;
    p.gateLengthMs = mod (context, reverbType, "gateLength", Key::GateLength);
    p.gateDivision = roundedIndex (mod (context, reverbType, "gateDivision", Key::Division));
    p.gateHoldMs = mod (context, reverbType, "gateHold", Key::Hold);
    p.gateReleaseMs = raw (context, reverbType, "gateRelease");
    p.gateThresholdDb = mod (context, reverbType, "gateThreshold", Key::Threshold);
    p.gateRetrigger = roundedIndex (raw (context, reverbType, "gateRetrigger"));
    p.gateCurve = mod (context, reverbType, "gateCurve", Key::Curve);

    reverb.process (buffer, p, context.bpm, context.noteOn || context.onset);
}
} // namespace VondSlotDSP
