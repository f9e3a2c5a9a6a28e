#pragma once

// MULTIBAND PANNER (type 23): pans by moving part of the far channel into the near one. 1 BAND
// splits into mid and side with separate gains, pans and trims; 3 BAND splits each channel into
// three bands with two 24 dB/octave Linkwitz-Riley crossovers, tilts each band between mid and
// side and pans each band on its own. All control values glide with one smoothing time.

#include "dsp/Effect.h"

namespace VondSlotDSP
{
class MultibandPannerEffect final : public Effect
{
public:
    static constexpr int panTableSize = 2048;

    struct Biquad
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f, s1 = 0.0f, s2 = 0.0f;

        float process (float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    // 2048 pairs (sin, cos) over a quarter turn; built once per run, read-only afterwards.
    struct PanPair
    {
        float sine, cosine;
    };
    static const PanPair* circularPanTable();

    // (moved, kept) gains for a pan magnitude 0..1.
    static void panGains (float magnitude, bool triangular, const PanPair* table, float& moved, float& kept) noexcept;

    VondEffects::Type type() const override { return VondEffects::Type::multibandPanner; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    float crossover (int index) const noexcept { return crossovers[index]; }

private:
    void setCrossover (int index, float frequency) noexcept;

    double sampleRate = 48000.0;
    Biquad sections[24];
    float crossovers[2] { 250.0f, 3500.0f };
    float singlePan = 0.0f, midGain = 1.0f, sideGain = 1.0f;
    float lowPan = 0.0f, midPan = 0.0f, highPan = 0.0f, msBalance = 0.0f;
    const PanPair* panTable = nullptr;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter modeParameter { *this, "mode" };
    Parameter panLawParameter { *this, "panLaw" };
    Parameter smoothParameter { *this, "smooth" };
    Parameter outputParameter { *this, "output" };
    Parameter panParameter { *this, "pan" };
    Parameter midParameter { *this, "mid" };
    Parameter sideParameter { *this, "side" };
    Parameter lowMidXParameter { *this, "lowMidX" };
    Parameter midHighXParameter { *this, "midHighX" };
    Parameter lowPanParameter { *this, "lowPan" };
    Parameter midPanParameter { *this, "midPan" };
    Parameter highPanParameter { *this, "highPan" };
    Parameter msBalanceParameter { *this, "msBalance" };
};
} // namespace VondSlotDSP
