#pragma once

// Shared test helpers: a parameter tree made from the real layout on a small processor.

#include <juce_audio_processors/juce_audio_processors.h>

namespace VondTest
{
// The smallest processor that can own a parameter tree built from VondParameters::createLayout.
class LayoutProcessor : public juce::AudioProcessor
{
public:
    LayoutProcessor();

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    const juce::String getName() const override { return "LayoutProcessor"; }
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

    juce::RangedAudioParameter& parameter (const juce::String& id);

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState tree;
};
} // namespace VondTest
