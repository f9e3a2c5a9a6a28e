#pragma once

// The header's MURV macro knob: a learnable control bound to its parameter, with a right-click
// menu for MIDI learn and for clearing every MURV row. The drag and release of a right press
// never reach the knob. Message thread only.

#include "ui/midi/MidiLearnSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VondMurvAudioProcessor;

class MurvHeaderKnob : public MidiLearnSlider
{
public:
    explicit MurvHeaderKnob (VondMurvAudioProcessor& processor);
    ~MurvHeaderKnob() override;

    std::function<void()> onClearMurvAssignments;

    // Binds the knob to a parameter for MIDI learn.
    void bindMidiLearn (const juce::String& parameterId) { setMidiLearnParameter (parameterId); }

    enum MenuItem { learnItem = 1, clearItem = 2 };

    // The text of the learn item for the current learn state and controller table.
    juce::String learnItemText() const;
    // The menu a right press shows.
    juce::PopupMenu createMenu() const;
    // What a chosen menu item does (also what the menu's result function calls).
    void menuItemChosen (int result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    juce::String getTooltip() override { return juce::SettableTooltipClient::getTooltip(); }

private:
    bool rightPressActive = false;
};
