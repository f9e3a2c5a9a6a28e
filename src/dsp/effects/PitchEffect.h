#pragma once

// PITCH SHIFTER (type 14): transposes by up to two octaves, either with the two-head time-domain
// shifter (no added latency) or with a phase vocoder whose output and dry signal are 1024
// samples late. Both feed their output back into their input and blend with the dry signal.

#include "dsp/Effect.h"
#include "dsp/engines/FeedbackPitchShifter.h"
#include "dsp/engines/PhaseVocoderPitchShifter.h"

#include <vector>

namespace VondSlotDSP
{
class PitchEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::pitchShifter; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    static constexpr int vocoderLatency = PhaseVocoderPitchShifter::size;

private:
    void clearState() noexcept;
    void processTimeDomain (juce::AudioBuffer<float>& buffer, float semis, float windowMs, float stereo, float fb, float mix) noexcept;
    void processVocoder (juce::AudioBuffer<float>& buffer, float semis, float stereo, float fb, float mix) noexcept;

    FeedbackPitchShifter shifter;
    PhaseVocoderPitchShifter vocoder;
    PhaseVocoderPitchShifter::ChannelState channelLeft, channelRight;
    double vocoderSampleRate = 48000.0;
    int dryDelayLength = 0;
    int dryDelayIndex = 0;
    int dryDelayFilled = 0;
    std::vector<float> dryDelayLeft, dryDelayRight;
    float feedbackLeft = 0.0f, feedbackRight = 0.0f;
    double sampleRate = 48000.0;
    int activeMode = -1;   // -1 after prepare and reset; 0 TIME DOMAIN, 1 FFT VOCODER

    // The rows read in process, bound with the effect.
    Parameter algorithmParameter { *this, "algorithm" };
    Parameter mixParameter { *this, "mix" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter fineParameter { *this, "fine" };
    Parameter windowParameter { *this, "window" };
    Parameter stereoParameter { *this, "stereo" };
    Parameter feedbackParameter { *this, "feedback" };
};
} // namespace VondSlotDSP
