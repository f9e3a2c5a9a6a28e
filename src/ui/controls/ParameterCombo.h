#pragma once

// A caption over a combo box for a choice parameter. A caption naming a division lists the
// choices from the shortest musical length to the longest, each keeping its stored index; each
// selection there is one undo step of its own. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The length of a division text in beats, for sorting: "1/8T" 1/3, "1/4D" 1.5, "2 BARS" 8;
// anything without a length sorts last (1e12).
double musicalDivisionBeats (const juce::String& text);

class ParameterCombo : public juce::Component
{
public:
    // The last text is accepted for the modulation pages' call sites and not used.
    ParameterCombo (juce::AudioProcessorValueTreeState& state, const char* parameterId, juce::String caption,
                    const juce::StringArray& choices, const juce::String& unused = {});
    ~ParameterCombo() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox box;

private:
    juce::String label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;
    std::unique_ptr<juce::ParameterAttachment> choiceAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterCombo)
};
