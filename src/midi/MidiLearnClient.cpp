/*
 * Binds a control to a processor parameter by index and answers questions about its learn state
 * from the processor's current learn parameter and controller slots. Registration spans the
 * object's lifetime, and both rebinding and destruction first end a learn aimed at the old
 * parameter. A learn request goes the other way: it climbs the component tree to a host, which
 * decides what to do.
 */
#include "midi/MidiLearnClient.h"

#include "processor/PluginProcessor.h"

MidiLearnClient::MidiLearnClient (VondMurvAudioProcessor& owner) : processor (owner)
{
    processor.addMidiLearnClient (this);
}

MidiLearnClient::~MidiLearnClient()
{
    // An unbound client holds -1, so the first test keeps it from cancelling when the processor's
    // value is also negative.
    if (parameterIndex >= 0 && parameterIndex == processor.currentMidiLearnParameter())
        processor.cancelMidiLearn();
    processor.removeMidiLearnClient (this);
}

void MidiLearnClient::setMidiLearnParameter (const juce::String& id)
{
    // Setting the same id again leaves a running learn untouched.
    if (id == parameterId)
        return;

    if (parameterIndex >= 0 && parameterIndex == processor.currentMidiLearnParameter())
        processor.cancelMidiLearn();

    parameterId = id;
    const auto found = processor.parameterIndexById.find (id);
    if (id.isNotEmpty() && found != processor.parameterIndexById.end())
    {
        parameterIndex = found->second;
    }
    else
    {
        parameterIndex = -1;
        parameterId.clear();
    }
    // The poll's record belonged to the previous parameter, so it must not be compared with the
    // new one's count.
    movedCountSeen = false;
    midiLearnVisualChanged();
}

juce::String MidiLearnClient::describeController (int cc, int channel)
{
    juce::String text = cc == VondMidiCc::pitchBendCode ? juce::String ("Pitch Bend") : "CC " + juce::String (cc);
    return text + (channel < 1 ? juce::String (" (omni)") : " (ch " + juce::String (channel) + ")");
}

bool MidiLearnClient::isMidiLearnArmedOrMapped() const
{
    if (parameterIndex < 0)
        return false;
    if (processor.currentMidiLearnParameter() == parameterIndex)
        return true;
    for (int slot = 0; slot < VondMidiCc::numSlots; ++slot)
    {
        const auto s = processor.midiCc.getSlot (slot);
        if (s.cc >= 0 && s.target == parameterIndex)
            return true;
    }
    return false;
}

bool MidiLearnClient::requestMidiLearnFromHost (juce::Component& control)
{
    if (parameterIndex < 0)
        return false;
    auto* host = MidiLearnHost::findFor (control);
    if (host == nullptr)
        return false;
    host->midiLearnRequested (parameterId, control);
    return true;
}

MidiLearnHost* MidiLearnHost::findFor (juce::Component& component)
{
    for (auto* parent = component.getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* host = dynamic_cast<MidiLearnHost*> (parent))
            return host;
    return nullptr;
}
