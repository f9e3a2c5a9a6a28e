#pragma once

#include "dsp/Effect.h"
#include "dsp/engines/DelayTap.h"

#include <algorithm>

namespace VondSlotDSP
{
// GRANULAR DELAY: a 37-second stereo delay read by up to twelve overlapping grains, started at a
// regular spacing, each moving through the lines at its own speed under a trapezoid envelope.
// FREEZE stops recording and loops the grains inside the last stretch of audio.
class GranularEffect final : public Effect
{
public:
    static constexpr int maxGrains = 12;

    struct Grain
    {
        bool active = false;
        double leftDelay = 0.0;    // samples behind the write position
        double rightDelay = 0.0;
        double speed = 1.0;        // 1 = unchanged speed
        int age = 0;
        int length = 1;
        int rampLength = 1;
        float inverseRamp = 1.0f;  // 1 / rampLength
    };

    VondEffects::Type type() const override { return VondEffects::Type::granularDelay; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    // Delay of a sync division 0..23 in beats: 1/64 .. 2 BARS, then triplets, then dotted.
    static double divisionBeats (int index) noexcept;

private:
    // Per block: what the parameters give, for every chunk of the block.
    struct Settings
    {
        double baseDelay = 1.0, rightDelay = 1.0, maxDelay = 1.0, speed = 1.0, window = 0.0;
        int length = 8, ramp = 1, spawnInterval = 1;
        bool loopPlayable = false;
        float feedback = 0.0f, mix = 0.0f;
    };

    static constexpr int chunkSize = 128;

    void processSampleMajor (float* left, const float* rightIn, float* right, int count, const Settings& s) noexcept;
    bool processGrainMajor (float* left, const float* rightIn, float* right, int count, const Settings& s) noexcept;
    void finishSample (float* left, const float* rightIn, float* right, int i, float sumL, float sumR, float weight,
                       const Settings& s, bool advanceLoop) noexcept;
    // The trapezoid: up over rampLength samples, flat, down over the last rampLength.
    static float envelope (const Grain& grain) noexcept
    {
        return std::max (0.0f, std::min (std::min (1.0f, (float) (grain.length - grain.age) * grain.inverseRamp),
                                         (float) grain.age * grain.inverseRamp));
    }

    double safeSampleRate = 48000.0;
    VondDelayTap::StereoLines lines;
    double sampleRate = 48000.0;
    Grain grains[maxGrains];
    int spawnCountdown = 0;
    double freezeOffset = 0.0;
    int freezeLength = 0;
    bool frozen = false;

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter timingParameter { *this, "timing" };
    Parameter attackParameter { *this, "attack" };
    Parameter grainHoldParameter { *this, "grainHold" };
    Parameter grainSpacingParameter { *this, "grainSpacing" };
    Parameter waveSpacingParameter { *this, "waveSpacing" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter densityParameter { *this, "density" };
    Parameter rateParameter { *this, "rate" };
    Parameter feedbackParameter { *this, "feedback" };
    Parameter freezeParameter { *this, "freeze" };
    Parameter divisionParameter { *this, "division" };
    Parameter delayParameter { *this, "delay" };
};
} // namespace VondSlotDSP
