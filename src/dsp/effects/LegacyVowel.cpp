/*
 * Runs the shared filter engine with mode and cutoff held fixed, so the slot steers resonance,
 * drive, mix, morph and spread, and the context supplies the MIDI note.
 */
#include "dsp/effects/LegacyVowel.h"

namespace VondSlotDSP
{
void LegacyVowel::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    VondFilter::Parameters p;
    p.mode = 5;
    p.cutoff = 15000.0f;
    p.resonance = mod (context, resonanceParameter);
    p.drive = mod (context, driveParameter);
    p.mix = mod (context, mixParameter);
    p.morph = mod (context, morphParameter);
    p.spread = mod (context, spreadParameter);
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
