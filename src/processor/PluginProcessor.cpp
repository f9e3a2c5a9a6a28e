/*
 * Constructs the processor, keeps the list of interface clients that follow MIDI learn, and sorts
 * each block's MIDI messages. Construction runs in a fixed order: default state, chain, cached
 * value pointers, parameter lists, the MIDI table that is bound to those lists, and finally the
 * autosave. Incoming messages go to the controller table and to the modulation engine
 * independently of each other. The table counts controller moves, and the interface finds them
 * later by polling, so handleMidi itself calls no client.
 */
#include "processor/PluginProcessor.h"

#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"
#include "ui/editor/PluginEditor.h"

#include <thread>

VondMurvAudioProcessor::VondMurvAudioProcessor() : VondMurvAudioProcessor (VondUpdate::Service::Options {}) {}

VondMurvAudioProcessor::VondMurvAudioProcessor (VondUpdate::Service::Options updateOptions)
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      updateService (std::move (updateOptions)),
      apvts (*this, &undoManager, "VondMurvState", VondParameters::createLayout())
{
    // The defaults are written without an undo manager, so they are not undo steps. Slot n starts
    // with type n, and the order starts as 0 to 9.
    auto& state = apvts.state;
    state.setProperty ("effectOrder", orderToString ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }), nullptr);
    state.setProperty ("limiterRandomLocked", false, nullptr);
    state.setProperty ("vondStateVersion", 24, nullptr);
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        state.setProperty (VondEffects::slotTypeIdRef (slot), slot, nullptr);

    VondRandom::loadCurrentProfile (randomProfile);

    effectChain.setParameterState (&apvts);

    syncSlotsFromState();

    // Keeps the parameters' atomics, so later reads need no lookup by text id. The pointers belong
    // to apvts and are valid as long as it is.
    limiterAmountValue = apvts.getRawParameterValue ("limiterAmount");
    inputBypassValue = apvts.getRawParameterValue ("inputBypass");
    outputBypassValue = apvts.getRawParameterValue ("outputBypass");
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        slotBypassValues[(size_t) slot] = apvts.getRawParameterValue (VondEffects::slotBypassIdRef (slot));
        for (int type = 0; type < VondEffects::numTypes; ++type)
        {
            const auto& mixId = VondEffects::slotParameterIdRef (slot, static_cast<VondEffects::Type> (type), "mix");
            // A type without a "mix" row yields an empty id. Its pointer stays null, so readers
            // must check slotHasMix or the pointer first.
            slotHasMix[(size_t) slot][(size_t) type] = mixId.isNotEmpty();
            slotMixValues[(size_t) slot][(size_t) type] = mixId.isNotEmpty() ? apvts.getRawParameterValue (mixId) : nullptr;
        }
    }

    const auto& all = getParameters();
    parameterList.reserve ((size_t) all.size());
    parameterIsBool.reserve ((size_t) all.size());
    parameterIndexById.max_load_factor (1.0f);
    for (auto* p : all)
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            // The index is taken before the push, so it equals the parameter's place in
            // parameterList. The three containers must grow together, since that index is also
            // used for parameterIsBool.
            parameterIndexById[ranged->getParameterID()] = (int) parameterList.size();
            parameterList.push_back (ranged);
            parameterIsBool.push_back (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr ? 1 : 0);
        }
    }

    midiCc.bindParameters (parameterList, parameterIsBool, parameterIndexById, apvts);
    midiCc.loadMidiSettings (apvts.state);

    // Created last, so that setting up the default state above arms no write.
    stateAutosave = std::make_unique<StateAutosave> (apvts.state);
}

VondMurvAudioProcessor::~VondMurvAudioProcessor()
{
    // A notification still running may hold its own reference to the list, so releasing ours would
    // not stop it. Clearing the list does.
    if (midiLearnClientsState.load() == 2 && midiLearnClients != nullptr)
        midiLearnClients->clear();
    midiLearnClients.reset();
}

juce::AudioProcessorEditor* VondMurvAudioProcessor::createEditor()
{
    return new VondMurvAudioProcessorEditor (*this);
}

std::array<int, 10> VondMurvAudioProcessor::chainOrder() const noexcept
{
    return effectChain.getOrder();
}

VondEffects::Type VondMurvAudioProcessor::chainSlotType (int slot) const noexcept
{
    return VondEffects::clampType (effectChain.slotType (juce::jlimit (0, 9, slot)));
}

//==============================================================================
// MIDI: the controller table lives in midiCc; these are the processor's names for it.
void VondMurvAudioProcessor::setMidiCcSlot (int index, VondMidiCc::Slot slot)
{
    midiCc.setMidiCcSlot (index, slot, apvts.state, &undoManager);
}

