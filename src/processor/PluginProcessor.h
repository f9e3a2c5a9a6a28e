#pragma once

#include "dsp/EffectChain.h"
#include "midi/MidiCcTable.h"
#include "midi/MidiLearnClient.h"
#include "midi/MidiMapFiles.h"
#include "parameters/EffectCatalogue.h"
#include "modulation/ModulationEngine.h"
#include "processor/RealtimeAttributes.h"
#include "processor/StateAutosave.h"
#include "random/Profile.h"
#include "random/ProfileWriter.h"
#include "update/UpdateService.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// The processor object: the root of all sound state. Construction, destruction and every
// member function not named otherwise run on the message thread; prepareToPlay and
// releaseResources run while the audio callback is stopped; processBlock runs on the audio
// thread. The members shared between the two are the atomics below.
class VondMurvAudioProcessor : public juce::AudioProcessor
{
public:
    VondMurvAudioProcessor();
    // With the update service's options given (tests point it at a local manifest server).
    explicit VondMurvAudioProcessor (VondUpdate::Service::Options updateOptions);
    ~VondMurvAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "VondMurv"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) VOND_NONBLOCKING override;
    double getTailLengthSeconds() const override { return 30.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Effect order and slot types.
    static juce::String orderToString (const std::array<int, 10>& order);
    static std::array<int, 10> orderFromString (const juce::String& text);
    static bool isPermutation (const std::array<int, 10>& order) noexcept;
    void setOrderProperty (const std::array<int, 10>& order, juce::UndoManager* undo);
    // A new order from the rack as one undo step "Reorder effects"; undo and redo carry the order
    // to the chain as well as to the state.
    void reorderEffects (const std::array<int, 10>& order);
    void syncOrderFromStateProperty();
    void syncSlotsFromState();
    void setSlotType (int slot, VondEffects::Type type, bool openTransaction);

    // The card's I|O right click, one undo step "Solo " + the slot's name: solo the slot (its
    // bypass off, the nine others on; the bypasses from before the first solo are kept in
    // soloSavedBypass) or, on the soloed slot, restore the saved bypasses.
    void toggleSolo (int slot);
    // A solo counts only while its pattern holds (its slot on, the nine others bypassed); once an
    // undo or a hand edit broke it, soloSlot becomes -1 and the bypasses are the user's again.
    void dropBrokenSolo();
    juce::String displayNameForSlot (int slot) const;

    // Destinations offered for the current effects, in menu order, and their display names.
    void activeDestinationIds (std::vector<int>& out) const;
    juce::String destinationDisplayName (int destination) const;

    //==============================================================================
    // The state document: the state tree as single-line XML in the binary wrapper ("VC2!").
    static constexpr int stateVersion = 24;

    enum MidiMapStatePolicy
    {
        takeFromState = 0,            // the document's MIDI assignments replace the current ones
        keepCurrentMappings = 1,      // the current assignments stay
        takeFromPresetIfPresent = 2   // the document's assignments, when it carries any
    };

    void writeState (juce::MemoryBlock& destination);
    // Loads a state document; anything that is not one changes nothing. Ends with no undo history.
    void applyStateXml (const juce::XmlElement& document, MidiMapStatePolicy policy);
    // A preset load: the MIDI policy of the SAVE WITH PRESETS setting, the window size kept.
    bool loadPresetFromData (const void* data, int sizeInBytes);
    // The XML inside a binary state document; null when the block is not one.
    static std::unique_ptr<juce::XmlElement> openStateBlob (const void* data, int sizeInBytes);
    // Carries a version 19 or older document's fixed-rack parameters onto the ten slots.
    static void migrateLegacyStateToSlots (juce::ValueTree& tree, int version);
    // Host-style restore that reports whether the block was a state document.
    bool loadStateBlob (const void* data, int sizeInBytes);

    //==============================================================================
    // MURV assignment and the matrix summary the interface draws as rings.
    struct ModulationUiSnapshot
    {
        std::array<float, VondModulation::numDestinations> amountSum {};
        std::array<bool, VondModulation::numDestinations> modulated {};
        std::array<bool, VondModulation::numDestinations> murvModulated {};
        std::uint32_t stampMs = 0;
        bool valid = false;
    };

    void refreshModulationUiSnapshot() const;
    // Recomputes the snapshot when it is invalid or 40 ms old, so however many controls poll it,
    // the matrix is summarised at most once per 40 ms.
    void refreshModulationUiSnapshotIfStale() const;
    bool isMurvAssignmentAllowed (int destination) const;
    void toggleMurvAssignment (int destination, float amount, bool clearRow);
    void syncPannerMurvLinkState (int slot);

    // Copy and swap between the nine internal sources (LFO 1..6, Displace, Affect, Alter).
    bool copyModSourceTiming (int from, int to);
    bool swapModSourceSettings (int a, int b);
    void copyModSourceSettings (int from, int to);

    //==============================================================================
    // Undo steps opened by program commands. beginUndoTransaction first writes pending parameter
    // changes into the current step (the tree records them only when it flushes), so an earlier
    // edit stays its own step; endUndoTransaction writes this step's changes and closes it.
    void beginUndoTransaction (const juce::String& name);
    void endUndoTransaction();

    // The randomise commands of the header buttons; each is one named undo step
    // ("Randomise effect order", "Randomise effect parameters", "Randomise all",
    // "Structural randomise all"). The caller refreshes the interface afterwards.
    enum class RandomiseCommand
    {
        order,
        parameters,
        all,
        structuralAll
    };
    void runRandomiseCommand (RandomiseCommand command);

    // The randomisers. Every one skips locked items, weights by randomProfile and draws only from
    // messageRandom. Those ending in "Internal", the slot and presence operations and the three
    // header randomisers join the caller's transaction; the others open their own.
    void randomizeEffectOrderInternal();
    void randomizeEffectInternal (int slot);
    void applyTopEffectIntensity (int slot);
    void finishEffectRandomisation (int slot, VondEffects::Type type);
    void randomizeTranceGateDeep (int slot, bool alsoDepthAndStepLength, bool towardTarget, float amount);
    void applyRandomiseAllPresenceAndMatrixDepth();
    void randomizeSlotTypes();

    void randomizeModulators (bool keepTiming);
    void randomizeModulatorsInternal (bool keepTiming, bool useLeft);
    void randomizeSequencerInternal (int sequencer, bool keepTiming, float amount);
    void shuffleLfos (bool keepTiming);
    void randomizeLfoHeader (int lfo);
    void randomizeMotionHeader (int source);
    void randomizeSequencerHeader (int sequencer);
    void randomizeInternalModulatorsFromMainGesture();

    void randomizeMatrixBankInternal (int firstRow, float density);
    void randomizeMatrixBank (int firstRow);
    void randomizeCompleteMatrix();

    //==============================================================================
    // MIDI controller mappings and learn (the table itself is midiCc).
    void setMidiCcSlot (int index, VondMidiCc::Slot slot);
    void syncMidiCcMappingsFromState();
    bool applyMidiMapTree (const juce::ValueTree& tree, juce::UndoManager* undo);
    void cancelMidiLearn() { midiCc.cancelMidiLearn(); }
    int currentMidiLearnParameter() const { return midiCc.currentMidiLearnParameter(); }
    bool saveMidiSettings() const { return midiCc.saveMidiSettings(); }
    bool storeGlobalMidiMap() const { return midiCc.storeGlobalMidiMap(); }
    static juce::File midiSettingsFile();
    static juce::File midiMapFolder();

    void addMidiLearnClient (MidiLearnClient* client);
    void removeMidiLearnClient (MidiLearnClient* client);
    void notifyMidiLearnClients (int parameterIndex);
    // The moved-by-MIDI glow: a client's first poll records its parameter's count, a later
    // change calls its midiMovedByController. The editor's timer calls this while it shows.
    void pollMidiMovedControls();

    //==============================================================================
    // Relaxed atomics: the interface reads entries while the audio thread writes the next ones.
    struct SourceRingEntry
    {
        std::array<std::atomic<float>, 9> values {};   // LFO 1..6, Displace, Affect, Alter
        std::atomic<std::int32_t> numSamples { 0 };
    };
    static constexpr std::uint32_t modSourceRingSize = 2048;

    // One entry as the interface copies it out of the ring (relaxed loads; message thread).
    struct SourceRingValues
    {
        float values[9] {};
        std::int32_t numSamples = 0;
    };
    SourceRingValues readSourceRingEntry (std::uint32_t index) const noexcept
    {
        const auto& entry = modSourceRing[sourceRingEntry (index)];
        SourceRingValues copy;
        for (size_t i = 0; i < entry.values.size(); ++i)
            copy.values[i] = entry.values[i].load (std::memory_order_relaxed);
        copy.numSamples = entry.numSamples.load (std::memory_order_relaxed);
        return copy;
    }

    // The write index runs on through 2^32 and wraps; the ring size divides 2^32, so the entry
    // of an index and the count of entries between two indices stay right across the wrap.
    static constexpr std::uint32_t sourceRingEntry (std::uint32_t index) noexcept { return index % modSourceRingSize; }
    // The entries written after readIndex that are still in the ring (the newest ones).
    static constexpr std::uint32_t sourceRingNewEntries (std::uint32_t writeIndex, std::uint32_t readIndex) noexcept
    {
        return std::min (writeIndex - readIndex, modSourceRingSize);
    }

    std::array<std::uint8_t, 4> hueSliderModes {};
    int fadeRemaining = 0;
    int fadeLength = 1;

    // Declared before the sound state so that it is destroyed last: its destructor waits for
    // the worker thread.
    VondUpdate::Service updateService;

    juce::UndoManager undoManager { 50000, 64 };
    juce::AudioProcessorValueTreeState apvts;
    EffectChain effectChain;
    VondModulation::Engine modulationEngine;
    juce::dsp::Limiter<float> limiter;
    // Writes the state a moment after the sound last changed; the application sets its writer.
    std::unique_ptr<StateAutosave> stateAutosave;

    double currentSampleRate = 48000.0;
    float levelFollower = 0.0f, onsetFollower = 0.0f;
    int onsetHold = 0;
    bool transportWasPlaying = false;
    std::atomic<bool> transportPlaying { false };
    double lastPpq = 0.0;
    bool lastPpqValid = false;

    std::atomic<bool> panicRequested { false };
    std::atomic<bool> limiterLocked { false };
    std::atomic<int> editorWidth { 0 }, editorHeight { 0 };
    std::atomic<int> selectedSlot { 0 };
    std::array<bool, 10> soloSavedBypass {};

    std::array<int, 32> pannerLinkSuspendedDestinations {};
    // What the interface shows of the modulation per destination; message thread only.
    mutable ModulationUiSnapshot modulationUiSnapshot;
    int soloSlot = -1;

    VondRandom::Profile randomProfile;
    // Every change of randomProfile through the interface calls this: it writes the profile file
    // after a short pause, and once more at destruction when a write is still pending.
    void profileChanged() { profileWriter.schedule(); }
    VondRandom::ProfileWriter profileWriter { randomProfile };
    juce::Random messageRandom;

    const std::atomic<float>* limiterAmountValue = nullptr;
    const std::atomic<float>* inputBypassValue = nullptr;
    const std::atomic<float>* outputBypassValue = nullptr;
    std::array<const std::atomic<float>*, 10> slotBypassValues {};
    std::array<std::array<const std::atomic<float>*, VondEffects::numTypes>, 10> slotMixValues {};
    std::array<std::array<bool, VondEffects::numTypes>, 10> slotHasMix {};

    std::vector<juce::RangedAudioParameter*> parameterList;
    std::vector<std::uint8_t> parameterIsBool;
    std::unordered_map<juce::String, int> parameterIndexById;

    // The 32 mapping words, learn fields and moved counters; bound to parameterList.
    VondMidiCc::ControllerTable midiCc;

    // The nine internal source values of the latest block (LFO 1..6, Displace, Affect, Alter),
    // published by the block callback for the interface.
    std::array<std::atomic<float>, 9> modSourceValues {};

    std::array<SourceRingEntry, modSourceRingSize> modSourceRing {};
    std::atomic<std::uint32_t> modSourceRingWriteIndex { 0 };
    std::atomic<int> modSourceRingReaders { 0 };

    std::shared_ptr<juce::ListenerList<MidiLearnClient>> midiLearnClients;
    std::atomic<int> midiLearnClientsState { 0 };   // 0 none, 1 being created, 2 ready

    // The chain's order in use and a slot's running type (clamped), read in one place.
    std::array<int, 10> chainOrder() const noexcept;
    VondEffects::Type chainSlotType (int slot) const noexcept;

private:
    struct Transport
    {
        double bpm = 120.0;
        std::optional<double> ppq;
        bool playing = false;
        bool restarted = false;
    };

    bool handleMidi (const juce::MidiBuffer& midi) noexcept;
    bool detectOnset (const juce::AudioBuffer<float>& buffer) noexcept;
    Transport readPlayHead() noexcept;
    void armStopFade() noexcept;
    float wetActivity() const noexcept;
    void applyLimiter (juce::AudioBuffer<float>& buffer) noexcept;
    void applyStopFade (juce::AudioBuffer<float>& buffer) noexcept;
    void writeSourceRing (int numSamples) noexcept;

    // Randomiser pieces (ProcessorRandomise.cpp).
    void randomizeAllSteps();
    void recordChainChange (const std::function<void()>& change);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VondMurvAudioProcessor)
};
