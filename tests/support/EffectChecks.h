#pragma once

// Checks shared by the effect tests (GoogleTest only; the benchmark does not link this).

#include "support/DspHelpers.h"

#include <gtest/gtest.h>

namespace VondTest
{
// Mix 0 passes `input` through bit for bit and moves no state: set back to mix 1 afterwards,
// `frozen` answers `probe` exactly as `fresh`, which never ran. Both start alike.
::testing::AssertionResult mixZeroIsInert (EffectHarness& frozen, EffectHarness& fresh,
                                           const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& probe);
} // namespace VondTest
