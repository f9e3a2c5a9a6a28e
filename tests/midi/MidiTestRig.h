/*
 * Gives the MIDI tests a controller table wired to a real parameter layout. Construction indexes
 * the processor's parameters and binds the table to them; tests then build slots by parameter id
 * and send controller messages straight into the table on the calling thread.
 */
#pragma once

// A controller table bound to a parameter tree from the real layout, with the parameter index
// the processor builds (list, bool flags, id map).

#include "midi/MidiCcTable.h"
#include "support/TestHelpers.h"

#include <unordered_map>
#include <vector>

namespace VondTest
{
struct MidiRig
{
    MidiRig()
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            {
                // The size before push_back is the position this parameter is about to take, so
                // the map, the flags and the list stay in step.
                indexById[ranged->getParameterID()] = (int) list.size();
                isBool.push_back (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr ? 1 : 0);
                list.push_back (ranged);
            }
        table.bindParameters (list, isBool, indexById, processor.tree);
    }

    // An unknown id throws instead of returning a wrong index.
    int index (const juce::String& id) const { return indexById.at (id); }
    juce::ValueTree state() { return processor.tree.state; }
    juce::ValueTree mappings() { return state().getChildWithName (VondMidiCc::midiMappingsType); }

    VondMidiCc::Slot slot (const juce::String& id, int cc, int channel = 0, bool pickup = false) const
    {
        VondMidiCc::Slot s;
        s.cc = cc;
        s.channel = channel;
        s.target = index (id);
        s.pickup = pickup;
        return s;
    }

    void controlChange (int cc, int value, int channel = 1)
    {
        table.applyMidiCcMessage (juce::MidiMessage::controllerEvent (channel, cc, value));
    }

    LayoutProcessor processor;
    std::vector<juce::RangedAudioParameter*> list;
    std::vector<std::uint8_t> isBool;
    std::unordered_map<juce::String, int> indexById;
    // Declared last, so it is destroyed before the processor whose parameters it was given.
    VondMidiCc::ControllerTable table;
};
} // namespace VondTest
