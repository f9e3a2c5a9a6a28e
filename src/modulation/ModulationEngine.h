#pragma once

// The processor's modulation engine: every modulation source, advanced once per audio block, and
// the 32-row matrix that turns them into one normalised offset per destination.
//
// Threads: prepare and reset run while the audio callback is stopped; everything else runs on
// the audio thread, before the effect chain, which reads offsets, slotOnAmount and
// slotIoModulated during the same block. The interface polls the published values only through
// the *ForDisplay readers (relaxed atomic loads; the audio thread stores them the same way).

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <optional>

namespace VondModulation
{
constexpr int numSources = 19;

// Source indices: the values of the modNNSource choice and the index into Engine::sources.
enum Source : int
{
    off = 0,
    lfo1, lfo2, lfo3, lfo4, lfo5, lfo6,
    displace, affect, alter,
    stepSequencer1,
    velocity,
    midiNote,
    modWheel,
    randomPerHit,
    continuousRandom,
    murv,
    envelope,
    stepSequencer2
};

// Internal sources 0..8 (LFO 1..6, Displace, Affect, Alter) are source index - 1.
constexpr int numInternalSources = VondParameters::numInternalSources;

struct Engine
{
    struct CacheEntry
    {
        const char* key = nullptr;                    // address of an id text; null = empty entry
        std::atomic<float>* value = nullptr;          // plain (denormalised) value; null = no such id
        juce::RangedAudioParameter* parameter = nullptr;
    };

    struct LfoState
    {
        double phase = 0.0;         // cycles 0..1, without the phase offset
        float heldValue = 0.0f;     // Sample & Hold output
        float smoothFrom = 0.0f;    // Smooth Random segment start and end
        float smoothTo = 0.0f;
        float smoothOutput = 0.0f;
        float fade = 1.0f;          // fade-in level 0..1
        bool holding = false;       // a random value was drawn since the last reset or retrigger
        std::int64_t lastCycle = 0; // host-locked cycle index of the previous block
        bool cycleValid = false;
    };

    struct WanderState
    {
        float current = 0.0f;       // smoothed output before clamping
        float target = 0.0f;        // after the unipolar fold
        double countdown = 0.0;     // samples until the next target
        float unfoldedTarget = 0.0f; // before the fold: Alter picks its next side from this
    };

    struct SequencerState
    {
        int step = 0;               // polled by the interface (sequencerStepForDisplay)
        double countdown = 0.0;     // samples left of the current step
        float value = 0.0f;         // smoothed output
    };

    struct SlotIoDisplay
    {
        float amount[VondEffects::numSlots] {};
        bool modulated[VondEffects::numSlots] {};
    };

    static constexpr int cacheSize = 2048;
    static constexpr std::uint64_t initialRandomSeed = 0x7A3C91E5u;

    // --- message thread, audio stopped -------------------------------------------------------

    // Takes the sample rate (at least 1) and binds the rate-intermodulation switches of `state`.
    // The processor calls reset() afterwards.
    void prepare (juce::AudioProcessorValueTreeState& state, double newSampleRate);

    // Clears the running state of every source and the matrix results. Continues the random
    // sequence rather than reseeding it, so two resets give different starting values.
    void reset();

    // --- audio thread ----------------------------------------------------------------------

    // The block step: sources, then the matrix. `noteOn` counts like noteOnThisBlock (which the
    // caller clears before each block's MIDI); `bpm` is the host's tempo, unvalidated (120 is used
    // when it is not a finite positive number).
    void processAfterMidi (juce::AudioProcessorValueTreeState& state, double bpm, int numSamples, bool noteOn,
                           std::optional<double> ppq, bool playing, bool restarted);

    // The MIDI step's writes into the note and controller sources.
    void handleNoteOn (int note, int velocity);   // velocity 1..127; 0 is a note-off
    void handleNoteOff (int note);
    void releaseAllNotes();                       // controllers 120 and 123
    void handleModWheel (int value);              // controller 1, 0..127

