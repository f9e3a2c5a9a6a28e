#include "dsp/effects/LegacyVowel.h"

namespace VondSlotDSP
{
void LegacyVowel::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    using K = VondEffects::TargetKey;
    constexpr auto T = VondEffects::Type::vowel;

    VondFilter::Parameters p;
    p.mode = 5;
    p.cutoff = 15000.0f;
    p.resonance = mod (context, T, "resonance", K::Resonance);
    p.drive = mod (context, T, "drive", K::Drive);
    p.mix = mod (context, T, "mix", K::Mix);
    p.morph = mod (context, T, "morph", K::Morph);
    p.spread = mod (context, T, "spread", K::Spread);
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
