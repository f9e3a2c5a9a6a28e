#include "dsp/effects/LegacyComb.h"

#include <algorithm>

namespace VondSlotDSP
{
void LegacyComb::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    using K = VondEffects::TargetKey;
    constexpr auto T = VondEffects::Type::comb;

    // Modulation never takes the comb below its stored tuning inside the 22..35 Hz segment,
    // nor below 35 Hz otherwise.
    const float tuneFloor = std::clamp (raw (context, T, "tune"), 22.0f, 35.0f);

    VondFilter::Parameters p;
    p.mode = 4;
    p.cutoff = 15000.0f;
    p.resonance = 0.25f;
    p.drive = 3.0f;
    p.mix = mod (context, T, "mix", K::Mix);
    p.bias = raw (context, T, "bias");
    p.keyTrack = raw (context, T, "keyTrack");
    p.tune = std::max (mod (context, T, "tune", K::Tune), tuneFloor);
    p.tuneFloor = tuneFloor;
    p.damping = mod (context, T, "damping", K::Damping);
    p.feedback = mod (context, T, "feedback", K::Feedback);
    p.clickReduction = raw (context, T, "clickReduction");
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
