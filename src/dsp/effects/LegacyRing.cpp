/*
 * Multiplies the first two channels by a carrier and blends the product with the dry signal.
 * process works out mix, phase increment and stereo offset once per block and picks the ringBlock
 * instance for the waveform, which calls stepCarrier for each sample and channel. Phase, noise
 * state and held value live in the left and right states, so a carrier runs on across blocks and
 * waveform changes.
 */
#include "dsp/effects/LegacyRing.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// One xorshift step, mapped to -1..1 from its low 24 bits.
inline float nextNoise (std::uint32_t& s) noexcept
{
    // The state must never be zero, because xorshift maps zero to itself; the seeds in reset are
    // non-zero.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // 0 maps to -1, and 0xFFFFFF / 8388607.5 is exactly 2, which maps to 1.
    return (float) (s & 0xFFFFFFu) / 8388607.5f - 1.0f;
}

// The periodic waveforms at phase p (0..1); noise and sample-and-hold are handled per channel.
template <int W>
inline float carrierAt (double p) noexcept
{
    using R = LegacyRing;
    // The waveform is a template argument, so the choice is made at compile time and costs nothing
    // per sample. The triangle runs from -1 at phase 0 to 1 at 0.5.
    if constexpr (W == R::triangle)       return (float) (1.0 - 4.0 * std::abs (p - 0.5));
    else if constexpr (W == R::square)    return p < 0.5 ? 1.0f : -1.0f;
    else if constexpr (W == R::sawUp)     return (float) (2.0 * p - 1.0);
    else if constexpr (W == R::sawDown)   return (float) (1.0 - 2.0 * p);
    else if constexpr (W == R::pulse25)   return p < 0.25 ? 1.0f : -1.0f;
    else if constexpr (W == R::pulse75)   return p < 0.75 ? 1.0f : -1.0f;
    else if constexpr (W == R::rectifiedSine) return (float) (2.0 * std::abs (std::sin (twoPi * p)) - 1.0);
    else                                  return (float) std::sin (twoPi * p);
}

struct Run
{
    float mix;
    double increment;   // carrier cycles per sample
    double offset;      // right-channel phase offset in cycles
};

// The carrier of one channel at the next sample, advancing its phase. `offset` moves the value
// read but not the wrap that renews the sample-and-hold value.
template <int W, typename State>
inline float stepCarrier (State& ch, double increment, double offset) noexcept
{
    const double old = ch.phase;
    const double advanced = old + increment;
    // The phase also advances for noise, so switching to a periodic waveform later picks up a
    // running phase.
    ch.phase = advanced - std::floor (advanced);

    if constexpr (W == LegacyRing::noise)
        return nextNoise (ch.noise);
    else if constexpr (W == LegacyRing::sampleAndHold)
    {
        // The increment is at most 0.45, so the phase is smaller than before only when it has
        // wrapped: 0.9 + 0.3 becomes 0.2 and draws a new value.
        if (ch.phase < old)
            ch.held = nextNoise (ch.noise);
        return ch.held;
    }
    else
    {
        double p = ch.phase + offset;
        // Brings the shifted phase back into 0..1, for negative offsets as well.
        p -= std::floor (p);
        return carrierAt<W> (p);
    }
}

// Needs at least one channel, which process checks before calling. The right state advances only
// when the buffer has a second channel.
template <int W, typename State>
void ringBlock (juce::AudioBuffer<float>& buffer, const Run& run, State& left, State& right) noexcept
{
    const int numSamples = buffer.getNumSamples();
    const float dryGain = 1.0f - run.mix;

    auto* l = buffer.getWritePointer (0);
    if (buffer.getNumChannels() > 1)
    {
        auto* r = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            const float cl = stepCarrier<W> (left, run.increment, 0.0);
            // With mix 0.5, a sample of 0.8 and a carrier of -1 give 0.4 - 0.4 = 0.
            l[i] = l[i] * dryGain + cl * l[i] * run.mix;
            const float cr = stepCarrier<W> (right, run.increment, run.offset);
            r[i] = r[i] * dryGain + cr * r[i] * run.mix;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float cl = stepCarrier<W> (left, run.increment, 0.0);
            l[i] = l[i] * dryGain + cl * l[i] * run.mix;
        }
    }
}
} // namespace

void LegacyRing::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    reset();
}

void LegacyRing::reset()
{
    // Fixed seeds make the noise repeat exactly after each reset, while different ones keep the
    // two channels apart. The last value is what sample-and-hold outputs until the first phase
    // wrap.
    left = { 0.0, 0x13579bdfu, 0.37f };
    right = { 0.0, 0x2468ace1u, -0.41f };
}

void LegacyRing::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const float m = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    // The carriers do not advance during a bypassed block, so they resume from the same phase.
    if (m <= 1.0e-4f || buffer.getNumSamples() < 1 || buffer.getNumChannels() < 1)
        return;

    const float carrier = mod (context, carrierParameter);
    const float waveform = mod (context, waveformParameter);
    const float noteTrack = raw (noteTrackParameter);
    const float stereoPhase = raw (stereoPhaseParameter);

    const double noteFrequency = 440.0 * std::pow (2.0, ((double) context.midiNote - 69.0) / 12.0);
    // The blend is linear in hertz: note 57 is 220 Hz, so with a 1000 Hz carrier and noteTrack 0.5
    // the result is 610 Hz. The upper limit keeps the carrier below half the sample rate.
    const double f = std::clamp (noteFrequency * noteTrack + (double) carrier * (1.0 - noteTrack),
                                 0.1, std::min (0.45 * sampleRate, 20000.0));

    // The stereo phase is in degrees, so 90 becomes a quarter cycle.
    const Run run { m, f / sampleRate, (double) stereoPhase / 360.0 };

    switch ((int) std::nearbyint (waveform))   // halves to even
    {
        case triangle:      ringBlock<triangle> (buffer, run, left, right); break;
        case square:        ringBlock<square> (buffer, run, left, right); break;
        case sawUp:         ringBlock<sawUp> (buffer, run, left, right); break;
        case sawDown:       ringBlock<sawDown> (buffer, run, left, right); break;
        case pulse25:       ringBlock<pulse25> (buffer, run, left, right); break;
        case pulse75:       ringBlock<pulse75> (buffer, run, left, right); break;
        case rectifiedSine: ringBlock<rectifiedSine> (buffer, run, left, right); break;
        case noise:         ringBlock<noise> (buffer, run, left, right); break;
        case sampleAndHold: ringBlock<sampleAndHold> (buffer, run, left, right); break;
        // Any value without a case of its own plays as a sine.
        default:            ringBlock<sine> (buffer, run, left, right); break;
    }
}
} // namespace VondSlotDSP