void VondMurvAudioProcessor::syncMidiCcMappingsFromState() { midiCc.syncMidiCcMappingsFromState (apvts.state); }

bool VondMurvAudioProcessor::applyMidiMapTree (const juce::ValueTree& tree, juce::UndoManager* undo)
{
    return midiCc.applyMidiMapTree (tree, apvts.state, undo);
}

juce::File VondMurvAudioProcessor::midiSettingsFile() { return VondMidiCc::midiSettingsFile(); }
juce::File VondMurvAudioProcessor::midiMapFolder() { return VondMidiCc::midiMapFolder(); }

void VondMurvAudioProcessor::addMidiLearnClient (MidiLearnClient* client)
{
    // The caller that moves the state from 0 to 1 creates the list, and others yield until it
    // reads 2. Storing 2 after the pointer is assigned means that whoever sees 2 also sees the
    // finished list.
    int expected = 0;
    if (midiLearnClientsState.compare_exchange_strong (expected, 1))
    {
        midiLearnClients = std::make_shared<juce::ListenerList<MidiLearnClient>>();
        midiLearnClientsState.store (2);
    }
    while (midiLearnClientsState.load() == 1)
        std::this_thread::yield();
    midiLearnClients->add (client);
}

void VondMurvAudioProcessor::removeMidiLearnClient (MidiLearnClient* client)
{
    if (midiLearnClientsState.load() == 2 && midiLearnClients != nullptr)
        midiLearnClients->remove (client);
}

void VondMurvAudioProcessor::notifyMidiLearnClients (int parameterIndex)
{
    if (midiLearnClientsState.load() != 2 || midiLearnClients == nullptr)
        return;
    // The local reference keeps the list alive while it is iterated, even if a callback leads to
    // the member being reset.
    auto keepAlive = midiLearnClients;
    keepAlive->call ([parameterIndex] (MidiLearnClient& client)
    {
        // A negative index reaches every client, any other just those showing that parameter.
        if (parameterIndex < 0 || client.getMidiLearnParameterIndex() == parameterIndex)
            client.midiLearnVisualChanged();
    });
}

void VondMurvAudioProcessor::pollMidiMovedControls()
{
    if (midiLearnClientsState.load() != 2 || midiLearnClients == nullptr)
        return;
    auto keepAlive = midiLearnClients;
    keepAlive->call ([this] (MidiLearnClient& client)
    {
        const auto count = (std::uint32_t) midiCc.getMovedCount (client.getMidiLearnParameterIndex());
        // The first poll merely records the count, so moves made before the client was first
        // polled do not light it up.
        if (! client.movedCountSeen)
        {
            client.lastMovedCount = count;
            client.movedCountSeen = true;
        }
        else if (count != client.lastMovedCount)
        {
            // Testing for a difference, not for a larger value, keeps working when the counter
            // wraps. Several moves between two polls give one call: a count going from 5 to 8
            // notifies once.
            client.lastMovedCount = count;
            client.midiMovedByController();
        }
    });
}

// Returns true when the block holds at least one note-on with a velocity above 0.
bool VondMurvAudioProcessor::handleMidi (const juce::MidiBuffer& midi) noexcept
{
    bool noteOn = false;
    // Reset ahead of the early return, or a block without MIDI would keep the previous block's
    // flag.
    modulationEngine.noteOnThisBlock = false;
    if (midi.isEmpty())
        return false;

    // Asked once, so all messages of a block are treated alike.
    const bool mapping = midiCc.wantsMidiThisBlock();
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        const int size = metadata.numBytes;
        if (size < 1)
            continue;

        // This does not consume the message: a mapped controller 1 still moves the modulation
        // wheel below.
        if (mapping)
            midiCc.applyMidiCcMessage (data, size);

        // Masking drops the channel, so 0x93 is handled as 0x90 and all channels act as one.
        // Absent data bytes read as 0.
        const int status = data[0] & 0xF0;
        const int first = size > 1 ? (data[1] & 0x7F) : 0;
        const int second = size > 2 ? (data[2] & 0x7F) : 0;

        // By MIDI convention a note-on with velocity 0 is a note-off, so it falls through to the
        // next branch.
        if (status == 0x90 && second > 0)
        {
            noteOn = true;
            modulationEngine.handleNoteOn (first, second);
        }
        else if (status == 0x80 || (status == 0x90 && second == 0))
        {
            modulationEngine.handleNoteOff (first);
        }
        else if (status == 0xB0)
        {
            // Controllers 120 and 123 are MIDI's All Sound Off and All Notes Off. Both release the
            // held notes here, whatever their value byte.
            if (first == 1)
                modulationEngine.handleModWheel (second);
            else if (first == 120 || first == 123)
                modulationEngine.releaseAllNotes();
        }
    }
    return noteOn;
}
