/*
 * Reads the slot's parameters afresh for each block and passes them to the frequency shifter
 * engine.
 */
#include "dsp/effects/LegacyShift.h"

#include <algorithm>

namespace VondSlotDSP
{
void LegacyShift::prepare (double sampleRate, int)
{
    // Raised to at least 1 so that a zero or negative rate does not reach the engine.
    shifter.sampleRate = std::max (sampleRate, 1.0);
    shifter.clearState();
}

void LegacyShift::reset() { shifter.clearState(); }

void LegacyShift::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    FrequencyShifterProcessor::Parameters p;
    p.mix = mod (context, mixParameter);
    p.shift = mod (context, shiftParameter);
    p.fine = raw (fineParameter);
    p.feedback = mod (context, feedbackParameter);
    p.stereo = mod (context, stereoParameter);
    shifter.process (buffer, p);
}
} // namespace VondSlotDSP
