#pragma once

// Signal helpers and a harness that runs one effect in one slot of a real parameter tree.

#include "dsp/Effect.h"
#include "dsp/EffectChain.h"
#include "modulation/ModulationEngine.h"
#include "support/BusySettings.h"
#include "support/TestHelpers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VondTest
{
juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples, int channels = 2, float amplitude = 0.5f);
juce::AudioBuffer<float> makeImpulse (int numSamples, int channels = 2, int position = 0, float amplitude = 1.0f);
juce::AudioBuffer<float> makeNoise (int numSamples, int channels = 2, float amplitude = 0.5f, juce::int64 seed = 1234);
juce::AudioBuffer<float> makeSilence (int numSamples, int channels = 2);
juce::AudioBuffer<float> makeConstant (int numSamples, float value, int channels = 2);
// Every sample tells where it came from: left = index x 1e-5, right = its negative.
juce::AudioBuffer<float> makeRamp (int numSamples);

// Amplitude of the component at `frequency` in samples [start, start + length) of one channel
// (a single-bin DFT with a Hann window, scaled so a sine of amplitude A reads A).
double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate,
                    int start, int length);

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start = 0, int length = -1);
float peak (const juce::AudioBuffer<float>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);

// Empty when the two buffers hold the same samples bit for bit; else where they first differ
// ("channel 1, sample 230") or that their sizes differ.
std::string firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
bool bitExactSilence (const juce::AudioBuffer<float>& buffer);  // every sample has the bits of +0.0
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Sets slot parameters by catalogue row id, in plain values, through their ranges.
void setSlotValues (LayoutProcessor& processor, int slot, VondEffects::Type type,
                    const std::vector<std::pair<std::string, float>>& values);
void setParameter (LayoutProcessor& processor, const juce::String& id, float plainValue);

// One effect of a type, bound to `slot` of a tree made from the real layout, prepared, with an
// engine whose offsets the test may set. process() hands the effect a context like the chain's.
class EffectHarness
{
public:
    explicit EffectHarness (VondEffects::Type type, double sampleRate = 48000.0, int blockSize = 256, int slot = 0);

    void set (const std::vector<std::pair<std::string, float>>& values);
    void set (const std::string& id, float plainValue);

    // Processes the whole buffer in blocks of the prepared size (or the given size).
    void process (juce::AudioBuffer<float>& buffer, int blockSize = -1);
    void processBlock (juce::AudioBuffer<float>& block);

    LayoutProcessor processor;
    VondModulation::Engine engine;
    VondSlotDSP::Context context;
    std::shared_ptr<VondSlotDSP::Effect> effect;
    VondEffects::Type type;
    double sampleRate;
    int blockSize;
    int slot;
};

// The whole ten-slot chain on a real parameter tree, with every slot fully switched on.
struct ChainRig
{
    ChainRig();

    LayoutProcessor processor;
    VondModulation::Engine engine;
    EffectChain chain;
};
} // namespace VondTest
