#pragma once

// The learnable-control mixin and the learn host interface. A MidiLearnClient binds its control
// to a parameter id, registers with the processor from construction to destruction, draws the
// learn and assignment overlay, and is told when its learn display changed and when a controller
// moved its parameter. The editor is the one MidiLearnHost: learnable controls find it by walking
// up their parents. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class VondMurvAudioProcessor;

class MidiLearnClient
{
public:
    explicit MidiLearnClient (VondMurvAudioProcessor& processor);
    // Cancels learning when this client's parameter is the one armed, then leaves the client list.
    virtual ~MidiLearnClient();

    // Binds to a parameter id; an empty id or one that names no parameter leaves the client
    // unbound. Rebinding away from the armed parameter cancels learning.
    void setMidiLearnParameter (const juce::String& id);
    const juce::String& getMidiLearnParameterId() const noexcept { return parameterId; }
    // Index of the client's parameter in the processor's parameter list, or -1.
    int getMidiLearnParameterIndex() const noexcept { return parameterIndex; }

    virtual void midiLearnVisualChanged() = 0;
    virtual void midiMovedByController() {}

    // "Pitch Bend" or "CC <n>", then " (omni)" or " (ch <c>)".
    static juce::String describeController (int cc, int channel);

    // The armed pulse or the CC badge of the bound parameter over an area of the control.
    void paintMidiLearnOverlay (juce::Graphics& g, juce::Rectangle<float> area, bool rotary) const;

    // Whether the overlay has anything to draw: the parameter is armed or a slot with a
    // controller targets it.
    bool isMidiLearnArmedOrMapped() const;

    // Hands the control's right press to the first MidiLearnHost among its parents; false, doing
    // nothing, while unbound or without a host.
    bool requestMidiLearnFromHost (juce::Component& control);

    // The moved-by-MIDI poll's record (VondMurvAudioProcessor::pollMidiMovedControls).
    std::uint32_t lastMovedCount = 0;
    bool movedCountSeen = false;

protected:
    VondMurvAudioProcessor& processor;

private:
    juce::String parameterId;
    int parameterIndex = -1;

    JUCE_DECLARE_NON_COPYABLE (MidiLearnClient)
};

class MidiLearnHost
{
public:
    virtual ~MidiLearnHost() = default;
    // A learnable control asks to learn, cancel or unlearn its parameter; source places the notice.
    virtual void midiLearnRequested (const juce::String& parameterId, juce::Component& source) = 0;

    // The first parent of the component that is a host, or null.
    static MidiLearnHost* findFor (juce::Component& component);
};
