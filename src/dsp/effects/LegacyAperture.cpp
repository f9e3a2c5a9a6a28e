#include "dsp/effects/LegacyAperture.h"

#include <cmath>

namespace VondSlotDSP
{
void LegacyAperture::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    using K = VondEffects::TargetKey;
    constexpr auto T = VondEffects::Type::apertureFilter;

    VondFilter::Parameters p;
    p.mode = juce::jlimit (0, 3, (int) std::nearbyint (raw (context, T, "type")));
    p.cutoff = mod (context, T, "cutoff", K::Cutoff);
    p.resonance = mod (context, T, "resonance", K::Resonance);
    p.drive = mod (context, T, "drive", K::Drive);
    p.mix = mod (context, T, "mix", K::Mix);
    p.bias = raw (context, T, "bias");
    p.keyTrack = raw (context, T, "keyTrack");
    p.envelope = raw (context, T, "envelope");
    p.slope = juce::jlimit (0, 1, (int) std::nearbyint (raw (context, T, "slope")));
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
