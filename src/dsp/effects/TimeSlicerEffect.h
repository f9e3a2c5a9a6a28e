#pragma once

// TIME SLICER (type 22): records the input in cycles of one tempo-based buffer length and, one
// cycle late, plays the last complete cycle back rearranged: HARD cuts it into warped slices that
// may jump, transpose, jitter and gate; GRANULAR sprays up to 32 windowed grains along the same
// time warp. Switching engines crossfades between them.

#include "dsp/Effect.h"
#include "dsp/EffectRandom.h"

#include <vector>

namespace VondSlotDSP
{
class TimeSlicerEffect final : public Effect
{
public:
    static constexpr double beats[4] = { 1.0, 2.0, 4.0, 8.0 };   // "1/4", "1/2", "1 BAR", "2 BARS"
    static constexpr int maxGrains = 32;
    static constexpr int maxSlices = 128;
    static constexpr int windowSize = 2048;

    struct Grain
    {
        double position = 0.0;       // read position in the played cycle
        double speed = 1.0;
        int age = 0;
        int length = 1;
        float windowStep = 0.0f;     // 2047 / (length - 1)
        float gainLeft = 0.70710677f;
        float gainRight = 0.70710677f;
    };

    // HANN, TRIANGLE, COSINE; built once per run, read-only afterwards.
    struct WindowTables
    {
        float table[3][windowSize];
    };
    static const WindowTables& windowTables();

    VondEffects::Type type() const override { return VondEffects::Type::timeSlicer; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    void processHardSample (float& left, float& right, float pitch, float jitter, int slices, float probability,
                            float gate, float crossfade);
    void processGranularSample (float& left, float& right, float pitch, float jitter, float spread,
                                int grainSamples, int spacing, int window);

    // A fraction of the slices to a fraction of the cycle's time, and its inverse, for a curve.
    static double warp (double x, float curve) noexcept;
    static double inverseWarp (double t, float curve) noexcept;

    int currentCycleLength() const noexcept { return cycleLength; }
    int playedLength() const noexcept { return playLength; }
    bool hasCycle() const noexcept { return cycleReady; }
    int activeGrainCount() const noexcept { return activeGrains; }
    double sliceBound (int k) const noexcept { return sliceBounds[k]; }
    double currentSliceSpeed() const noexcept { return sliceSpeed; }
    int currentSourceSlice() const noexcept { return sourceSlice; }

private:
    void runEngine (int engine, float& left, float& right);

    double sampleRate = 48000.0;
    int bufferLength = 0;
    std::vector<float> banks[2][2];  // [bank][channel]
    int recordBank = 0, playBank = 1;
    int recordIndex = 0;
    int cyclePosition = 0;           // samples since the current cycle began
    int cycleLength = 0;
    int playLength = 0;
    bool cycleReady = false;
    float curve = 0.0f;              // fixed at the last cycle change
    int currentSlice = -1, sourceSlice = 0;
    double sliceJitter = 0.0, sliceSpeed = 1.0;
    double sliceBounds[maxSlices + 1] {};
    int boundsSlices = 0, boundsLength = 0;
    float boundsCurve = 99.0f;       // 99: never computed
    Grain grains[maxGrains];
    int activeGrains = 0, grainCountdown = 0;
    int engineMode = -1, previousEngine = -1;
    int engineFadeRemaining = 0, engineFadeLength = 1;
    int startFadeRemaining = 0;
    const WindowTables* windows = nullptr;
    EffectRandom randomState { fourCharSeed ("TIME") };

    // This block's engine settings, shared by the selected and the outgoing engine.
    struct BlockValues
    {
        float pitch = 0.0f, jitter = 0.0f, probability = 0.05f, gate = 1.0f, crossfade = 0.0f, spread = 0.0f;
        int slices = 2, grainSamples = 8, spacing = 8, window = 0;
    } block;

    // The rows read in process, bound with the effect.
    Parameter divisionParameter { *this, "division" };
    Parameter engineParameter { *this, "engine" };
    Parameter mixParameter { *this, "mix" };
    Parameter decelAccelParameter { *this, "decelAccel" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter jitterParameter { *this, "jitter" };
    Parameter slicesParameter { *this, "slices" };
    Parameter probabilityParameter { *this, "probability" };
    Parameter gateParameter { *this, "gate" };
    Parameter crossfadeParameter { *this, "crossfade" };
    Parameter grainSizeParameter { *this, "grainSize" };
    Parameter overlapParameter { *this, "overlap" };
    Parameter stereoSpreadParameter { *this, "stereoSpread" };
    Parameter windowParameter { *this, "window" };
};
} // namespace VondSlotDSP
