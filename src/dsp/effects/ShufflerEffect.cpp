/*
 * Replaces slices of the incoming audio with earlier stretches of a running recording of the dry
 * input. Each slice start draws one set of random choices, which then hold until the next slice
 * starts; in between, every sample turns them into a delay, reads the line there, applies the gate
 * and mixes with dry. Slice length is worked out once per block, while the slice position and the
 * choices carry over between blocks. prepare must size the line before process reads from it.
 */
#include "dsp/effects/ShufflerEffect.h"

#include "dsp/engines/TempoGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VondSlotDSP
{
namespace
{
constexpr float negligible = 0.0001f;

int nearest (float v) noexcept { return (int) std::nearbyint (v); }

int sliceCount (float slices) noexcept
{
    const int n = nearest (slices);
    return n < 3 ? 2 : std::min (n, 32);
}
} // namespace

void ShufflerEffect::prepare (double newSampleRate, int)
{
    sampleRate = newSampleRate;
    safeSampleRate = std::max (newSampleRate, 1.0);
    line.prepare ((int) std::ceil (safeSampleRate * 20000.0 * 0.001) + 8);
    reset();
}

void ShufflerEffect::reset()
{
    line.restart();
    slicePosition = sliceOffset = 0;
    sliceSpeed = 1.0;
    sliceJitter = 0.0;
    glitch = reverseSlice = sliceActive = false;
    shuffleAmount = 0.0f;
}

int ShufflerEffect::sliceLength (const Context& c) const
{
    const int n = sliceCount (mod (c, slicesParameter));
    const int division = std::clamp (nearest (mod (c, divisionParameter)), 0, 3);
    // At 120 BPM, 48 kHz, a 4-beat buffer and 16 slices this is 0.5 * 48000 * 4 / 16 = 6000
    // samples. The floor of 16 below also keeps process from dividing by zero in its gate test.
    const int v = (int) std::trunc (60.0 / guardedBpmFromOne (c.bpm) * sampleRate * beats[division] / n);
    return v < 17 ? 16 : v;
}

void ShufflerEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int n = sliceCount (mod (context, slicesParameter));
    const int v = sliceLength (context);
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    const float mix = mod (context, mixParameter);
    const float shuffle = std::clamp (mod (context, shuffleParameter), 0.0f, 1.0f);
    const float probability = mod (context, probabilityParameter);
    const float reverse = mod (context, reverseParameter);
    const float jitter = mod (context, jitterParameter);
    const float pitch = mod (context, pitchParameter);
    const float gate = mod (context, gateParameter);

    const double maxDelay = (double) line.size() - 2.0;
    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    // The slice length is recomputed every block and may shrink below the running position.
    if (slicePosition >= v)
        slicePosition = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right != nullptr ? right[i] : dryL;

        if (slicePosition == 0)
        {
            glitch = randomState.nextUnit() < probability;
            // Scales a 32-bit draw to a slice index from 0 to n - 1. It is drawn even when the
            // slice ends up not using it.
            const auto k = (int) (((std::uint64_t) n * randomState.nextUnsigned()) >> 32);
            reverseSlice = randomState.nextUnit() < reverse;
            sliceSpeed = std::pow (2.0, (2.0 * randomState.nextUnit() - 1.0) * pitch / 12.0);
            // Up to 8 % of a slice either way: at most 480 samples for jitter 1 and a 6000-sample
            // slice.
            sliceJitter = (2.0 * randomState.nextUnit() - 1.0) * jitter * v * 0.08;
            shuffleAmount = shuffle;

            if (glitch || shuffle > negligible)
            {
                sliceActive = true;
                sliceOffset = k * v;
            }
            else
            {
                sliceOffset = v;
                sliceActive = reverseSlice || std::abs (sliceSpeed - 1.0) > negligible || std::abs (sliceJitter) > negligible;
            }
        }

        float wetL = dryL, wetR = dryR;
        if (sliceActive)
        {
            const double j = slicePosition;
            const double N = reverseSlice ? v - j * sliceSpeed : j * sliceSpeed;
            // Forward at normal speed N equals j, so the delay stays at v + sliceOffset. In
            // reverse it becomes sliceOffset + 2j, and growing by two samples per sample is what
            // makes the tap run backwards. The clamp keeps altered speeds and long slices within
            // the line.
            const double D = std::clamp ((double) v + sliceOffset + j - (N + sliceJitter), 1.0, std::max (maxDelay, 1.0));

            const float tapL = line.readLeft (D);
            const float tapR = line.readRight (D);

            // Only a slice with no other change is blended by the shuffle amount; otherwise the
            // tap replaces dry completely.
            if (! glitch && ! reverseSlice && shuffleAmount > negligible
                && std::abs (sliceSpeed - 1.0) <= negligible && std::abs (sliceJitter) <= negligible)
            {
                wetL = dryL + (tapL - dryL) * shuffleAmount;
                wetR = dryR + (tapR - dryR) * shuffleAmount;
            }
            else
            {
                wetL = tapL;
                wetR = tapR;
            }

            if (gate < (float) slicePosition / (float) v)
                wetL = wetR = 0.0f;
        }

        // Dry samples are stored, and only after the taps are read, so the effect's output never
        // feeds back into the recording.
        line.write (dryL, dryR);

        left[i] = dryL + (wetL - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (wetR - dryR) * mix;

        // Wraps on reaching or passing the slice length, which may change between blocks.
        if (++slicePosition >= v)
            slicePosition = 0;
    }
}
} // namespace VondSlotDSP