    // The engine's generator (48-bit drand48 step): a draw in 0..0.99999988, or -1..1.
    float draw() noexcept;
    float bipolarDraw() noexcept { return 2.0f * draw() - 1.0f; }

    // The current plain value of a parameter, 0 when the tree has no such id. The cache is keyed
    // by the id's address, so only constant id texts (StaticId) are accepted.
    float raw (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id) const;

    // The parameter's value moved by offsets[destination] in normalised space; bit-exact when
    // the offset is 0, 0 for an unknown id.
    float apply (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id, Destination destination) const;

    // --- any thread (the interface polls these) -------------------------------------------

    float offsetForDisplay (int destination) const noexcept;
    float slotIoAmountForDisplay (int slot) const noexcept;
    bool slotIoModulatedForDisplay (int slot) const noexcept;
    int sequencerStepForDisplay (int sequencer) const noexcept;

    // --- state, in the order the processor and the effects know it ----------------------

    mutable CacheEntry parameterCache[cacheSize] {};
    mutable const juce::AudioProcessorValueTreeState* cacheOwner = nullptr;
    mutable CacheEntry overflowEntry {};

    bool noteOnThisBlock = false;
    std::atomic<float>* rateIntermodSwitches[numInternalSources][numInternalSources] {};  // [i][j]: j moves i's rate
    double sampleRate = 48000.0;

    LfoState lfos[VondParameters::numLfos] {};
    WanderState wanders[VondParameters::numMotionSources] {};

    float sources[numSources] {};        // the value of every source index this block (0 stays 0)
    float previousSources[numInternalSources] {};
    float offsets[numDestinations] {};   // one normalised offset per destination; written only by the matrix step and reset
    float slotOnAmount[VondEffects::numSlots] {};
    bool slotIoModulated[VondEffects::numSlots] {};
    SlotIoDisplay slotIoDisplay {};

    double lfoRateHz[VondParameters::numLfos] {};
    double wanderRateHz[VondParameters::numMotionSources] {};

    std::uint64_t randomState = initialRandomSeed;

    std::bitset<128> heldNotes;
    float lastVelocity = 0.0f;           // 0..1
    float lastNote = 0.0f;               // note number / 127
    float modWheel = 0.0f;               // 0..1
    float randomPerHit = 0.0f;           // -1..1
    float continuousRandom = 0.0f;       // -1..1
    float continuousRandomTarget = 0.0f;
    float noteEnvelope = 0.0f;           // 0..1, 1 at each note-on
    float inputLevel = 0.0f;             // 0..1, the processor's input peak follower

    SequencerState sequencers[2] {};

    // The destinations the last matrix step wrote (each row and the macro at most once).
    std::int16_t touchedOffsets[VondParameters::numMatrixRows + 1] {};
    int numTouchedOffsets = 0;

private:
    const CacheEntry& findEntry (juce::AudioProcessorValueTreeState& state, const char* id) const;
    void clearCache (const juce::AudioProcessorValueTreeState& state) const;
    float read (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id) const;  // raw, inlined
    bool isUnipolar (juce::AudioProcessorValueTreeState& state, int source) const;

    // The rate factor 1/4..4 of internal source i from the previous block's outputs.
    double rateIntermodFactor (juce::AudioProcessorValueTreeState& state, int internalSource,
                               const float (&previous)[numInternalSources]) const;

    void advanceLfo (juce::AudioProcessorValueTreeState& state, int i, double tempo, int n1, float dt,
                     const std::optional<double>& ppq, bool playing, bool restarted,
                     const float (&previous)[numInternalSources]);
    void advanceWander (juce::AudioProcessorValueTreeState& state, int k, double tempo, int n1, float dt,
                        const float (&previous)[numInternalSources]);
    float advanceSequencer (juce::AudioProcessorValueTreeState& state, int k, double bpm, int n1, float dt,
                            bool restarted);
    void runMatrix (juce::AudioProcessorValueTreeState& state);
};
} // namespace VondModulation
