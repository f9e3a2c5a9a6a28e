#pragma once

// A slider that is a MIDI learn client: a right press asks the nearest MidiLearnHost parent to
// learn, cancel or unlearn its parameter (and the drag and release of that press are
// swallowed), it draws the learn overlay over itself, adds the learn sentence to its tooltip and
// glows when a controller moved its parameter. Message thread only.

#include "midi/MidiLearnClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MidiLearnSlider : public juce::Slider,
                        public MidiLearnClient
{
public:
    explicit MidiLearnSlider (VondMurvAudioProcessor& processor);
    ~MidiLearnSlider() override;

    // The glow of a control moved by MIDI: 220 ms from now.
    static void markMidiMoved (juce::Slider& slider);

    static const juce::String learnSentence;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    juce::String getTooltip() override;
    void midiLearnVisualChanged() override;
    void midiMovedByController() override;

protected:
    // Sends a right press to the host; true when a host took it (the gesture is then swallowed).
    bool requestMidiLearn (const juce::MouseEvent&);

    bool rightClickConsumed = false;
};
