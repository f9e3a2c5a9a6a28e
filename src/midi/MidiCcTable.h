#pragma once

// The 32-slot MIDI controller table: the packed words the audio thread applies, the learn
// capture, the moved-by-MIDI counters, and the operations that keep the words in step with the
// "MidiCcMappings" child of the state. The processor owns one ControllerTable; its member
// functions of the same names forward here.
//
// Threads: the message thread writes the words, the count, the version and arms learning; the
// audio thread calls applyMidiCcMessage, which reads them, keeps the pickup records, writes the
// capture and counts moves. No lock is taken and the audio path allocates nothing.
//
// A controller move on the audio thread stores the parameter's normalised value and the APVTS
// raw (plain) value the DSP reads, both plain atomic stores, and marks the parameter in two
// pending bit sets. The message thread takes the marks later (a 30 Hz timer, and before a state
// is written): it writes the value into the parameter's state node, through the state's undo
// manager as the APVTS's own flush does, and then tells the parameter's listeners (the host, the
// interface, attachments). Listener calls and the tree never run on the audio thread, because
// JUCE's parameter listener list is guarded by a CriticalSection. The node is written here and
// not left to the APVTS: its adapter flushes a parameter only when its listener finds a value
// that differs from the raw value, which the audio thread has already stored.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace VondMidiCc
{
constexpr int numSlots = 32;
constexpr int pitchBendCode = 128;

// Word layout: bits 0-7 controller + 1 (129 = pitch bend), 8-12 channel (0 = omni), 13 invert,
// 14 pickup, 15 enabled, 16-39 target parameter index + 1, 40-63 zero.
constexpr std::uint64_t emptyWord = 0xC000;

struct Slot
{
    int cc = -1;        // 0..127 control change, 128 pitch bend, -1 none
    int channel = 0;    // 1..16, 0 = any channel
    int target = -1;    // index in the processor's parameter list, -1 none
    bool invert = false;
    bool pickup = true;
    bool enabled = true;

    bool operator== (const Slot&) const = default;
};

// Packs with every field clamped into its range and masked into its bits. A slot without a
// controller or a target packs as the empty word.
std::uint64_t packSlot (const Slot& slot) noexcept;
Slot unpackWord (std::uint64_t word) noexcept;

// Both a controller and a target; the enabled bit does not matter.
bool isAssigned (std::uint64_t word) noexcept;

// A learn capture as the audio thread codes it: slot * 8192 + channel * 256 + cc + 1.
struct Capture
{
    int slot = -1;
    int channel = 0;
    int cc = -1;
};
std::optional<Capture> decodeCapture (int code) noexcept;

// The state form: "MidiCcMappings" under the state root, one "MidiCcSlot" per assigned slot.
extern const juce::Identifier midiMappingsType;
extern const juce::Identifier midiSlotType;
extern const juce::Identifier midiMapFileType;

// The audio thread's soft-takeover record of one slot.
struct PickupRecord
{
    std::uint64_t lastWord = ~std::uint64_t {};
    std::int32_t side = 0;
    bool caught = false;
};

class ControllerTable : private juce::Timer
{
public:
    ControllerTable();

    ~ControllerTable() override;

    // Message thread, once, before audio starts: the processor's parameter index and the state
    // that holds those parameters, which must outlive this table and never change. Allocates
    // the per-parameter counters, values and pending marks and starts the timer that hands
    // controller moves to the message thread.
    void bindParameters (const std::vector<juce::RangedAudioParameter*>& parameterList,
                         const std::vector<std::uint8_t>& parameterIsBool,
                         const std::unordered_map<juce::String, int>& parameterIndexById,
                         juce::AudioProcessorValueTreeState& parameterState);

    // --- message thread -------------------------------------------------------------------
    // Writes one slot's state child through undo (an empty slot removes it) and its word.
    // Indices outside 0..31 change nothing.
    void setMidiCcSlot (int slotIndex, Slot slot, juce::ValueTree state, juce::UndoManager* undo);

    // Rebuilds all words, the count and the version from the state, then cancels learning.
    void syncMidiCcMappingsFromState (const juce::ValueTree& state);

    // Replaces the state's mappings with the valid slots of a "VondMurvMidiMap" or
    // "MidiCcMappings" tree (first per target, at most 32, renumbered). False, changing nothing,
    // for another type or for a tree whose slots all fail the checks; an empty map clears.
    bool applyMidiMapTree (const juce::ValueTree& tree, juce::ValueTree state, juce::UndoManager* undo);

    // The map file's tree: a "VondMurvMidiMap" with one "MidiCcSlot" per assigned slot.
    juce::ValueTree createMidiMapTree() const;

    Slot getSlot (int slotIndex) const noexcept;

    void armMidiLearn (int parameterIndex, int slotIndex) noexcept;
    void cancelMidiLearn() noexcept;
    int currentMidiLearnParameter() const noexcept;
    // The capture, exchanged with -1 (-1 when there is none).
    int takeMidiLearnCapture() noexcept;

    // --- controller moves made on the audio thread (message thread) -----------------------
    // Writes the values controllers set since the last call into their parameters' state
    // nodes, so that a state copied right after a move carries it.
    void flushControllerValuesToState();
    // The flush above, then every parameter a controller moved since the last call tells its
    // listeners its current value. The timer calls this.
    void publishControllerMoves();

    // --- the MIDI settings and the global map (message thread) ---------------------------
    // Reads "midi-settings.xml" and, with the global map on, loads the global map without undo.
    void loadMidiSettings (juce::ValueTree state);
    // Writes both settings.
    bool saveMidiSettings() const;
    // Writes the current assignments to the global map file; does nothing while it is off.
    bool storeGlobalMidiMap() const;
    void setSaveMidiWithPresets (bool shouldSave);
    // Switching on stores the current map at once, so a stale file never replaces it later.
    void setGlobalMidiMapEnabled (bool shouldBeEnabled);

    // --- audio thread -----------------------------------------------------------------------
    // Read once at the start of a block: whether its messages go through applyMidiCcMessage.
    bool wantsMidiThisBlock() const noexcept;

    // One MIDI message in raw bytes; only control change and pitch bend are looked at.
    void applyMidiCcMessage (const std::uint8_t* data, int numBytes) noexcept;
    void applyMidiCcMessage (const juce::MidiMessage& message) noexcept;

    int getMovedCount (int parameterIndex) const noexcept;

    // Shared with the audio thread and the interface.
    std::array<std::atomic<std::uint64_t>, numSlots> midiCcTable;
    std::atomic<int> midiCcAssignedCount { 0 };
    std::atomic<std::uint32_t> midiCcVersion { 0 };
    std::atomic<int> midiLearnArmedParameter { -1 };
    std::atomic<int> midiLearnAudioSlot { -1 };
    std::atomic<int> midiLearnUiSlot { -1 };
    std::atomic<int> midiLearnCaptured { -1 };
    std::unique_ptr<std::atomic<int>[]> midiMovedCounters;

    // Message thread only.
    bool saveMidiWithPresets = false;
    bool globalMidiMapEnabled = false;

private:
    void publish (const std::array<std::uint64_t, numSlots>& words) noexcept;
    void publishWord (int slotIndex, std::uint64_t word) noexcept;
    int parameterCount() const noexcept;
    int findParameter (const juce::String& id) const;

    void timerCallback() override;
    void markMoved (int parameterIndex) noexcept;
    template <typename Function>
    void takePending (std::atomic<std::uint32_t>* words, Function&& function);
    void writeValueToState (int parameterIndex);

    const std::vector<juce::RangedAudioParameter*>* parameters = nullptr;
    const std::vector<std::uint8_t>* parameterIsBool = nullptr;
    const std::unordered_map<juce::String, int>* parameterIndexById = nullptr;
    juce::AudioProcessorValueTreeState* parameterState = nullptr;

    // Per parameter, bound once: the APVTS raw value (null for a parameter it does not hold) and
    // the normalised value the audio thread last set.
    std::vector<std::atomic<float>*> rawValues;
    std::unique_ptr<std::atomic<float>[]> appliedValues;
    // One bit per parameter, set by the audio thread, taken by the message thread: the value
    // still to be written into the state, and the listeners still to be told.
    static_assert (std::atomic<std::uint32_t>::is_always_lock_free);
    int pendingWordCount = 0;
    std::unique_ptr<std::atomic<std::uint32_t>[]> treePending, notifyPending;

    // Audio thread only.
    std::uint32_t midiCcSeenVersion = 0;
    std::array<PickupRecord, numSlots> midiCcPickup {};

    JUCE_DECLARE_NON_COPYABLE (ControllerTable)
};
} // namespace VondMidiCc
