/*
 * Starts bursts in a RatchetProcessor from note-ons, input peaks or both, and mixes its output
 * over the signal through tanh. process reads the parameters once per block, handles the MIDI
 * trigger, then tracks the peak envelope and tests for audio triggers sample by sample before
 * rendering. The envelope and holdoff persist between blocks and also decide whether a silent
 * block can be skipped.
 */
#include "dsp/effects/LegacyRatchet.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VondSlotDSP
{
namespace
{
int nearest (float v) noexcept { return (int) std::nearbyint (v); }

bool channelIsSilent (const float* data, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Compares bit patterns, so only positive zero counts as silence; a negative zero or a
        // denormal does not.
        std::uint32_t bits;
        std::memcpy (&bits, data + i, sizeof bits);
        if (bits != 0)
            return false;
    }
    return true;
}
} // namespace

void LegacyRatchet::prepare (double sampleRate, int)
{
    processor.prepare (sampleRate);
    envelope = 0.0f;
    holdoff = 0;
}

void LegacyRatchet::reset()
{
    processor.reset();
    envelope = 0.0f;
    holdoff = 0;
}

RatchetProcessor::Parameters LegacyRatchet::readParameters (const Context& c) const
{
    RatchetProcessor::Parameters p;
    p.mix = mod (c, mixParameter);
    p.count = nearest (mod (c, countParameter));
    const int multiplierChoice = nearest (raw (countMultiplierParameter));
    // Choices 0 to 3 give 1, 2, 4 and 8; anything else falls back to 1, which also keeps the shift
    // in range.
    p.countMultiplier = (multiplierChoice >= 0 && multiplierChoice <= 3) ? (1 << multiplierChoice) : 1;
    p.timing = raw (timingParameter) >= 0.5f;
    p.rate = mod (c, rateParameter);
    p.division = nearest (mod (c, divisionParameter));
    p.curve = mod (c, curveParameter);
    p.pitch = mod (c, pitchParameter);
    p.pan = mod (c, panParameter);
    p.probability = mod (c, probabilityParameter);
    p.trigger = nearest (raw (triggerParameter));
    // Read unmodulated: the threshold follows the control only.
    p.threshold = raw (thresholdParameter);
    return p;
}

void LegacyRatchet::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const auto p = readParameters (context);
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (! processor.isPrepared() || numSamples <= 0)
        return;

    const bool midiTriggers = p.trigger == 1 || p.trigger == 2;
    const bool audioTriggers = p.trigger == 0 || p.trigger == 2;

    if (midiTriggers && context.noteOn)
        processor.start (p, context.bpm);

    // -20 dB gives 0.1. At -100 dB or below the threshold is zero, which even a silent sample
    // meets.
    const float thr = p.threshold > -100.0f ? std::pow (10.0f, p.threshold * 0.05f) : 0.0f;

    // Must be measured before the loop below overwrites the input.
    bool silent = true;
    if (numChannels > 0)
        silent = channelIsSilent (buffer.getReadPointer (0), numSamples)
              && (numChannels < 2 || channelIsSilent (buffer.getReadPointer (1), numSamples));

    // Skips a block only when nothing is playing, capturing or decaying. A zero threshold rules
    // this out, because silence can then trigger.
    if (! processor.isActive() && thr > 0.0f && ! processor.isCapturing() && envelope == 0.0f && silent)
    {
        // The holdoff still has to run down by the skipped samples.
        if (holdoff > 0)
            holdoff = std::max (holdoff - numSamples, 0);
        return;
    }

    if (numChannels > 0)
    {
        processor.setProgression (p.pitch, p.pan);

        const float mixc = std::clamp (p.mix, 0.0f, 1.0f);
        const int holdoffLength = (int) std::trunc (processor.getSampleRate() * 0.04);
        float* left = buffer.getWritePointer (0);
        float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        for (int i = 0; i < numSamples; ++i)
        {
            const float inL = left[i];
            const float inR = right != nullptr ? right[i] : inL;

            const float peakValue = std::max (std::abs (inL), std::abs (inR));
            const float oldEnvelope = envelope;
            envelope = std::max (oldEnvelope * 0.995f, peakValue);

            bool holdoffExpired = true;
            // True on the sample that takes the count from 1 to 0, so the next audio trigger can
            // come exactly holdoffLength samples after the last.
            if (holdoff > 0)
                holdoffExpired = holdoff-- == 1;

            // An idle processor needs only a peak at the threshold. During a burst the envelope
            // before this sample must also have fallen below 80% of it, so a sustained loud input
            // does not restart the burst.
            if (audioTriggers && holdoffExpired && peakValue >= thr
                && (! processor.isActive() || oldEnvelope < 0.8f * thr))
            {
                processor.start (p, context.bpm);
                holdoff = holdoffLength; // set whether or not the trigger was accepted
            }

            float sumL, sumR;
            processor.renderSample (inL, inR, sumL, sumR);

            left[i] = inL * (1.0f - mixc) + VondFast::tanh (inL + 0.72f * sumL) * mixc;
            if (right != nullptr)
                right[i] = inR * (1.0f - mixc) + VondFast::tanh (inR + 0.72f * sumR) * mixc;
        }
    }

    // Multiplying by 0.995 would never bring the envelope to exact zero, which the skip test above
    // requires.
    if (silent && std::abs (envelope) < 1e-10f)
        envelope = 0.0f;
}
} // namespace VondSlotDSP
