/*
 * Picks one of two pitch algorithms per block and hands it the same settings. Both run sample by
 * sample, adding the previous wet output to the input before shifting and mixing afterwards. The
 * vocoder path also keeps a delay line for the dry signal, so that dry and wet line up. A change
 * of algorithm clears the state of both paths, since they share the feedback values. prepare has
 * to run first, as it allocates the delay line.
 */
#include "dsp/effects/PitchEffect.h"
#include "dsp/engines/FastMath.h"

#include "dsp/engines/DelayLineRead.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
void PitchEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    shifter.prepare (std::max (newSampleRate, 1.0));
    vocoderSampleRate = std::max (newSampleRate, 1.0);

    // 200 ms, and never shorter than the vocoder's latency, which the dry signal must match.
    dryDelayLength = std::max ((int) std::ceil (vocoderSampleRate * 0.2) + 8, vocoderLatency + 8);
    dryDelayLeft.assign ((size_t) dryDelayLength, 0.0f);
    dryDelayRight.assign ((size_t) dryDelayLength, 0.0f);

    channelLeft.clear();
    channelRight.clear();
    dryDelayIndex = dryDelayFilled = 0;
    feedbackLeft = feedbackRight = 0.0f;
    // No mode equals -1, so the first block after this takes the mode-change branch in process.
    activeMode = -1;
}

void PitchEffect::clearState() noexcept
{
    shifter.clear();
    channelLeft.clear();
    channelRight.clear();
    // The delay buffers keep their old samples; a fill count of zero is enough, because process
    // does not read them until enough new ones are written.
    dryDelayIndex = dryDelayFilled = 0;
    feedbackLeft = feedbackRight = 0.0f;
}

void PitchEffect::reset()
{
    clearState();
    activeMode = -1;
}

void PitchEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int mode = std::nearbyint (raw (algorithmParameter)) > 0.0f ? 1 : 0;
    const float mix = mod (context, mixParameter);
    const float pitch = mod (context, pitchParameter);
    const float fine = mod (context, fineParameter);
    const float windowMs = mod (context, windowParameter);
    const float stereo = mod (context, stereoParameter);
    // Capped below 1 so that the loop gain outside the shifter stays under unity.
    const float fb = std::clamp (mod (context, feedbackParameter), 0.0f, 0.8f);
    // Fine is in hundredths of a semitone: pitch 7 with fine -50 gives 6.5.
    const float semis = pitch + fine / 100.0f;

    if (mode != activeMode)
    {
        clearState();
        activeMode = mode;
    }

    // Checked after the mode change, so even an empty block can switch algorithms.
    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() < 1)
        return;

    if (mode == 0)
        processTimeDomain (buffer, semis, windowMs, stereo, fb, mix);
    else
        processVocoder (buffer, semis, stereo, fb, mix);
}

void PitchEffect::processTimeDomain (juce::AudioBuffer<float>& buffer, float semis, float windowMs, float stereo,
                                     float fb, float mix) noexcept
{
    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    const bool offset = std::abs (stereo) > 0.001f;
    const float c = stereo / 1200.0f;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float inL = left[i];
        const float inR = stereoBuffer ? right[i] : inL;

        auto s = shifter.process (inL + feedbackLeft * fb, inR + feedbackRight * fb, semis, windowMs);
        // Non-finite output (from a non-finite input in the history) must not enter the feedback.
        if (! std::isfinite (s.left))
            s.left = 0.0f;
        if (! std::isfinite (s.right))
            s.right = 0.0f;

        if (offset)
        {
            s.left *= 1.0f + c;
            s.right *= 1.0f - c;
        }

        // Stored before the mix, so the loop carries only shifted signal.
        feedbackLeft = s.left;
        feedbackRight = s.right;

        left[i] = inL + (s.left - inL) * mix;
        if (stereoBuffer)
            right[i] = inR + (s.right - inR) * mix;
    }
}

void PitchEffect::processVocoder (juce::AudioBuffer<float>& buffer, float semis, float stereo, float fb, float mix) noexcept
{
    const float st = stereo / 100.0f;
    // Stereo is in hundredths of a semitone, added on the left and taken off on the right: 50
    // detunes them by +0.5 and -0.5. The ratio is held to two octaves either way; 12 semitones
    // without stereo give 2.
    const float ratioLeft = std::clamp (std::exp2 ((semis + st) / 12.0f), 0.25f, 4.0f);
    const float ratioRight = std::clamp (std::exp2 ((semis - st) / 12.0f), 0.25f, 4.0f);

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;
    const int n = buffer.getNumSamples();

    for (int i = 0; i < n; ++i)
    {
        const float inL = left[i];
        const float inR = stereoBuffer ? right[i] : inL;

        float dryL = 0.0f, dryR = 0.0f;
        if (dryDelayLength >= 1)
        {
            // The dry signal stays silent until vocoderLatency samples have been stored. The first
            // read then hits the first sample written since the last clear, so nothing stale is
            // heard.
            if (dryDelayFilled >= 1 && ! (dryDelayFilled < dryDelayLength && dryDelayFilled < vocoderLatency))
            {
                // The difference goes negative once the write index has wrapped. With a length of
                // 9608 and a latency of 1024, index 100 gives -924, which is slot 8684.
                const double p = DelayLineRead::wrap ((double) dryDelayIndex - (double) vocoderLatency, dryDelayLength);
                dryL = DelayLineRead::linearAt (dryDelayLeft.data(), dryDelayLength, p);
                dryR = DelayLineRead::linearAt (dryDelayRight.data(), dryDelayLength, p);
            }
            dryDelayLeft[(size_t) dryDelayIndex] = inL;
            dryDelayRight[(size_t) dryDelayIndex] = inR;
            dryDelayIndex = (dryDelayIndex + 1) % dryDelayLength;
            dryDelayFilled = std::min (dryDelayFilled + 1, dryDelayLength);
        }

        // Both channels go through the same vocoder object, but each has its own channel state and
        // ratio.
        const float outL = channelLeft.push (vocoder, inL + feedbackLeft * fb, ratioLeft);
        const float outR = channelRight.push (vocoder, inR + feedbackRight * fb, ratioRight);

        // With feedback at zero the stored values have no effect, so the tanh is skipped except on
        // the last sample. That one leaves a current value for the next block, which may turn
        // feedback up.
        if (fb > 0.0f || i == n - 1)
        {
            // The tanh bounds what re-enters the loop, while the output itself stays unshaped.
            feedbackLeft = VondFast::tanh (outL);
            feedbackRight = VondFast::tanh (outR);
        }

        // Mixes against the delayed dry signal; using inL here would comb-filter against the late
        // vocoder output.
        left[i] = dryL + (outL - dryL) * mix;
        if (stereoBuffer)
            right[i] = dryR + (outR - dryR) * mix;
    }
}
} // namespace VondSlotDSP
