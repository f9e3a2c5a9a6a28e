#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/FrequencyShifterProcessor.h"

namespace VondSlotDSP
{
// SPECTRAL DOPPLER: the frequency shifter run fully wet, its shift swinging around DOPPLER under
// a sine LFO and its stereo spread orbiting with the same LFO; the pair is then rotated in the
// stereo field sample by sample, recombined as mid/side, limited, scaled by the focus gain and
// mixed with the dry input. Every control glides with a one-pole per block.
//
// Blocks longer than the prepared size are run in chunks of that size, each exactly as a block
// of its own, so the dry copy always covers the whole block.
class DopplerEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::spectralDoppler; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    struct Targets
    {
        float mix, doppler, rate, depth, width, focus, stereo, feedback, orbit;
    };

    void processChunk (float* left, float* right, int n, const Targets& targets) noexcept;
    void renderChunk (float* left, float* right, int n) noexcept;   // left non-null, n > 0
    void restartSmoothing() noexcept;

    FrequencyShifterProcessor shifter;
    juce::AudioBuffer<float> dryCopy;   // two channels of the prepared block size
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;              // 0..1

    float mixSmoothed = 0.0f;
    float dopplerSmoothed = 0.0f;       // Hz
    float rateSmoothed = 0.0f;          // Hz
    float depthSmoothed = 0.0f;
    float widthSmoothed = 1.0f;
    float focusSmoothed = 0.8f;
    float stereoSmoothed = 0.0f;
    float feedbackSmoothed = 0.0f;
    float orbitSmoothed = 0.0f;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter dopplerParameter { *this, "doppler" };
    Parameter rateParameter { *this, "rate" };
    Parameter depthParameter { *this, "depth" };
    Parameter widthParameter { *this, "width" };
    Parameter focusParameter { *this, "focus" };
    Parameter stereoParameter { *this, "stereo" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter orbitParameter { *this, "orbit" };
};
} // namespace VondSlotDSP
