// The whole block callback: ten busy slots of different types and all 32 matrix rows routed,
// at 48 kHz in 256-sample stereo blocks. Reports the real-time factor.

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/BusySettings.h"
#include "support/DspHelpers.h"

#include <benchmark/benchmark.h>

namespace
{
// Takes a value in the parameter's own range and converts it to the 0 to 1 scale the host
// interface expects. An id the tree does not hold is skipped silently, so a misspelt one shows up
// only as a changed timing.
void setPlain (VondMurvAudioProcessor& p, const juce::String& id, float value)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void processorBenchmark (benchmark::State& state)
{
    using T = VondEffects::Type;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    // The same ten types in the same order as chainBenchmark in EffectBench.cpp, so the two rows
    // can be set side by side.
    const T types[10] = { T::apertureFilter, T::corrode, T::shift, T::afterimageDelay, T::nullspaceReverb,
                          T::hyperprismChorus, T::pitchShifter, T::granularDelay, T::spectralDoppler, T::multibandPanner };

    VondMurvAudioProcessor processor;
    for (int s = 0; s < 10; ++s)
    {
        processor.setSlotType (s, types[s], false);
        if (const auto* busy = VondTest::busySettingFor (types[s]))
            for (const auto& [id, value] : busy->values)
                setPlain (processor, VondEffects::slotParameterIdRef (s, types[s], id.c_str()), value);
        // Set without asking whether the type has a mix, relying on setPlain to ignore unknown
        // ids.
        setPlain (processor, VondEffects::slotParameterIdRef (s, types[s], "mix"), 1.0f);
    }

    // Every row active: sources 1..18 in turn, aimed at the first slot keys of each slot.
    for (int r = 0; r < VondParameters::numMatrixRows; ++r)
    {
        // Row 19, for example, gets source 2, slot 9, key 2 and amount -0.3.
        setPlain (processor, VondParameters::modEnabled[r].get(), 1.0f);
        setPlain (processor, VondParameters::modSource[r].get(), (float) (1 + r % 18));
        setPlain (processor, VondParameters::modDestination[r].get(), (float) VondEffects::slotDestination (r % 10, 1 + r % 6));
        setPlain (processor, VondParameters::modAmount[r].get(), r % 2 == 0 ? 0.3f : -0.3f);
    }

    // Channel counts, rate and block size are set before prepareToPlay. All of this setup lies
    // outside the timed loop.
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    constexpr int sourceBlocks = 64;
    const auto source = VondTest::makeNoise (blockSize * sourceBlocks);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        // Repeats the loop of runNoiseBlocks, as this file does not include BenchSupport.h; keep
        // the two alike so the rows stay comparable.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, position * blockSize, blockSize);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + 1) % sourceBlocks;
    }

    // One block is 5.33 ms of audio, so a factor of 20 means about 0.27 ms of processing per
    // block.
    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
}

// Target: realtime_factor 20 or more.
const bool registered = []
{
    benchmark::RegisterBenchmark ("processor/ten busy slots, 32 rows", processorBenchmark)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
