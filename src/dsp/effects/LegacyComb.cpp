#include "dsp/effects/LegacyComb.h"

#include <algorithm>

namespace VondSlotDSP
{
void LegacyComb::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    // Modulation never takes the comb below its stored tuning inside the 22..35 Hz segment,
    // nor below 35 Hz otherwise.
    const float tuneFloor = std::clamp (raw (tuneParameter), 22.0f, 35.0f);

    VondFilter::Parameters p;
    p.mode = 4;
    p.cutoff = 15000.0f;
    p.resonance = 0.25f;
    p.drive = 3.0f;
    p.mix = mod (context, mixParameter);
    p.bias = raw (biasParameter);
    p.keyTrack = raw (keyTrackParameter);
    p.tune = std::max (mod (context, tuneParameter), tuneFloor);
    p.tuneFloor = tuneFloor;
    p.damping = mod (context, dampingParameter);
    p.feedback = mod (context, feedbackParameter);
    p.clickReduction = raw (clickReductionParameter);
    filter.process (buffer, p, context.midiNote);
}
} // namespace VondSlotDSP
