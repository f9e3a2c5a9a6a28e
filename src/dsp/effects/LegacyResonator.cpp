/*
 * Runs each of the first two channels through its own feedback delay line, whose length in samples
 * is the sample rate divided by the tuned frequency. process derives the glide and loop settings
 * per block, then for each sample moves the delay, calls resonate per channel and advances the one
 * write index both lines share. prepare must size the lines first; until then process leaves the
 * buffer untouched.
 */
#include "dsp/effects/LegacyResonator.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
// Linear read `delay` samples behind `writeIndex`.
inline float readDelayed (const float* line, int length, int writeIndex, float delay) noexcept
{
    if (length < 2)
        return 0.0f;

    // With length 12008, write index 10 and delay 100.5, the position wraps from -90.5 to 11917.5
    // and the result lies halfway between samples 11917 and 11918.
    float p = (float) writeIndex - delay;
    while (p < 0.0f)
        p += (float) length;
    // Adding the length to a tiny negative position can round up to the length itself, so the
    // upper end is wrapped too.
    while (p >= (float) length)
        p -= (float) length;

    const int i0 = std::min ((int) p, length - 1);
    const int i1 = i0 + 1 == length ? 0 : i0 + 1;
    return line[i0] + (line[i1] - line[i0]) * (p - (float) i0);
}

struct Loop
{
    float damping, gain, mix;
};

// Below about -300 dB the loop is set to exact zero: a decaying loop would otherwise settle on the
// smallest denormal (x 0.65 rounds back up to it) and never fall silent.
inline float flushed (float v) noexcept
{
    return std::abs (v) < 1.0e-15f ? 0.0f : v;
}

// Reads the delayed sample before writing the new one at writeIndex. Damping acts only on what is
// fed back; the output uses the undamped delayed sample.
inline float resonate (float x, float* line, int length, int writeIndex, float delay, float& loop, const Loop& s) noexcept
{
    const float z = readDelayed (line, length, writeIndex, delay);
    loop = flushed (loop * s.damping + (1.0f - s.damping) * z);
    line[writeIndex] = flushed (VondFast::tanh (loop * s.gain + x));
    return VondFast::tanh (0.9f * z + x) * s.mix + x * (1.0f - s.mix);
}
} // namespace

void LegacyResonator::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    const auto length = (size_t) std::ceil (sampleRate * 0.25) + 8;   // longer than the 22 Hz period
    lineLeft.assign (length, 0.0f);
    lineRight.assign (length, 0.0f);
    reset();
}

void LegacyResonator::reset()
{
    std::fill (lineLeft.begin(), lineLeft.end(), 0.0f);
    std::fill (lineRight.begin(), lineRight.end(), 0.0f);
    writeIndex = 0;
    loopLeft = loopRight = 0.0f;
    smoothedDelay = 0.0f;
    delayInitialised = false;
}

void LegacyResonator::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    // The stored tune sets how far modulation may pull the frequency down (22..35 Hz).
    const float floorHz = std::clamp (raw (tuneParameter), 22.0f, 35.0f);
    const float m = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    // Lines, loop values and write index stay frozen while the mix is at zero, so the old contents
    // are still there when it rises.
    if (m <= 1.0e-4f || lineLeft.empty())
        return;

    // A stored tune of 30 stops modulation at 30 Hz, one of 200 at 35 Hz. The floor is never under
    // 22 Hz, so the delay always fits in the quarter-second line.
    const float f = std::min (std::max (mod (context, tuneParameter), floorHz), 8000.0f);
    const float target = (float) (sampleRate / f);
    if (! delayInitialised)
    {
        // The first block after a reset starts at its target instead of gliding up from a delay of
        // zero.
        smoothedDelay = target;
        delayInitialised = true;
    }

    const float r = std::clamp (raw (clickReductionParameter) * 0.01f, 0.0f, 1.0f);
    const double tauMs = 80.0 * r * r;
    // A control at 50 gives 80 x 0.25 = 20 ms, so at 48 kHz the delay covers about 0.1% of the
    // remaining distance per sample. At 0 the coefficient is 1 and the delay jumps.
    const float a = tauMs <= 0.001 ? 1.0f : (float) (1.0 - std::exp (-1.0 / (tauMs * sampleRate * 0.001)));
    const bool jump = a >= 0.99999899f;

    const float decay = mod (context, decayParameter);
    const float feedback = mod (context, feedbackParameter);
    const double perSample = std::exp (-1.0 / std::max ((double) decay * sampleRate, 1.0));
    const Loop s { std::clamp (mod (context, dampingParameter) * 0.98f, 0.0f, 0.999f),
                   std::clamp ((float) (feedback * perSample), 0.0f, 0.985f), m };

    const int length = (int) lineLeft.size();
    const int lengthRight = (int) lineRight.size();
    const int channels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    float* l = channels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* rt = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        smoothedDelay = jump ? target : smoothedDelay + (target - smoothedDelay) * a;

        if (l != nullptr)
            l[i] = resonate (l[i], lineLeft.data(), length, writeIndex, smoothedDelay, loopLeft, s);
        if (rt != nullptr)
            rt[i] = resonate (rt[i], lineRight.data(), lengthRight, writeIndex, smoothedDelay, loopRight, s);

        writeIndex = writeIndex + 1 == length ? 0 : writeIndex + 1;
    }
}
} // namespace VondSlotDSP
