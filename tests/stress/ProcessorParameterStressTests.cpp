// The message thread sets every parameter of the processor, over and over, while another thread
// processes 32-sample blocks. Also built with ThreadSanitizer (scripts/test), so a race between
// the parameter setters and the audio path fails the run.

#include "processor/PluginProcessor.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

TEST (ProcessorStress, EveryParameterSetWhileAudioRuns)
{
    VondMurvAudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 32);
    for (int s = 0; s < 10; ++s)
        p.setSlotType (s, VondEffects::clampType ((s * 7 + 3) % VondEffects::numTypes), false);
    p.prepareToPlay (48000.0, 32);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 }, nonFiniteBlocks { 0 };
    std::thread audio ([&] {
        const auto noise = VondTest::makeNoise (32 * 64, 2, 0.7f, 5);
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        for (int b = 0; ! stop.load (std::memory_order_relaxed); ++b)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, noise, c, (b % 64) * 32, 32);
            p.processBlock (buffer, midi);
            if (! VondTest::allFinite (buffer))
                nonFiniteBlocks.fetch_add (1);
            blocks.fetch_add (1, std::memory_order_relaxed);
        }
    });

    // A fixed number of passes, and a time cap so the sanitizer build stays short.
    std::mt19937 rng (17);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (3);
    int passes = 0;
    for (; passes < 200 && std::chrono::steady_clock::now() < deadline; ++passes)
        for (auto* parameter : p.parameterList)
            parameter->setValueNotifyingHost (unit (rng));

    // Let the audio thread see the last values for a few blocks.
    const long seen = blocks.load();
    while (blocks.load() < seen + 20)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_GE (passes, 1);
    EXPECT_GT (blocks.load(), 20);
    EXPECT_EQ (nonFiniteBlocks.load(), 0);
}
