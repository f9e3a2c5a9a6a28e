#include "dsp/effects/LegacyShift.h"

#include <algorithm>

namespace VondSlotDSP
{
void LegacyShift::prepare (double sampleRate, int)
{
    shifter.sampleRate = std::max (sampleRate, 1.0);
    shifter.clearState();
}

void LegacyShift::reset() { shifter.clearState(); }

void LegacyShift::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    using K = VondEffects::TargetKey;
    constexpr auto t = VondEffects::Type::shift;

    FrequencyShifterProcessor::Parameters p;
    p.mix = mod (context, t, "mix", K::Mix);
    p.shift = mod (context, t, "shift", K::ShiftAmount);
    p.fine = raw (context, t, "fine");
    p.feedback = mod (context, t, "feedback", K::Feedback);
    p.stereo = mod (context, t, "stereo", K::Stereo);
    shifter.process (buffer, p);
}
} // namespace VondSlotDSP
