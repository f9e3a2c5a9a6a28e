#pragma once

// The interface every effect type implements, the per-block context the chain hands it, and the
// binding of an effect to the parameters of its slot.
//
// Threads: create, bindParameters, prepare and reset (before publication) run on the message
// thread; process, findParameter, raw and mod run on the audio thread only. The visual
// accessors are polled from the message thread while process may run, so effects keep the
// values behind them in relaxed atomics.

#include "parameters/EffectCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace VondModulation { struct Engine; }

namespace VondSlotDSP
{
class Effect;

struct Context
{
    juce::AudioProcessorValueTreeState* state = nullptr;
    const VondModulation::Engine* engine = nullptr;
    int slot = 0;
    double bpm = 120.0;          // the host's tempo, unvalidated: read it through guardedBpm
    float midiNote = 63.5f;      // 0..127, from the engine's MIDI-note source
    bool noteOn = false;
    bool onset = false;
    bool playing = false;
    bool restarted = false;
    std::optional<double> ppq;
    Effect* effect = nullptr;    // the effect this process call runs
};

// The tempo every tempo-synchronised effect uses: 120 BPM when the host's value is not a finite
// positive number, at least 20 BPM (a 3-second beat) and at most 400 BPM.
double guardedBpm (double bpm) noexcept;

class Effect
{
public:
    struct ParameterHandle
    {
        const char* id = nullptr;                  // the catalogue's own id text
        std::atomic<float>* value = nullptr;       // the slot parameter's value in its own units
        juce::RangedAudioParameter* parameter = nullptr;
        std::uint64_t hash = 0;                    // FNV-1a of id
    };

    struct CacheEntry
    {
        const char* key = nullptr;                 // address of the id text looked up; null = empty
        const ParameterHandle* handle = nullptr;   // null remembers a miss
    };

    static constexpr int lookupCacheSize = 128;

    virtual ~Effect() = default;

    virtual VondEffects::Type type() const = 0;
    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual void reset() = 0;
    virtual void process (juce::AudioBuffer<float>& buffer, const Context& context) = 0;

    virtual int visualStep() const { return -1; }
    virtual float visualPatternValue (int) const { return -1.0f; }
    virtual float visualPhase() const { return 0.0f; }

    // Message thread, before publication or while audio is stopped.
    void bindParameters (juce::AudioProcessorValueTreeState& state, int slot);

    // Audio thread. Keyed by the address of the id text: pass the same literal every block.
    const ParameterHandle* findParameter (const char* id) const;

    const std::vector<ParameterHandle>& boundHandles() const noexcept { return handles; }

    static std::uint64_t fnv1a (const char* text) noexcept;

private:
    const ParameterHandle* search (const char* id) const noexcept;

    std::vector<ParameterHandle> handles;
    mutable CacheEntry lookupCache[lookupCacheSize] {};
};

// The stored value of the slot parameter `id` of `type`, in its own units (a choice or bool
// gives its index or 0/1); 0 when the parameter does not exist.
float raw (const Context& context, VondEffects::Type type, const char* id);

// The value after modulation: the engine's offset at the parameter's destination is added in
// normalised space, clamped to 0..1 and converted back. An offset of exactly 0 returns the
// stored value untouched.
float mod (const Context& context, VondEffects::Type type, const char* id, VondEffects::TargetKey key);

// The factory: one new, unbound, unprepared effect of the type (0..23).
std::shared_ptr<Effect> create (VondEffects::Type type);

// True for the types whose algorithm is built; the others pass audio through unchanged until
// their own code lands.
bool isBuilt (VondEffects::Type type);
} // namespace VondSlotDSP
