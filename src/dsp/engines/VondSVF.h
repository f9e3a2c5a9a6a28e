#pragma once

// Topology-preserving state-variable filter (two channels). Used by the filter effects and the
// gated reverb. Coefficients are computed in double precision and stored as float.

#include <juce_dsp/juce_dsp.h>

#include <vector>

class VondSVF
{
public:
    VondSVF();

    void setCutoff (float newCutoff);
    void setResonance (float newResonance);
    void setType (int newType) noexcept { type = newType; }   // 0 low-pass, 1 band-pass, 2 high-pass

    void prepare (double newSampleRate);
    void reset() noexcept;

    float processSample (int channel, float x) noexcept
    {
        return step (x, s1[(size_t) channel], s2[(size_t) channel]);
    }

    // One sample with the channel's two integrator states held by the caller (in locals, which
    // the output cannot alias): loadState, step per sample, storeState.
    float step (float x, float& a, float& b) const noexcept
    {
        const float hp = h * (x - (R2 + g) * a - b);
        const float bp = g * hp + a;
        a = g * hp + bp;
        const float lp = g * bp + b;
        b = g * bp + lp;
        return type == 1 ? bp : (type == 2 ? hp : lp);
    }

    void loadState (int channel, float& a, float& b) const noexcept
    {
        a = s1[(size_t) channel];
        b = s2[(size_t) channel];
    }

    void storeState (int channel, float a, float b) noexcept
    {
        s1[(size_t) channel] = a;
        s2[(size_t) channel] = b;
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Every state value has the bit pattern of +0.0 (a -0.0 does not count).
    bool stateIsPositiveZero() const noexcept;
    bool isDecayedBelow() const noexcept;   // every state magnitude below 1e-10
    void flushTiny() noexcept;               // state values below about -300 dB become zero

    float getCutoff() const noexcept { return cutoff; }
    float getResonance() const noexcept { return resonance; }
    int getType() const noexcept { return type; }

private:
    void updateCoefficients() noexcept;

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    std::vector<float> s1, s2;
    double sampleRate = 44100.0;
    int type = 0;
    float cutoff = 1000.0f;
    float resonance = 0.70710677f;
};
