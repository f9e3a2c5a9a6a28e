#pragma once

// The header's MURV macro knob: a learnable control bound to its parameter, with a right-click
// menu for MIDI learn and for clearing every MURV row. The drag and release of a right press
// never reach the knob. Message thread only.

#include "midi/MidiLearnClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VondMurvAudioProcessor;

class MurvHeaderKnob : public juce::Slider, public MidiLearnClient
{
public:
    explicit MurvHeaderKnob (VondMurvAudioProcessor& processor);
    ~MurvHeaderKnob() override;

    std::function<void()> onClearMurvAssignments;

    // Binds the knob to a parameter for MIDI learn and registers it with the processor.
    void bindMidiLearn (const juce::String& parameterId);
    const juce::String& getMidiLearnParameterId() const noexcept { return parameterId; }

    int getMidiLearnParameterIndex() const override { return parameterIndex; }
    void midiLearnVisualChanged() override { repaint(); }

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
    VondMurvAudioProcessor& processor;
    juce::String parameterId;
    int parameterIndex = -1;
    bool registered = false;
    bool rightPressActive = false;
};
