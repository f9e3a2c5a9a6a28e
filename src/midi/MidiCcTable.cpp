/*
 * Maps incoming controller and pitch-bend messages to parameters through 32 packed words, and
 * keeps those words in step with the state tree. Edits on the message thread change the tree first
 * and then publish words, count and version; the audio thread reads the words, moves the
 * parameters and marks them as pending. The timer, or an explicit flush, later takes the marks,
 * writes the values into the tree and tells the listeners. Learning runs the other way: the
 * message thread arms a slot, and the next usable message is captured for it instead of moving
 * anything. bindParameters has to run first, because until then the parameter count is 0 and no
 * target is accepted.
 */
#include "midi/MidiCcTable.h"

#include "midi/MidiMapFiles.h"
#include "xml/Fields.h"

#include <bit>
#include <cmath>
#include <limits>

namespace VondMidiCc
{
const juce::Identifier midiMappingsType { "MidiCcMappings" };
const juce::Identifier midiSlotType { "MidiCcSlot" };
const juce::Identifier midiMapFileType { "VondMurvMidiMap" };

namespace
{
// One set of property names serves both the state and the map file, so applyMidiMapTree can read
// either kind of tree with the same code.
const juce::Identifier indexKey { "index" }, ccKey { "cc" }, channelKey { "channel" }, invertKey { "invert" },
    pickupKey { "pickup" }, enabledKey { "enabled" }, targetIdKey { "targetId" };

// These masks apply after a field has been shifted down to bit 0, while the three flag bits below
// are tested in place.
constexpr std::uint64_t ccMask = 0xFF, channelMask = 0x1F, targetMask = 0xFFFFFF;
constexpr std::uint64_t invertBit = 1u << 13, pickupBit = 1u << 14, enabledBit = 1u << 15;

// Stored data is outside input: an integer of any size or kind becomes an int without
// overflow; a field that is no integer ("nan", "1e9", "7x") reads as the fallback.
int readInt (const juce::var& value, int fallback)
{
    return VondXml::readInteger (value, std::numeric_limits<int>::lowest(), std::numeric_limits<int>::max()).value_or (fallback);
}

bool readBool (const juce::ValueTree& node, const juce::Identifier& key, bool fallback)
{
    return VondXml::readBool (node.getProperty (key)).value_or (fallback);
}
} // namespace

// Controller and target are stored plus one, so that 0 can mean none. Example: cc 7, channel 1,
// target 3 with pickup and enabled gives 8 + 0x100 + 0x4000 + 0x8000 + 0x40000 = 0x4C108.
std::uint64_t packSlot (const Slot& slot) noexcept
{
    // The flags and channel of an unassigned slot are dropped, so all such slots share one word.
    if (slot.cc < 0 || slot.target < 0)
        return emptyWord;

    const auto cc = static_cast<std::uint64_t> (juce::jmin (slot.cc, pitchBendCode) + 1);
    const auto channel = static_cast<std::uint64_t> (juce::jlimit (0, 16, slot.channel));
    // Widened to 64 bits before the + 1, which would overflow for the largest int.
    const auto target = static_cast<std::uint64_t> (juce::jmin (static_cast<juce::int64> (slot.target) + 1,
                                                                static_cast<juce::int64> (targetMask)));

    return (cc & ccMask) | ((channel & channelMask) << 8) | (slot.invert ? invertBit : 0)
           | (slot.pickup ? pickupBit : 0) | (slot.enabled ? enabledBit : 0) | ((target & targetMask) << 16);
}

// The reverse of packSlot: a stored 0 comes back as -1. The empty word 0xC000 has just the pickup
// and enabled bits set and so unpacks to a default Slot.
Slot unpackWord (std::uint64_t word) noexcept
{
    Slot slot;
    slot.cc = static_cast<int> (word & ccMask) - 1;
    slot.channel = static_cast<int> ((word >> 8) & channelMask);
    slot.invert = (word & invertBit) != 0;
    slot.pickup = (word & pickupBit) != 0;
    slot.enabled = (word & enabledBit) != 0;
    slot.target = static_cast<int> ((word >> 16) & targetMask) - 1;
    return slot;
}

bool isAssigned (std::uint64_t word) noexcept
{
    return (word & ccMask) != 0 && ((word >> 16) & targetMask) != 0;
}

// Undoes the coding made in applyMidiCcMessage. Code 16648 is 16647 after the - 1, which splits
// into slot 2, channel 1 and cc 7. Both 0 and -1 mean no capture, and fields out of range give
// nullopt.
std::optional<Capture> decodeCapture (int code) noexcept
{
    if (code < 1)
        return std::nullopt;

    const int value = code - 1;
    const Capture capture { value >> 13, (value >> 8) & 31, value & 255 };
    if (capture.slot >= numSlots || capture.channel < 1 || capture.channel > 16 || capture.cc > pitchBendCode)
        return std::nullopt;
    return capture;
}

ControllerTable::ControllerTable()
{
    // An all-zero word would unpack with pickup and enabled off, so the empty word is stored
    // explicitly.
    for (auto& word : midiCcTable)
        word.store (emptyWord, std::memory_order_relaxed);
}

// Stopped before the members go, because the callback uses the pending arrays and the bound
// pointers.
ControllerTable::~ControllerTable() { stopTimer(); }

void ControllerTable::bindParameters (const std::vector<juce::RangedAudioParameter*>& parameterList,
                                      const std::vector<std::uint8_t>& isBool,
                                      const std::unordered_map<juce::String, int>& indexById,
                                      juce::AudioProcessorValueTreeState& state)
{
    jassert (isBool.size() == parameterList.size());
    parameters = &parameterList;
    parameterIsBool = &isBool;
    parameterIndexById = &indexById;
    parameterState = &state;

    const auto count = parameterList.size();
    midiMovedCounters = std::make_unique<std::atomic<int>[]> (count);
    appliedValues = std::make_unique<std::atomic<float>[]> (count);
    // Entries stay null for a missing parameter or one the state does not hold; later code tests
    // for that before it uses the raw value.
    rawValues.assign (count, nullptr);
    for (std::size_t i = 0; i < count; ++i)
        if (auto* parameter = parameterList[i])
        {
            rawValues[i] = state.getRawParameterValue (parameter->getParameterID());
            appliedValues[i].store (parameter->getValue(), std::memory_order_relaxed);
        }

    // Rounds up to whole 32-bit words: 32 parameters need one word, 33 need two.
    pendingWordCount = static_cast<int> ((count + 31) / 32);
    treePending = std::make_unique<std::atomic<std::uint32_t>[]> ((std::size_t) pendingWordCount);
    notifyPending = std::make_unique<std::atomic<std::uint32_t>[]> ((std::size_t) pendingWordCount);

    // Started last, once everything the callback reads is in place.
    startTimerHz (30);
}

// The common bound for every parameter index here; 0 before binding or when the two lists differ
// in length. The cap keeps index + 1 within the 24-bit target field.
int ControllerTable::parameterCount() const noexcept
{
    if (parameters == nullptr || parameterIsBool == nullptr || parameterIsBool->size() != parameters->size())
        return 0;
    return static_cast<int> (juce::jmin (parameters->size(), static_cast<std::size_t> (targetMask)));
}

int ControllerTable::findParameter (const juce::String& id) const
{
    if (parameterIndexById == nullptr || id.isEmpty())
        return -1;
    const auto found = parameterIndexById->find (id);
    if (found == parameterIndexById->end() || found->second < 0 || found->second >= parameterCount())
        return -1;
    return found->second;
}

// Goes through publish with the other words unchanged, so that the assigned count is worked out
// over the whole table. Relaxed loads are enough because the message thread is the only writer of
// the words.
void ControllerTable::publishWord (int slotIndex, std::uint64_t word) noexcept
{
    std::array<std::uint64_t, numSlots> words {};
    for (int i = 0; i < numSlots; ++i)
        words[(size_t) i] = midiCcTable[(size_t) i].load (std::memory_order_relaxed);
    words[(size_t) slotIndex] = word;
    publish (words);
}

// Each word is replaced whole, but the table is not replaced as one unit: the audio thread may
// briefly see new words beside old ones. It must therefore treat each word on its own.
void ControllerTable::publish (const std::array<std::uint64_t, numSlots>& words) noexcept
{
    int assigned = 0;
    for (int i = 0; i < numSlots; ++i)
    {
        midiCcTable[(size_t) i].store (words[(size_t) i], std::memory_order_release);
        assigned += isAssigned (words[(size_t) i]) ? 1 : 0;
    }
    midiCcAssignedCount.store (assigned, std::memory_order_release);
    // After the words: an audio thread that sees the new version also sees them.
    midiCcVersion.fetch_add (1, std::memory_order_release);
}

void ControllerTable::setMidiCcSlot (int slotIndex, Slot slot, juce::ValueTree state, juce::UndoManager* undo)
{
    if (slotIndex < 0 || slotIndex >= numSlots || ! state.isValid())
        return;

    slot.channel = juce::jlimit (0, 16, slot.channel);
    slot.cc = juce::jlimit (-1, pitchBendCode, slot.cc);
    // An unknown target clears the slot; clamping it would assign some other parameter.
    if (slot.target < 0 || slot.target >= parameterCount())
        slot.target = -1;

    auto mappings = state.getChildWithName (midiMappingsType);
    if (! mappings.isValid())
    {
        mappings = juce::ValueTree (midiMappingsType);
        state.appendChild (mappings, undo);
    }

    // The first child of this index is the slot; later ones would come to life once it goes.
    juce::ValueTree node;
    // Gathered first and removed after the loop, since removing a child while iterating would
    // shift the ones behind it.
    juce::Array<juce::ValueTree> duplicates;
    for (const auto& child : mappings)
    {
        if (! child.hasType (midiSlotType) || readInt (child.getProperty (indexKey), -1) != slotIndex)
            continue;
        if (node.isValid())
            duplicates.add (child);
        else
            node = child;
    }
    for (const auto& duplicate : duplicates)
        mappings.removeChild (duplicate, undo);

    std::uint64_t word = emptyWord;
    if (slot.cc < 0 || slot.target < 0)
    {
        if (node.isValid())
            mappings.removeChild (node, undo);
    }
    else
    {
        if (! node.isValid())
        {
            node = juce::ValueTree (midiSlotType);
            // Set without undo while the node is still outside the tree; undoing the append below
            // takes the whole node away again.
            node.setProperty (indexKey, slotIndex, nullptr);
            mappings.appendChild (node, undo);
        }
        // Undo restores these properties but not the packed word. Nothing in this class listens to
        // the tree, so syncMidiCcMappingsFromState has to run after an undo.
        node.setProperty (ccKey, slot.cc, undo);
        node.setProperty (channelKey, slot.channel, undo);
        node.setProperty (invertKey, slot.invert, undo);
        node.setProperty (pickupKey, slot.pickup, undo);
        node.setProperty (enabledKey, slot.enabled, undo);
        // The tree names the target by its ID and the word by its index; findParameter translates
        // back on loading.
        node.setProperty (targetIdKey, (*parameters)[(size_t) slot.target]->getParameterID(), undo);
        word = packSlot (slot);
    }

    publishWord (slotIndex, word);
}

// Builds the whole table locally and publishes it once, so slots without a valid child end up
// empty and the version rises by one.
void ControllerTable::syncMidiCcMappingsFromState (const juce::ValueTree& state)
{
    std::array<std::uint64_t, numSlots> words {};
    words.fill (emptyWord);
    std::array<bool, numSlots> taken {};

    const auto mappings = state.isValid() ? state.getChildWithName (midiMappingsType) : juce::ValueTree();
    for (const auto& child : mappings)
    {
        if (! child.hasType (midiSlotType))
            continue;

        // Indices outside the table and later children of a used index have no effect.
        const int index = readInt (child.getProperty (indexKey), -1);
        if (index < 0 || index >= numSlots || taken[(size_t) index])
            continue;
        // Marked before the checks below, so an invalid first child still keeps later ones of its
        // index out, just as setMidiCcSlot treats the first child as the slot.
        taken[(size_t) index] = true;

        Slot slot;
        slot.cc = readInt (child.getProperty (ccKey), -1);
        slot.channel = juce::jlimit (0, 16, readInt (child.getProperty (channelKey), 0));
        slot.invert = readBool (child, invertKey, false);
        slot.pickup = readBool (child, pickupKey, true);
        slot.enabled = readBool (child, enabledKey, true);
        slot.target = findParameter (child.getProperty (targetIdKey).toString());
        if (slot.cc < 0 || slot.target < 0)
            continue;
        slot.cc = juce::jmin (slot.cc, pitchBendCode);
        words[(size_t) index] = packSlot (slot);
    }

    publish (words);
    // An armed slot or waiting capture belongs to the table just replaced.
    cancelMidiLearn();
}

// Collects the accepted slots in a detached tree, so the state is untouched until the map has
// proved usable. The result then goes into the state and is read back from there to build the
// words.
bool ControllerTable::applyMidiMapTree (const juce::ValueTree& tree, juce::ValueTree state, juce::UndoManager* undo)
{
    if (! tree.isValid() || ! state.isValid() || ! (tree.hasType (midiMapFileType) || tree.hasType (midiMappingsType)))
        return false;

    juce::ValueTree mappings (midiMappingsType);
    juce::StringArray targets;
    int offered = 0;

    for (const auto& child : tree)
    {
        if (mappings.getNumChildren() >= numSlots)
            break;
        if (! child.hasType (midiSlotType))
            continue;
        // Counted before the checks, which tells an empty map (0 offered, clears the table) from
        // one whose slots were all rejected.
        ++offered;

        const auto targetId = child.getProperty (targetIdKey).toString();
        const int cc = readInt (child.getProperty (ccKey), -1);
        if (findParameter (targetId) < 0 || cc < 0 || cc > pitchBendCode || targets.contains (targetId))
            continue;
        targets.add (targetId);

        juce::ValueTree slot (midiSlotType);
        // Numbered by the slots kept so far: if children with indices 5 and 9 pass, they become
        // slots 0 and 1.
        slot.setProperty (indexKey, mappings.getNumChildren(), nullptr);
        slot.setProperty (ccKey, cc, nullptr);
        slot.setProperty (channelKey, juce::jlimit (0, 16, readInt (child.getProperty (channelKey), 0)), nullptr);
        slot.setProperty (invertKey, readBool (child, invertKey, false), nullptr);
        slot.setProperty (pickupKey, readBool (child, pickupKey, true), nullptr);
        slot.setProperty (enabledKey, readBool (child, enabledKey, true), nullptr);
        slot.setProperty (targetIdKey, targetId, nullptr);
        mappings.appendChild (slot, nullptr);
    }

    // A map that offered slots but kept none is damaged or foreign: the user's assignments stay.
    if (offered > 0 && mappings.getNumChildren() == 0)
        return false;

    // getChildWithName returns only the first match, so the loop repeats until no mappings child
    // is left to shadow the new one.
    for (auto old = state.getChildWithName (midiMappingsType); old.isValid(); old = state.getChildWithName (midiMappingsType))
        state.removeChild (old, undo);
    state.appendChild (mappings, undo);

    syncMidiCcMappingsFromState (state);
    return true;
}

// Reads the published words, not the state tree. Nodes keep their slot numbers here, but
// applyMidiMapTree numbers them anew on loading.
juce::ValueTree ControllerTable::createMidiMapTree() const
{
    juce::ValueTree map (midiMapFileType);
    const int count = parameterCount();

    for (int i = 0; i < numSlots; ++i)
    {
        const auto word = midiCcTable[(size_t) i].load (std::memory_order_relaxed);
        const auto slot = unpackWord (word);
        if (! isAssigned (word) || slot.target >= count)
            continue;

        juce::ValueTree node (midiSlotType);
        node.setProperty (indexKey, i, nullptr);
        node.setProperty (ccKey, slot.cc, nullptr);
        node.setProperty (channelKey, slot.channel, nullptr);
        node.setProperty (invertKey, slot.invert, nullptr);
        node.setProperty (pickupKey, slot.pickup, nullptr);
        node.setProperty (enabledKey, slot.enabled, nullptr);
        node.setProperty (targetIdKey, (*parameters)[(size_t) slot.target]->getParameterID(), nullptr);
        map.appendChild (node, nullptr);
    }
    return map;
}

Slot ControllerTable::getSlot (int slotIndex) const noexcept
{
    // An index outside the table looks the same as an empty slot.
    if (slotIndex < 0 || slotIndex >= numSlots)
        return {};
    return unpackWord (midiCcTable[(size_t) slotIndex].load (std::memory_order_acquire));
}

void ControllerTable::armMidiLearn (int parameterIndex, int slotIndex) noexcept
{
    if (parameterIndex < 0 || parameterIndex >= parameterCount() || slotIndex < 0 || slotIndex >= numSlots)
        return;

    // Cleared before arming, so that an earlier capture is not taken for the new one.
    midiLearnCaptured.store (-1, std::memory_order_relaxed);
    midiLearnArmedParameter.store (parameterIndex, std::memory_order_relaxed);
    midiLearnUiSlot.store (slotIndex, std::memory_order_relaxed);
    // The audio thread's trigger, stored last.
    midiLearnAudioSlot.store (slotIndex, std::memory_order_release);
}

// The trigger goes first, so no later message starts a capture; the capture goes last, which drops
// one stored by then.
void ControllerTable::cancelMidiLearn() noexcept
{
    midiLearnAudioSlot.store (-1, std::memory_order_release);
    midiLearnArmedParameter.store (-1, std::memory_order_relaxed);
    midiLearnUiSlot.store (-1, std::memory_order_relaxed);
    midiLearnCaptured.store (-1, std::memory_order_relaxed);
}

// The audio slot returns to -1 as soon as a message is captured, so a waiting capture also counts
// as learning. The armed parameter alone proves nothing, as a capture does not clear it.
int ControllerTable::currentMidiLearnParameter() const noexcept
{
    const int parameter = midiLearnArmedParameter.load (std::memory_order_relaxed);
    const bool learning = midiLearnAudioSlot.load (std::memory_order_acquire) >= 0
                          || midiLearnCaptured.load (std::memory_order_acquire) >= 0;
    return parameter >= 0 && learning ? parameter : -1;
}

// The exchange reads and clears in one step, so one capture is handed out only once.
int ControllerTable::takeMidiLearnCapture() noexcept
{
    return midiLearnCaptured.exchange (-1, std::memory_order_acq_rel);
}

void ControllerTable::loadMidiSettings (juce::ValueTree state)
{
    const auto settings = readMidiSettings (midiSettingsFile());
    saveMidiWithPresets = settings.saveWithPresets;
    globalMidiMapEnabled = settings.globalMidiMap;

    // Without a valid map file the state keeps the mappings it has.
    if (globalMidiMapEnabled)
        if (const auto map = readMidiMapFile (globalMidiMapFile()); map.isValid())
            applyMidiMapTree (map, state, nullptr);
}

bool ControllerTable::saveMidiSettings() const
{
    return writeMidiSettings (midiSettingsFile(), { saveMidiWithPresets, globalMidiMapEnabled });
}

bool ControllerTable::storeGlobalMidiMap() const
{
    if (! globalMidiMapEnabled)
        return false;
    return writeMidiMapFile (globalMidiMapFile(), createMidiMapTree());
}

void ControllerTable::setSaveMidiWithPresets (bool shouldSave)
{
    saveMidiWithPresets = shouldSave;
    saveMidiSettings();
}

void ControllerTable::setGlobalMidiMapEnabled (bool shouldBeEnabled)
{
    globalMidiMapEnabled = shouldBeEnabled;
    // The map first: a setting that says "on" always finds the current map beside it.
    storeGlobalMidiMap();
    saveMidiSettings();
}

// Disabled slots count as assigned here and are skipped later, message by message. An armed learn
// is enough even when the table is empty.
bool ControllerTable::wantsMidiThisBlock() const noexcept
{
    return midiCcAssignedCount.load (std::memory_order_acquire) > 0
           || midiLearnAudioSlot.load (std::memory_order_acquire) >= 0;
}

void ControllerTable::applyMidiCcMessage (const juce::MidiMessage& message) noexcept
{
    applyMidiCcMessage (message.getRawData(), message.getRawDataSize());
}

// Decodes the message, offers it to an armed learn, and otherwise walks all slots. There is no
// early exit, so one controller can move several parameters, each with its own channel, inversion
// and pickup.
void ControllerTable::applyMidiCcMessage (const std::uint8_t* data, int numBytes) noexcept
{
    // Control change and pitch bend both take three bytes.
    if (data == nullptr || numBytes < 3)
        return;

    const int status = data[0];
    int code = 0, value = 0, maximum = 0;
    if ((status & 0xF0) == 0xB0)
    {
        code = data[1] & 0x7F;
        value = data[2] & 0x7F;
        maximum = 127;
    }
    else if ((status & 0xF0) == 0xE0)
    {
        code = pitchBendCode;
        // The second data byte holds the upper seven bits: bytes 0 and 64 give 64 * 128 = 8192,
        // the centre position.
        value = (data[2] & 0x7F) * 128 + (data[1] & 0x7F);
        maximum = 16383;
    }
    else
        return;

    // Channels count from 1 here, which leaves 0 free to mean any channel.
    const int channel = (status & 0x0F) + 1;

    // A captured message is delivered to the learn exactly once and moves nothing.
    const int learnSlot = midiLearnAudioSlot.exchange (-1, std::memory_order_acq_rel);
    if (learnSlot >= 0)
    {
        midiLearnCaptured.store (((learnSlot << 13) | (channel << 8) | code) + 1, std::memory_order_release);
        return;
    }

    const int count = parameterCount();
    if (count == 0)
        return;

    const auto version = midiCcVersion.load (std::memory_order_acquire);
    if (version != midiCcSeenVersion)
    {
        // Any publish changes the version and so resets every slot's pickup, even where the word
        // stayed the same. Controllers have to catch their values again after any edit of the
        // table.
        midiCcPickup.fill (PickupRecord {});
        midiCcSeenVersion = version;
    }

    const float v = static_cast<float> (juce::jmin (value, maximum)) / static_cast<float> (maximum);
    // The smallest move the controller can make, 1/127 or 1/16383, used below as the pickup
    // tolerance.
    const float step = 1.0f / static_cast<float> (maximum);
    // Compared with the stored field, which is also plus one; an empty slot's 0 can never match.
    const auto wantedCc = static_cast<std::uint64_t> (code + 1);

    for (int j = 0; j < numSlots; ++j)
    {
        const auto word = midiCcTable[(size_t) j].load (std::memory_order_acquire);
        const auto targetField = static_cast<int> ((word >> 16) & targetMask);
        if (targetField < 1 || targetField > count)
            continue;

        const int target = targetField - 1;
        auto* parameter = (*parameters)[(size_t) target];
        if (parameter == nullptr)
            continue;

        auto& pickup = midiCcPickup[(size_t) j];
        // Covers a word that changed after the version was read. The initial lastWord has all bits
        // set, which no packed word has, so a fresh record always starts over here.
        if (pickup.lastWord != word)
            pickup = PickupRecord { word, 0, false };

        const auto slotChannel = static_cast<int> ((word >> 8) & channelMask);
        if ((word & enabledBit) == 0 || (word & ccMask) != wantedCc || (slotChannel != 0 && slotChannel != channel))
            continue;

        float x = (word & invertBit) != 0 ? 1.0f - v : v;

        // Switches take no part in pickup and flip at the middle: 64/127 = 0.504 turns on, 63/127
        // = 0.496 turns off. Inversion has already been applied.
        if ((*parameterIsBool)[(size_t) target] != 0)
            x = x >= 0.5f ? 1.0f : 0.0f;
        else if ((word & pickupBit) != 0 && ! pickup.caught)
        {
            // Example with the parameter at 0.5: a controller at 0.2 is below, so side becomes -1
            // and it waits; 0.4 is still below and waits; 0.6 is on the other side, so it is
            // caught and takes over.
            const float d = x - juce::jlimit (0.0f, 1.0f, parameter->getValue());
            const int side = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
            // Caught within one controller step, or once the controller crosses the value.
            if (std::abs (d) > step && (pickup.side == 0 || pickup.side == side))
            {
                pickup.side = side;
                continue;
            }
            // Stays caught until the word or the version changes, even if something else moves the
            // parameter meanwhile.
            pickup.caught = true;
            pickup.side = side;
        }

        // Repeated values cause no store and no mark. The limit is smaller than one pitch-bend
        // step (about 0.00006), so real moves still pass.
        if (std::abs (parameter->getValue() - x) >= 1.0e-5f)
        {
            // The parameter classes of the layout keep their value in one atomic; the raw value
            // is the one the APVTS would derive from it in its listener. Both are plain stores.
            parameter->setValue (x);
            // Read back because the parameter may have rounded x to one of its own steps; the raw
            // and applied values must match what it holds.
            const float stored = parameter->getValue();
            if (auto* raw = rawValues[(size_t) target])
                raw->store (parameter->convertFrom0to1 (stored), std::memory_order_relaxed);
            appliedValues[(size_t) target].store (stored, std::memory_order_relaxed);
            // Raised after the values are stored, with release order: writeValueToState, on seeing
            // the new count, also sees the value belonging to it. The marks come last for the same
            // reason.
            midiMovedCounters[(size_t) target].fetch_add (1, std::memory_order_release);
            markMoved (target);
        }
    }
}

// Parameter 37 is bit 5 of word 1. Two sets are needed because a flush may take the state marks
// while the listeners still have to be told.
void ControllerTable::markMoved (int parameterIndex) noexcept
{
    const auto word = (std::size_t) (parameterIndex >> 5);
    const auto bit = std::uint32_t { 1 } << (parameterIndex & 31);
    treePending[word].fetch_or (bit, std::memory_order_release);
    notifyPending[word].fetch_or (bit, std::memory_order_release);
}

// Calls the function once for each marked parameter, however often it moved.
template <typename Function>
void ControllerTable::takePending (std::atomic<std::uint32_t>* words, Function&& function)
{
    if (words == nullptr)
        return;
    const int count = parameterCount();
    for (int w = 0; w < pendingWordCount; ++w)
    {
        if (words[w].load (std::memory_order_relaxed) == 0)
            continue;
        // Takes and clears the whole word at once, so a mark set after this stays for the next
        // call instead of being lost.
        auto bits = words[w].exchange (0, std::memory_order_acq_rel);
        while (bits != 0)
        {
            // Takes the lowest set bit, then clears it: 10100 gives bit 2, leaving 10000, which
            // gives bit 4.
            const int bit = std::countr_zero (bits);
            bits &= bits - 1;
            const int index = w * 32 + bit;
            if (index < count && (*parameters)[(size_t) index] != nullptr)
                function (index);
        }
    }
}

void ControllerTable::writeValueToState (int parameterIndex)
{
    auto* parameter = (*parameters)[(size_t) parameterIndex];
    auto* raw = rawValues[(size_t) parameterIndex];
    // A parameter without a raw value has no node in the state to write.
    if (parameterState == nullptr || raw == nullptr)
        return;

    // The parameter's own node, the one the APVTS reads and flushes, with its undo manager.
    auto value = parameterState->getParameterAsValue (parameter->getParameterID());
    auto& moves = midiMovedCounters[(size_t) parameterIndex];

    // Bounded so that a steady stream of moves cannot hold the message thread. A move made during
    // the loop has set its mark again, so a later flush writes it.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int movesBefore = moves.load (std::memory_order_acquire);
        value.setValue (raw->load (std::memory_order_relaxed));
        if (moves.load (std::memory_order_acquire) == movesBefore)
            return;

        // A controller moved the parameter during the write. The APVTS answers a node value that
        // differs from its raw value by setting the parameter to the node's value, which may
        // have undone that move: put the controller's latest value back and write it again.
        parameter->setValue (appliedValues[(size_t) parameterIndex].load (std::memory_order_relaxed));
        // The raw value must follow the restored parameter, as the next attempt writes it to the
        // node.
        raw->store (parameter->convertFrom0to1 (parameter->getValue()), std::memory_order_relaxed);
    }
}

// Takes only the state marks; the listener marks stay for publishControllerMoves, so calling this
// early loses no notification.
void ControllerTable::flushControllerValuesToState()
{
    takePending (treePending.get(), [this] (int index) { writeValueToState (index); });
}

void ControllerTable::publishControllerMoves()
{
    // The state is written first, so a listener that reads it finds the new value there.
    flushControllerValuesToState();
    takePending (notifyPending.get(), [this] (int index)
    {
        auto* parameter = (*parameters)[(size_t) index];
        // Several moves since the last call arrive as one notification with the latest value.
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    });
}

void ControllerTable::timerCallback() { publishControllerMoves(); }

int ControllerTable::getMovedCount (int parameterIndex) const noexcept
{
    // Indices outside the list, or any index before binding, read as never moved.
    if (midiMovedCounters == nullptr || parameterIndex < 0 || parameterIndex >= parameterCount())
        return 0;
    return midiMovedCounters[(size_t) parameterIndex].load (std::memory_order_relaxed);
}
} // namespace VondMidiCc
