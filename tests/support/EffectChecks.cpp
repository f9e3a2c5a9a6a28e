/*
 * Runs one harness at mix 0, then compares its answer to a probe with an unused twin's.
 */
#include "support/EffectChecks.h"

namespace VondTest
{
::testing::AssertionResult mixZeroIsInert (EffectHarness& frozen, EffectHarness& fresh,
                                           const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& probe)
{
    frozen.set ("mix", 0.0f);
    auto block = input;
    frozen.process (block);
    if (! sameSamples (block, input))
        return ::testing::AssertionFailure() << "mix 0 changed the block";

    // Only the frozen harness is set here, so the fresh one must already stand at mix 1.
    frozen.set ("mix", 1.0f);
    auto a = probe, b = probe;
    frozen.process (a);
    fresh.process (b);
    if (! sameSamples (a, b))
        return ::testing::AssertionFailure() << "state moved at mix 0";
    return ::testing::AssertionSuccess();
}
} // namespace VondTest
