/*
 * Rounds, limits or modulates the parameter rows into one VondFilter::Parameters per block, then
 * hands them to the filter with the buffer and MIDI note.
 */
#include "dsp/effects/LegacyAperture.h"

#include <cmath>

namespace VondSlotDSP
{
void LegacyAperture::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    VondFilter::Parameters p;
    p.mode = juce::jlimit (0, 3, (int) std::nearbyint (raw (typeParameter)));
    p.cutoff = mod (context, cutoffParameter);
    p.resonance = mod (context, resonanceParameter);
    p.drive = mod (context, driveParameter);
    p.mix = mod (context, mixParameter);
    // Bias, keyTrack and envelope are read raw, so modulation never moves them.
    p.bias = raw (biasParameter);
    p.keyTrack = raw (keyTrackParameter);
    p.envelope = raw (envelopeParameter);
    p.slope = juce::jlimit (0, 1, (int) std::nearbyint (raw (slopeParameter)));
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
