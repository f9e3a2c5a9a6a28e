#pragma once

// BEAT REPEATER (type 20): while the transport plays, records one beat (or a fraction of one) of
// the input into one of two banks and loops it, optionally transposed, reversed and gated, until a
// new capture recorded into the other bank replaces it. Stopped, the audio passes untouched.

#include "dsp/Effect.h"
#include "dsp/EffectRandom.h"

#include <cstdint>
#include <vector>

namespace VondSlotDSP
{
class BeatRepeaterEffect final : public Effect
{
public:
    VondEffects::Type type() const override { return VondEffects::Type::beatRepeater; }
    void prepare (double sampleRate, int blockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& buffer, const Context& context) override;

    void beginCapture (double repeatBeats, int beat, int beatSamples);

    bool isPlayingBack() const noexcept { return playingBack; }
    bool isCapturing() const noexcept { return capturing; }
    bool isReversed() const noexcept { return reversed; }
    int loopLength() const noexcept { return playLength; }
    int beatLength() const noexcept { return beatSamples; }
    int bankSize() const noexcept { return bankLength; }

private:
    double sampleRate = 48000.0;
    double playPosition = 0.0;       // inside the playing loop, samples
    int bankLength = 0;
    int captured = 0;
    int playLength = 8;
    int playBank = 0;
    int captureBank = 1;
    double captureBeats = 1.0;       // the capture window, beats
    double repeatBeats = 1.0;        // the capture length, beats (1/16..16)
    int beatIndex = 1;               // the beat of the window that is recorded (1..16)
    int beatSamples = 8;
    int lastBeat = -1, lastRepeats = 99, lastBeatSamples = -1;
    std::int64_t captureCounter = 0; // samples since the capture began
    bool playingBack = false, capturing = false, reversed = false, subBeat = false;
    std::vector<float> banks[2][2];  // [bank][channel]
    EffectRandom randomState { fourCharSeed ("BRPT") };

    // The rows read in process, bound with the effect.
    Parameter mixParameter { *this, "mix" };
    Parameter timingParameter { *this, "timing" };
    Parameter divisionParameter { *this, "division" };
    Parameter lengthParameter { *this, "length" };
    Parameter repeatsParameter { *this, "repeats" };
    Parameter beatParameter { *this, "beat" };
    Parameter probabilityParameter { *this, "probability" };
    Parameter pitchParameter { *this, "pitch" };
    Parameter reverseParameter { *this, "reverse" };
    Parameter gateParameter { *this, "gate" };
};
} // namespace VondSlotDSP
