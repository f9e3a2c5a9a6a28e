#pragma once

// TRANCE GATE (type 18): a tempo-synchronised step gate of 2..16 steps, each with a level and a
// probability, optionally replaced every pattern cycle by a random pattern. The step clock runs
// only while the transport plays; stopped, the gate holds the edited step under the clock.
// The current step and the random pattern are polled by the interface: relaxed atomics.

#include "dsp/Effect.h"
#include "dsp/EffectRandom.h"

#include <atomic>
#include <cstdint>
#include <limits>

namespace VondSlotDSP
{
class TranceGateEffect final : public Effect
{
public:
    static constexpr int patternLengths[7] = { 2, 3, 4, 6, 8, 12, 16 };

    TranceGateEffect();

    VondEffects::Type type() const override { return VondEffects::Type::tranceGate; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    // Message thread, while process may run.
    int visualStep() const override;
    float visualPatternValue (int step) const override;

    float currentGain() const noexcept { return gain; }
    double clockPosition() const noexcept { return stepPosition; }

private:
    static constexpr std::int64_t none = std::numeric_limits<std::int64_t>::min();

    float readStepLength (const Context& context) const;
    void generateRandomPattern (int n);
    static int nextGateSteps (const float* pattern, int k, int n, bool nextGateMode) noexcept;

    double sampleRate = 48000.0;
    double stepPosition = 0.0;       // steps since the last restart
    float gain = 1.0f;               // smoothed gate gain
    float randomPattern[16] {};
    float steps[16] {};
    bool useRandomPattern = false;
    float probabilities[16] {};
    std::atomic<float> visualPattern[16] {};
    std::atomic<int> currentStep { -1 };
    std::int64_t lastCycle = none;
    std::int64_t lastStep = none;
    double gateStart = -2.0;
    int gateSteps = 1;
    float gateLevel = 0.0f;
    int autoMode = 0;                // 0 off, 1 dynamic, 2 binary
    EffectRandom randomState { fourCharSeed ("TRGT") };

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter smoothParameter { *this, "smooth" };
    Parameter depthParameter { *this, "depth" };
    Parameter autoRandomiseParameter { *this, "autoRandomise" };
    Parameter autoRandomiseBinaryParameter { *this, "autoRandomiseBinary" };
    Parameter gateLengthModeParameter { *this, "gateLengthMode" };
    Parameter divisionParameter { *this, "division" };
    Parameter patternLengthParameter { *this, "patternLength" };
    Parameter stepLengthParameter { *this, "stepLength" };
    static constexpr const char* stepIds[16] = { "step01", "step02", "step03", "step04", "step05", "step06", "step07", "step08",
                                                 "step09", "step10", "step11", "step12", "step13", "step14", "step15", "step16" };
    static constexpr const char* probabilityIds[16] = { "prob01", "prob02", "prob03", "prob04", "prob05", "prob06", "prob07", "prob08",
                                                        "prob09", "prob10", "prob11", "prob12", "prob13", "prob14", "prob15", "prob16" };
    std::array<Parameter, 16> stepParameters = parameterRun (*this, stepIds);
    std::array<Parameter, 16> probabilityParameters = parameterRun (*this, probabilityIds);
};
} // namespace VondSlotDSP
