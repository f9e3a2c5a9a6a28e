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

// Mapped controllers move parameters in every block while the message thread hands the moves on
// (state node, listeners) and writes states. Once the audio stops and the last moves are handed
// on, parameter, raw value and state node agree on the controller's last value.
TEST (ProcessorStress, MappedControllersWhileTheMessageThreadPublishes)
{
    VondMurvAudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 32);
    const juce::String ids[] = { "outputDb", "inputDb", "limiterAmount" };
    for (int i = 0; i < 3; ++i)
    {
        VondMidiCc::Slot slot;
        slot.cc = 50 + i;
        slot.target = p.parameterIndexById.at (ids[i]);
        slot.pickup = false;
        p.setMidiCcSlot (i, slot);
    }
    p.prepareToPlay (48000.0, 32);

    const auto valueFor = [] (long block, int i) { return (int) ((block * 29 + i * 41) % 128); };
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 32);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        for (long b = 0; ! stop.load (std::memory_order_relaxed); ++b)
        {
            buffer.clear();
            midi.clear();
            for (int i = 0; i < 3; ++i)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 50 + i, valueFor (b, i)), i);
            p.processBlock (buffer, midi);
            blocks.store (b + 1, std::memory_order_release);
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (2);
    int rounds = 0;
    for (; rounds < 2000 && std::chrono::steady_clock::now() < deadline; ++rounds)
    {
        p.midiCc.publishControllerMoves();
        if (rounds % 50 == 0)
        {
            juce::MemoryBlock state;
            p.writeState (state);
        }
    }
    while (blocks.load() < 20)
        std::this_thread::yield();
    stop = true;
    audio.join();
    p.midiCc.publishControllerMoves();

    const long last = blocks.load() - 1;
    for (int i = 0; i < 3; ++i)
    {
        auto* parameter = p.apvts.getParameter (ids[i]);
        const float raw = *p.apvts.getRawParameterValue (ids[i]);
        EXPECT_NEAR (parameter->getValue(), (float) valueFor (last, i) / 127.0f, 1.0e-3f) << ids[i];
        EXPECT_EQ (raw, parameter->convertFrom0to1 (parameter->getValue())) << ids[i];
        EXPECT_EQ ((float) p.apvts.state.getChildWithProperty ("id", ids[i])["value"], raw) << ids[i];
    }
    EXPECT_GE (rounds, 1);
}
