#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/DelayTap.h"
#include "dsp/engines/SmoothedLfoRate.h"

namespace VondSlotDSP
{
// FLANGE: two short sine-swept delay lines (30 ms) with a one-pole low-pass "tone" filter inside
// the feedback loop; the right LFO runs `stereo` half cycles away from the left.
class FlangeEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::flange; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

private:
    double safeSampleRate = 48000.0;
    VondDelayTap::StereoLines lines;   // 30 ms + 8 samples each
    double sampleRate = 48000.0;
    double lfoPhase = 0.0;
    float toneLeft = 0.0f, toneRight = 0.0f;
    SmoothedLfoRate rate;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter timingParameter { *this, "timing" };
    Parameter rateParameter { *this, "rate" };
    Parameter baseDelayParameter { *this, "baseDelay" };
    Parameter depthParameter { *this, "depth" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter stereoParameter { *this, "stereo" };
    Parameter toneParameter { *this, "tone" };
    Parameter divisionParameter { *this, "division" };
};
} // namespace VondSlotDSP
