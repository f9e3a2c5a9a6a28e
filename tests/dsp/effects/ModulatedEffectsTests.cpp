// Behaviour shared by the swept and modulated-delay effects: dry at mix 0, and stable at their
// busy settings at the sample rates musicians run.

#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

namespace
{
using VondEffects::Type;

constexpr Type modulatedTypes[] = { Type::flange, Type::phaser, Type::doubler, Type::hyperprismChorus,
                                    Type::granularDelay, Type::barberpolePhaser };

std::string nameOf (Type type) { return VondEffects::typeName (type); }

TEST (ModulatedEffects, AreBuilt)
{
    for (auto type : modulatedTypes)
    {
        EXPECT_TRUE (VondSlotDSP::isBuilt (type)) << nameOf (type);
        EXPECT_EQ (VondSlotDSP::create (type)->type(), type) << nameOf (type);
    }
}

TEST (ModulatedEffects, MixZeroLeavesTheInputUntouched)
{
    for (auto type : modulatedTypes)
    {
        VondTest::EffectHarness harness (type);
        const auto* busy = VondTest::busySettingFor (type);
        ASSERT_NE (busy, nullptr) << nameOf (type);
        harness.set (busy->values);
        harness.set ("mix", 0.0f);

        auto input = VondTest::makeNoise (48000);
        auto output = input;
        harness.process (output);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i)) << nameOf (type) << " ch " << c << " at " << i;
    }
}

TEST (ModulatedEffects, StayBoundedAtEverySampleRate)
{
    // 32 kHz puts the phasers' upper sweep limits above Nyquist; 96 kHz doubles every line.
    constexpr double rates[] = { 32000.0, 44100.0, 48000.0, 96000.0 };
    for (auto type : modulatedTypes)
        for (double rate : rates)
        {
            VondTest::EffectHarness harness (type, rate, 512);
            harness.set (VondTest::busySettingFor (type)->values);

            auto buffer = VondTest::makeNoise ((int) (rate * 3.0), 2, 0.5f);
            {
                VondTest::ScopedAllocationCounter counter;
                harness.process (buffer);
                EXPECT_EQ (counter.allocations() + counter.frees(), 0u) << nameOf (type) << " at " << rate;
            }
            EXPECT_TRUE (VondTest::allFinite (buffer)) << nameOf (type) << " at " << rate;
            EXPECT_LT (VondTest::peak (buffer), 30.0f) << nameOf (type) << " at " << rate;
            EXPECT_GT (VondTest::rms (buffer, 0, buffer.getNumSamples() / 2), 1e-3) << nameOf (type) << " at " << rate;

            // Mono blocks through the same object touch only channel 0.
            auto mono = VondTest::makeNoise (4096, 1, 0.5f);
            harness.process (mono);
            EXPECT_TRUE (VondTest::allFinite (mono)) << nameOf (type) << " mono at " << rate;
        }
}

TEST (ModulatedEffects, EmptyBlocksAndUnpreparedEffectsAreHarmless)
{
    for (auto type : modulatedTypes)
    {
        VondTest::EffectHarness harness (type);
        harness.set ({ { "mix", 0.5f } });
        juce::AudioBuffer<float> empty (2, 0);
        harness.processBlock (empty);

        // Never prepared: the wet signal is 0, so the output is dry x (1 - mix) or, for the
        // phasers (which need no memory), a finite filtered signal.
        auto fresh = VondSlotDSP::create (type);
        fresh->bindParameters (harness.processor.tree, 0);
        auto context = harness.context;
        auto buffer = VondTest::makeNoise (512);
        fresh->process (buffer, context);
        EXPECT_TRUE (VondTest::allFinite (buffer)) << nameOf (type);
    }
}
} // namespace
