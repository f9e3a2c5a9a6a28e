/*
 * Runs a filter with two state values per channel on up to two channels. Each change of rate,
 * cutoff or resonance recomputes the coefficients at once, and prepare sizes and zeroes the
 * states. A block loads the states into locals, steps through the samples, stores them back and
 * flushes what has decayed; the zero and decay tests let a caller such as VondFilter skip silent
 * stretches.
 */
#include "dsp/engines/VondSVF.h"

#include "dsp/engines/DenormalFlush.h"

#include <cmath>
#include <cstdint>
#include <cstring>

VondSVF::VondSVF() { updateCoefficients(); }

void VondSVF::updateCoefficients() noexcept
{
    // Cutoff must stay below half the sample rate, where the tangent has its pole, and resonance
    // must not be 0 because R2 divides by it. At a quarter of the rate g is 1, and with resonance
    // 1 h is then 1/3.
    const double gd = std::tan (juce::MathConstants<double>::pi * (double) cutoff / sampleRate);
    g = (float) gd;
    R2 = 1.0f / resonance;
    h = (float) (1.0 / (1.0 + (double) R2 * gd + gd * gd));
}

void VondSVF::setCutoff (float newCutoff)
{
    cutoff = newCutoff;
    updateCoefficients();
}

void VondSVF::setResonance (float newResonance)
{
    resonance = newResonance;
    updateCoefficients();
}

void VondSVF::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // One entry per channel; process limits its channel count to this size.
    s1.assign (2, 0.0f);
    s2.assign (2, 0.0f);
    updateCoefficients();
}

void VondSVF::reset() noexcept
{
    std::fill (s1.begin(), s1.end(), 0.0f);
    std::fill (s2.begin(), s2.end(), 0.0f);
}

void VondSVF::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();

    if (context.isBypassed)
    {
        // The states are left as they are, so filtering later resumes from the values before the
        // bypass.
        output.copyFrom (input);
        return;
    }

    // The states in locals (the output cannot then alias them) and a stereo block's two channels
    // in one loop, so that their recurrences run side by side.
    const auto channels = juce::jmin (output.getNumChannels(), s1.size());
    const size_t n = output.getNumSamples();
    if (channels == 2)
    {
        const auto* inL = input.getChannelPointer (0);
        const auto* inR = input.getChannelPointer (1);
        auto* outL = output.getChannelPointer (0);
        auto* outR = output.getChannelPointer (1);
        float aL, bL, aR, bR;
        loadState (0, aL, bL);
        loadState (1, aR, bR);
        for (size_t i = 0; i < n; ++i)
        {
            outL[i] = step (inL[i], aL, bL);
            outR[i] = step (inR[i], aR, bR);
        }
        // Without this store the next block would start from outdated states and the output would
        // jump.
        storeState (0, aL, bL);
        storeState (1, aR, bR);
    }
    else
    {
        for (size_t c = 0; c < channels; ++c)
        {
            const auto* in = input.getChannelPointer (c);
            auto* out = output.getChannelPointer (c);
            float a, b;
            loadState ((int) c, a, b);
            for (size_t i = 0; i < n; ++i)
                out[i] = step (in[i], a, b);
            storeState ((int) c, a, b);
        }
    }

    // Decayed state is flushed so that silence stays exactly silent.
    for (auto* state : { &s1, &s2 })
        for (auto& v : *state)
            if (std::abs (v) <= 1.0e-8f)
                v = 0.0f;
}

bool VondSVF::stateIsPositiveZero() const noexcept
{
    for (const auto* state : { &s1, &s2 })
        for (const auto v : *state)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &v, sizeof bits);
            if (bits != 0)
                return false;
        }
    return true;
}

void VondSVF::flushTiny() noexcept
{
    VondFlush::tiny (s1.data(), (int) s1.size());
    VondFlush::tiny (s2.data(), (int) s2.size());
}

bool VondSVF::isDecayedBelow() const noexcept
{
    // The comparison below is negated so that a NaN state also gives false and is not taken for
    // decayed.
    for (const auto* state : { &s1, &s2 })
        for (const auto v : *state)
            if (! (std::abs (v) < 1.0e-10f))
                return false;
    return true;
}
