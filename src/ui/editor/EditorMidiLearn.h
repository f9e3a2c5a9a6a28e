#pragma once

// The editor's side of MIDI learn: it arms, cancels or removes a controller assignment when a
// learnable control asks (the editor is the one MidiLearnHost and forwards here), takes the
// controller the audio thread captured and writes it as one undo step, tells the controls when
// the learn state or the map changed, and shows the outcome in a notice under the control that
// asked. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class VondMurvAudioProcessor;

class EditorMidiLearn
{
public:
    // root is the component the notice is placed in; notice is a hidden child of it.
    EditorMidiLearn (VondMurvAudioProcessor& processor, juce::Component& root, juce::Label& notice);
    ~EditorMidiLearn();

    // The MidiLearnHost request: unlearn a mapped parameter, cancel the armed one, or arm.
    void midiLearnRequested (const juce::String& parameterId, juce::Component& source);

    // Takes a captured controller, then publishes learn-state and map changes to the controls.
    // The editor's timer calls it every tick.
    void updateMidiLearnVisuals();

    // Shows the notice 2 px below the anchor (the window's centre without one), inside the root,
    // and hides it after 3000 ms unless a newer notice replaced it or learning is still active.
    void showMidiLearnNotice (const juce::String& text, juce::Component* anchor);

    static constexpr int noticeHideMs = 3000;

private:
    juce::String displayName (const juce::String& parameterId) const;

    VondMurvAudioProcessor& processor;
    juce::Component& root;
    juce::Label& notice;

    juce::Component::SafePointer<juce::Component> learnSourceComponent;
    int learnRequestParameter = -1;
    int shownArmedParameter = -1;
    std::uint32_t shownMidiMapVersion = 0;
    int noticeSerial = -1;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EditorMidiLearn)
    JUCE_DECLARE_NON_COPYABLE (EditorMidiLearn)
};
