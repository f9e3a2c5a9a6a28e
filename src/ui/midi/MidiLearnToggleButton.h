#pragma once

// An on/off toggle that is a MIDI learn client: a right press asks the nearest MidiLearnHost to
// learn, cancel or unlearn its parameter and never toggles; the learn overlay is drawn over the
// button, or by the parent when overlayFromParent is set. Message thread only.

#include "midi/MidiLearnClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiLearnToggleButton : public juce::ToggleButton,
                              public MidiLearnClient
{
public:
    explicit MidiLearnToggleButton (VondMurvAudioProcessor& processor);
    ~MidiLearnToggleButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    juce::String getTooltip() override;
    void midiLearnVisualChanged() override;

    bool overlayFromParent = false;
    bool rightClickConsumed = false;
};
