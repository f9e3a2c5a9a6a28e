// The message thread changes slot types, orders, bypasses and reset requests as fast as it can
// while another thread processes blocks through all ten slots. Built also with ThreadSanitizer
// (scripts/test), which fails the run on any data race.

#include "dsp/EffectChain.h"
#include "parameters/SlotIds.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

TEST (ChainStress, TypeAndOrderChangesWhileAudioRuns)
{
    VondTest::ChainRig rig;
    auto& processor = rig.processor;
    auto& engine = rig.engine;
    auto& chain = rig.chain;
    for (int s = 0; s < EffectChain::numSlots; ++s)
    {
        chain.setSlotType (s, VondEffects::clampType (s));
        for (const auto& id : VondEffects::slotParameterIds (s, VondEffects::clampType (s)))
            if (id.endsWith ("_mix"))
                processor.tree.getRawParameterValue (id)->store (1.0f);
    }
    chain.prepare (48000.0, 64);

    std::atomic<bool> stop { false };
    std::atomic<int> badOrders { 0 }, nonFiniteBlocks { 0 };
    std::atomic<long> blocks { 0 };

    std::thread audio ([&] {
        auto noise = VondTest::makeNoise (64 * 32);
        juce::AudioBuffer<float> block (2, 64);
        int position = 0;
        while (! stop.load (std::memory_order_relaxed))
        {
            const auto order = chain.getOrder();
            auto sorted = order;
            std::sort (sorted.begin(), sorted.end());
            for (int i = 0; i < EffectChain::numSlots; ++i)
                if (sorted[(size_t) i] != i)
                    badOrders.fetch_add (1);

            const int n = (position % 7 == 6) ? 0 : 64;   // now and then an empty block
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), position % 5 == 4 ? 1 : 2, n);
            for (int c = 0; c < view.getNumChannels(); ++c)
                view.copyFrom (c, 0, noise, c, (position % 32) * 64, n);
            for (const int slot : order)
                chain.processSlot (slot, view, processor.tree, engine, 120.0, false, false, true, false, std::nullopt);
            if (! VondTest::allFinite (view))
                nonFiniteBlocks.fetch_add (1);
            if (position % 50 == 0)
                chain.reset();
            ++position;
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    std::mt19937 random (20240611);
    EffectChain::Order order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // At least 1.5 s, 200 blocks and 100 changes; creating the larger effects is slow under a
    // sanitizer, so the run may take longer, but never more than 60 s.
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::milliseconds (1500);
    const auto limit = start + std::chrono::seconds (60);
    int changes = 0;
    while ((std::chrono::steady_clock::now() < end || blocks.load() < 200 || changes < 100)
           && std::chrono::steady_clock::now() < limit)
    {
        const int slot = (int) (random() % EffectChain::numSlots);
        chain.setSlotType (slot, VondEffects::clampType ((int) (random() % VondEffects::numTypes)));
        std::shuffle (order.begin(), order.end(), random);
        chain.setOrder (order);
        chain.requestReset ((int) (random() % EffectChain::numSlots));
        processor.tree.getRawParameterValue (VondEffects::slotBypassIdRef (slot))->store (random() % 4 == 0 ? 1.0f : 0.0f);
        juce::ignoreUnused (chain.getSlotVisualPhase (slot), chain.slotType (slot));
        if (++changes % 16 == 0)
            chain.releaseRetired();
    }
    stop = true;
    audio.join();

    EXPECT_EQ (badOrders.load(), 0);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_GE (changes, 100);
}
