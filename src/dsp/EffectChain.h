#pragma once

// The ten effect slots: crossfaded type changes, the per-slot I|O blend with its gain ramp,
// bypass, reset requests and the effect order.
//
// Threads: setParameterState, setSlotType, setOrder, requestReset, releaseRetired and the
// accessors marked "message thread" run on the message thread; processSlot, getOrder and reset
// (from the block callback) on the audio thread; prepare, and reset from prepareToPlay and
// releaseResources, while the audio callback is stopped.
//
// Publication: a type change builds one immutable SlotRecord (current and outgoing effect, the
// crossfade length, a generation) and publishes its address with one atomic store. The audio
// thread takes the whole record or none of it, announces the record it uses through a hazard
// pointer, and owns the crossfade counter. Records, and the effects they own, are freed only by
// the message thread, once the audio thread has moved past them; the audio thread never touches
// a reference count, so it never frees an effect.

#include "dsp/Effect.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace VondModulation { struct Engine; }

class EffectChain
{
public:
    static constexpr int numSlots = VondEffects::numSlots;
    using Order = std::array<int, numSlots>;

    // Makes the effect of a type; the processor uses the effect factory, tests their own effects.
    using Factory = std::shared_ptr<VondSlotDSP::Effect> (*) (VondEffects::Type);

    explicit EffectChain (Factory factory = &VondSlotDSP::create);
    ~EffectChain();

    EffectChain (const EffectChain&) = delete;
    EffectChain& operator= (const EffectChain&) = delete;

    // Message thread, before any setSlotType: the tree, and the bypass values read from it.
    void setParameterState (juce::AudioProcessorValueTreeState* tree);

    void prepare (double sampleRate, int blockSize);
    void reset();

    // Message thread. An order that is not a permutation of 0..9 is ignored.
    void setOrder (const Order& order);
    // Any thread: the whole order, read from one atomic word.
    Order getOrder() const noexcept;

    // Message thread. Creates, binds, prepares and resets the new effect before publishing it.
    void setSlotType (int slot, VondEffects::Type type);

    // Any thread: the audio thread resets the slot's effects before the slot next runs.
    void requestReset (int slot) noexcept;
    // Any thread: a reset is requested and the audio thread has not taken it yet.
    bool isResetRequested (int slot) const noexcept;

    // Message thread: frees the records (and effects) the audio thread no longer uses.
    void releaseRetired();

    // Message thread accessors.
    float getSlotVisualPhase (int slot) const;
    std::shared_ptr<VondSlotDSP::Effect> currentEffect (int slot) const;
    std::shared_ptr<VondSlotDSP::Effect> previousEffect (int slot) const;
    VondEffects::Type slotType (int slot) const noexcept;

    bool isPrepared() const noexcept { return prepared; }
    int getSwitchLength() const noexcept { return switchLength; }
    int getRampLength() const noexcept { return rampLength; }

    // Audio thread.
    void processSlot (int slot, juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState& state,
                      const VondModulation::Engine& engine, double bpm, bool noteOn, bool onset, bool playing,
                      bool restarted, std::optional<double> ppq);

    static constexpr int scratchCapacityMinimum = 65536;
    static constexpr int dryCapacityMinimum = 262144;

private:
    // Immutable once published.
    struct SlotRecord
    {
        std::shared_ptr<VondSlotDSP::Effect> current, previous;
        VondEffects::Type type = VondEffects::Type::apertureFilter;
        int crossfadeLength = 0;      // samples of crossfade this change starts
        std::uint64_t generation = 0;
    };

    struct Slot
    {
        std::atomic<SlotRecord*> published { nullptr };   // written by the message thread
        std::atomic<SlotRecord*> inUse { nullptr };       // hazard pointer, written by the audio thread
        std::atomic<bool> resetRequested { false };
        std::atomic<int> type { 0 };                      // the published type, polled by the interface

        // Message thread only: every record not yet freed, the published one included.
        std::vector<std::unique_ptr<SlotRecord>> records;

        // Audio thread only (or while it is stopped).
        std::uint64_t seenGeneration = 0;
        int crossfadeRemaining = 0;
        juce::AudioBuffer<float> scratchBuffer, dryBuffer;
        float ioGain = 1.0f, ioTarget = 1.0f, rampStep = 0.0f;
        int rampRemaining = 0;
    };

    SlotRecord* acquire (Slot& slot) noexcept;       // audio thread
    void publish (int slot, std::shared_ptr<VondSlotDSP::Effect> effect, VondEffects::Type type, int crossfadeLength);
    void sweep (Slot& slot);                         // message thread
    void resetSlot (Slot& slot) noexcept;            // audio thread or stopped

    Factory factory;
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::array<std::atomic<float>*, numSlots> bypassValues {};
    std::array<Slot, numSlots> slots;
    std::atomic<std::uint64_t> packedOrder;
    std::uint64_t nextGeneration = 1;

    double sampleRate = 48000.0;
    int blockSize = 512;
    int switchLength = 960;
    int rampLength = 0;
    bool prepared = false;
};
