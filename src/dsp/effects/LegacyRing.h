#pragma once

#include "dsp/Effect.h"

#include <cstdint>

namespace VondSlotDSP
{
// RING: multiplies the signal by a carrier with ten waveforms. NOTE TRACK blends the carrier
// towards the frequency of the context's MIDI note (which sits at 63.5 before any note); the
// right channel reads the carrier STEREO PHASE degrees later.
class LegacyRing final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::ring; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    enum Waveform
    {
        sine = 0, triangle, square, sawUp, sawDown, pulse25, pulse75, rectifiedSine, noise, sampleAndHold
    };

private:
    struct Channel
    {
        double phase = 0.0;       // 0..1
        std::uint32_t noise = 0;  // xorshift state
        float held = 0.0f;        // sample-and-hold value
    };

    double sampleRate = 48000.0;
    Channel left { 0.0, 0x13579bdfu, 0.0f };
    Channel right { 0.0, 0x2468ace1u, 0.0f };

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter carrierParameter { *this, "carrier" };
    Parameter waveformParameter { *this, "waveform" };
    Parameter noteTrackParameter { *this, "noteTrack" };
    Parameter stereoPhaseParameter { *this, "stereoPhase" };
};
} // namespace VondSlotDSP
