#pragma once

#include "dsp/Effect.h"

namespace VondSlotDSP
{
// WAVEFOLDER: one to eight triangle folding stages, each followed by a constant offset that makes
// the folding asymmetric; the chain's answer to silence is subtracted, then a one-pole tone
// filter and a fixed make-up reduction.
class WavefolderEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::wavefolder; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    // One folding stage at level w: the identity up to |x| = 2w, then a triangle in |x| of period
    // 4w and peak 2w, with the sign of x.
    static float fold (float x, float w) noexcept;

private:
    double sampleRate = 48000.0;
    float toneState[2] {};   // low-pass memories, left and right

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter driveParameter { *this, "drive" };
    Parameter foldsParameter { *this, "folds" };
    Parameter stagesParameter { *this, "stages" };
    Parameter thresholdParameter { *this, "threshold" };
    Parameter symmetryParameter { *this, "symmetry" };
    Parameter biasParameter { *this, "bias" };
    Parameter toneParameter { *this, "tone" };
    Parameter gainReductionParameter { *this, "gainReduction" };
};
} // namespace VondSlotDSP
