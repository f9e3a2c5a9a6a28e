#pragma once

// What the modulation page tests share: a processor at 48 kHz with the history that reads its
// ring, entries pushed as the block callback pushes them, and the undo step names as the tree has
// recorded them. Message thread.

#include "processor/PluginProcessor.h"
#include "ui/modulation/ModSourceHistory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace VondUiTest
{
struct ModulationRig
{
    explicit ModulationRig (double sampleRate = 48000.0)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, 512);
        history = std::make_unique<ModSourceHistory> (*processor);
    }

    // One ring entry with all nine sources at value, as the audio thread writes it.
    void push (int numSamples, float value)
    {
        auto& p = *processor;
        const auto index = p.modSourceRingWriteIndex.load();
        auto& entry = p.modSourceRing[index % VondMurvAudioProcessor::modSourceRingSize];
        for (auto& v : entry.values)
            v = value;
        entry.numSamples = numSamples;
        p.modSourceRingWriteIndex.store (index + 1, std::memory_order_release);
    }

    float newest (int source = 0) const
    {
        return history->points()[(size_t) source][(size_t) ((history->getWritePosition() + 1023) % 1024)];
    }

    juce::String undoName()
    {
        processor->apvts.copyState();
        return processor->undoManager.getUndoDescription();
    }

    void clearUndo()
    {
        processor->apvts.copyState();
        processor->undoManager.clearUndoHistory();
    }

    float plain (const char* id) const { return processor->apvts.getRawParameterValue (id)->load(); }

    void setPlain (const char* id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState& tree() { return processor->apvts; }

    std::unique_ptr<VondMurvAudioProcessor> processor = std::make_unique<VondMurvAudioProcessor>();
    std::unique_ptr<ModSourceHistory> history;
};

struct CountingListener : ModSourceHistory::Listener
{
    void modSourceHistoryAdvanced() override { ++calls; }
    int calls = 0;
};
} // namespace VondUiTest
