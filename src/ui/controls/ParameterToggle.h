#pragma once

// A labelled on/off toggle bound to a parameter; with a processor it is MIDI-learnable through a
// MidiLearnToggleButton whose learn overlay this control draws over the strip above it. Message
// thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class VondMurvAudioProcessor;

class ParameterToggle : public juce::Component
{
public:
    ParameterToggle (juce::AudioProcessorValueTreeState& state, const char* parameterId, juce::String caption,
                     VondMurvAudioProcessor* processor);
    ~ParameterToggle() override;

    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    juce::ToggleButton& getButton() noexcept { return *button; }

    // The button spans the whole control; callers set it, then call resized.
    bool fillBounds = false;

private:
    std::unique_ptr<juce::ToggleButton> button;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterToggle)
};
