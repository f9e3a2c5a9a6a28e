// The modulation engine's block step (every source and the matrix) on a real parameter tree,
// with all 32 matrix rows routed. Target: under 5 µs per 256-sample block.

#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "modulation/ModulationEngine.h"
#include "support/DspHelpers.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

// Every row enabled, over all 18 sources, the three curves, slot I|O, plain slot targets and
// the macro; every LFO shape; a few rate-intermodulation switches.
void routeEverything (VondTest::LayoutProcessor& processor)
{
    namespace ids = VondParameters;
    for (int r = 0; r < ids::numMatrixRows; ++r)
    {
        const int destination = r == ids::numMatrixRows - 1 ? VondEffects::murvDestinationId
                              : r % 4 == 0 ? VondEffects::firstSlotIoDestination + r % VondEffects::numSlots
                                           : VondEffects::firstSlotDestination + 23 * r;
        VondTest::setParameter (processor, ids::modEnabled[r].get(), 1.0f);
        VondTest::setParameter (processor, ids::modSource[r].get(), static_cast<float> (1 + r % 18));
        VondTest::setParameter (processor, ids::modDestination[r].get(), static_cast<float> (destination));
        VondTest::setParameter (processor, ids::modAmount[r].get(), r % 2 != 0 ? 0.6f : -0.4f);
        VondTest::setParameter (processor, ids::modCurve[r].get(), static_cast<float> (r % 3));
    }

    for (int i = 0; i < ids::numLfos; ++i)
        VondTest::setParameter (processor, ids::lfoShape[i].get(), static_cast<float> (i + 1));

    VondTest::setParameter (processor, "rateIntermod_0_1", 1.0f);
    VondTest::setParameter (processor, "rateIntermod_3_6", 1.0f);
    VondTest::setParameter (processor, "rateIntermod_6_0", 1.0f);
    VondTest::setParameter (processor, "rateIntermod_8_2", 1.0f);
}

void BM_ModulationEngine_Block256_All32Rows (benchmark::State& state)
{
    VondTest::LayoutProcessor processor;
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
const bool registered = []
{
    benchmark::RegisterBenchmark ("modulation/block 256, 32 rows", BM_ModulationEngine_Block256_All32Rows)->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
