#pragma once

// A control that can be armed for MIDI learn and shows its learn state. Clients register with
// the processor, which tells them when a parameter's learn state changes. Message thread only.

class MidiLearnClient
{
public:
    virtual ~MidiLearnClient() = default;

    // Index of the client's parameter in the processor's parameter list, or -1.
    virtual int getMidiLearnParameterIndex() const = 0;
    virtual void midiLearnVisualChanged() = 0;
};
