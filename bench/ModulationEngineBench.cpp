// The modulation engine's block step (every source and the matrix) on a real parameter tree,
// with all 32 matrix rows routed. Target: under 5 µs per 256-sample block.

#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/ModulationEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
class EngineBenchProcessor : public juce::AudioProcessor
{
public:
    EngineBenchProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "VondMurvState", VondParameters::createLayout())
    {
    }

    void set (const juce::String& id, float plainValue)
    {
        if (auto* p = tree.getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
    }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    const juce::String getName() const override { return "EngineBench"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

// Every row enabled, over all 18 sources, the three curves, slot I|O, plain slot targets and
// the macro; every LFO shape; a few rate-intermodulation switches.
void routeEverything (EngineBenchProcessor& processor)
{
    namespace ids = VondParameters;
    for (int r = 0; r < ids::numMatrixRows; ++r)
    {
        const int destination = r == ids::numMatrixRows - 1 ? VondEffects::murvDestinationId
                              : r % 4 == 0 ? VondEffects::firstSlotIoDestination + r % VondEffects::numSlots
                                           : VondEffects::firstSlotDestination + 23 * r;
        processor.set (ids::modEnabled[r].get(), 1.0f);
        processor.set (ids::modSource[r].get(), static_cast<float> (1 + r % 18));
        processor.set (ids::modDestination[r].get(), static_cast<float> (destination));
        processor.set (ids::modAmount[r].get(), r % 2 != 0 ? 0.6f : -0.4f);
        processor.set (ids::modCurve[r].get(), static_cast<float> (r % 3));
    }

    for (int i = 0; i < ids::numLfos; ++i)
        processor.set (ids::lfoShape[i].get(), static_cast<float> (i + 1));

    processor.set ("rateIntermod_0_1", 1.0f);
    processor.set ("rateIntermod_3_6", 1.0f);
    processor.set ("rateIntermod_6_0", 1.0f);
    processor.set ("rateIntermod_8_2", 1.0f);
}

void BM_ModulationEngine_Block256_All32Rows (benchmark::State& state)
{
    EngineBenchProcessor processor;
    routeEverything (processor);

    auto engine = std::make_unique<VondModulation::Engine>();
    engine->prepare (processor.tree, 48000.0);
    engine->reset();
    engine->inputLevel = 0.25f;

    for (auto _ : state)
    {
        engine->processAfterMidi (processor.tree, 120.0, 256, false, std::nullopt, false, false);
        benchmark::DoNotOptimize (engine->offsets);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_ModulationEngine_Block256_All32Rows)->Unit (benchmark::kMicrosecond);
} // namespace
