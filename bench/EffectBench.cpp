// Every effect type through the factory, and the whole ten-slot chain, at 48 kHz in 256-sample
// stereo blocks. Each type runs at its defaults with mix 1 and at its registered busy setting.
// Targets (kept here, never in the tests): under 1 us per stereo frame per type at its busy
// setting (3 us for the pitch and spectral types), ten busy slots at 20x real time or better.

#include "dsp/EffectChain.h"
#include "parameters/SlotIds.h"
#include "support/DspHelpers.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int sourceBlocks = 64;   // the input cycles through this much noise

bool hasMix (VondEffects::Type type)
{
    for (const auto& spec : VondEffects::specsFor (type))
        if (std::strcmp (spec.id, "mix") == 0)
            return true;
    return false;
}

std::vector<std::pair<std::string, float>> settingFor (VondEffects::Type type, bool busy)
{
    std::vector<std::pair<std::string, float>> values;
    if (busy)
        if (const auto* setting = VondTest::busySettingFor (type))
            values = setting->values;
    if (hasMix (type))
        values.emplace_back ("mix", 1.0f);
    return values;
}

void reportPerFrame (benchmark::State& state)
{
    const double frames = (double) state.iterations() * blockSize;
    // Seconds per stereo frame, printed with its SI prefix (e.g. "236n" for 236 ns).
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void effectBenchmark (benchmark::State& state)
{
    const auto type = VondEffects::clampType ((int) state.range (0));
    const bool busy = state.range (1) != 0;
    if (busy && VondTest::busySettingFor (type) == nullptr)
    {
        state.SkipWithError ("no busy setting registered yet");
        for (auto _ : state) {}
        return;
    }

    VondTest::EffectHarness harness (type, sampleRate, blockSize);
    harness.set (settingFor (type, busy));
    const auto source = VondTest::makeNoise (blockSize * sourceBlocks);
    juce::AudioBuffer<float> block (2, blockSize);

    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, position * blockSize, blockSize);
        harness.processBlock (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + 1) % sourceBlocks;
    }

    state.SetLabel (std::string (VondEffects::typeName (type)) + (busy ? " busy" : " defaults"));
    reportPerFrame (state);
}

void registerEffects (benchmark::internal::Benchmark* b)
{
    for (int type = 0; type < VondEffects::numTypes; ++type)
        for (int busy = 0; busy < 2; ++busy)
            b->Args ({ type, busy });
}

BENCHMARK (effectBenchmark)->Apply (registerEffects)->ArgNames ({ "type", "busy" })->Unit (benchmark::kMicrosecond);

// Ten slots of different types, each at its busy setting, in the identity order.
void chainBenchmark (benchmark::State& state)
{
    using T = VondEffects::Type;
    const T types[EffectChain::numSlots] = { T::apertureFilter, T::corrode, T::shift, T::afterimageDelay, T::nullspaceReverb,
                                             T::hyperprismChorus, T::pitchShifter, T::granularDelay, T::spectralDoppler,
                                             T::multibandPanner };

    VondTest::LayoutProcessor processor;
    VondModulation::Engine engine;
    for (auto& amount : engine.slotOnAmount)
        amount = 1.0f;

    EffectChain chain;
    chain.setParameterState (&processor.tree);
    for (int s = 0; s < EffectChain::numSlots; ++s)
    {
        chain.setSlotType (s, types[s]);
        VondTest::setSlotValues (processor, s, types[s], settingFor (types[s], true));
    }
    chain.prepare (sampleRate, blockSize);

    const auto source = VondTest::makeNoise (blockSize * sourceBlocks);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, position * blockSize, blockSize);
        for (const int slot : chain.getOrder())
            chain.processSlot (slot, block, processor.tree, engine, 120.0, false, false, true, false, std::nullopt);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + 1) % sourceBlocks;
    }

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    // Seconds of audio per second of processing: the real-time factor (printed as "x/s").
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    reportPerFrame (state);
}

BENCHMARK (chainBenchmark)->Unit (benchmark::kMillisecond);
} // namespace
