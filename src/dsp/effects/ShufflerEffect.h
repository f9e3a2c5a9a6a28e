#pragma once

// BUFFER SHUFFLER (type 21): cuts time into equal slices of a tempo-based buffer and, at every
// slice start, decides by chance whether to replace the slice with an earlier one from a 20-second
// recording of the dry input, possibly reversed, transposed, shifted and gated.

#include "dsp/Effect.h"
#include "dsp/EffectRandom.h"
#include "dsp/engines/DelayTap.h"

namespace VondSlotDSP
{
class ShufflerEffect final : public Effect
{
public:
    static constexpr double beats[4] = { 1.0, 2.0, 4.0, 8.0 };   // "1/4", "1/2", "1 BAR", "2 BARS"

    VondEffects::Type type() const override { return VondEffects::Type::bufferShuffler; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    // The slice length in samples for the current parameters and tempo.
    int sliceLength (const Context& context) const;

    int lineLength() const noexcept { return line.size(); }
    int slicePositionNow() const noexcept { return slicePosition; }

private:
    double safeSampleRate = 48000.0;
    VondDelayTap::StereoLines line;  // records the dry input only
    double sampleRate = 48000.0;
    double sliceSpeed = 1.0;
    double sliceJitter = 0.0;        // read offset of the current slice, samples
    int slicePosition = 0;           // samples elapsed in the current slice
    int sliceOffset = 0;             // how far back the source slice lies, samples
    bool glitch = false, reverseSlice = false, sliceActive = false;
    float shuffleAmount = 0.0f;
    EffectRandom randomState { fourCharSeed ("SHUF") };

    // The rows read in process, bound with the effect.
    Parameter slicesParameter { *this, "slices" };
    Parameter divisionParameter { *this, "division" };
    Parameter mixParameter { *this, "mix" };
    Parameter shuffleParameter { *this, "shuffle" };
    Parameter probabilityParameter { *this, "probability" };
    Parameter reverseParameter { *this, "reverse" };
    Parameter jitterParameter { *this, "jitter" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter gateParameter { *this, "gate" };
};
} // namespace VondSlotDSP
