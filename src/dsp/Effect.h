#pragma once

// The interface every effect type implements, the per-block context the chain hands it, and the
// binding of an effect to the parameters of its slot.
//
// Threads: create, bindParameters, prepare and reset (before publication) run on the message
// thread; process, raw and mod run on the audio thread only. The visual accessors are polled
// from the message thread while process may run, so effects keep the values behind them in
// relaxed atomics.

#include "parameters/EffectCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace VondModulation { struct Engine; }

namespace VondSlotDSP
{
struct Context
{
    const VondModulation::Engine* engine = nullptr;
    int slot = 0;
    double bpm = 120.0;          // the host's tempo, unvalidated: read it through guardedBpm
    float midiNote = 63.5f;      // 0..127, from the engine's MIDI-note source
    bool noteOn = false;
    bool onset = false;
    bool playing = false;
    bool restarted = false;
    std::optional<double> ppq;
};

// The tempo every tempo-synchronised effect uses: 120 BPM when the host's value is not a finite
// positive number, at least 20 BPM (a 3-second beat) and at most 400 BPM.
double guardedBpm (double bpm) noexcept;

class Effect
{
public:
    // One catalogue row of the effect's type, resolved when the effect is bound to a slot: the
    // slot parameter's value and parameter, and the modulation destination of the row's key.
    struct ParameterHandle
    {
        const VondEffects::ParameterSpec* spec = nullptr;
        std::atomic<float>* value = nullptr;       // the slot parameter's value in its own units
        juce::RangedAudioParameter* parameter = nullptr;
        int destination = 0;                       // 1..794 from the row's key; 0 = none
    };

    // A row the effect reads, declared as a member with the row's id: `Parameter mixParameter
    // { *this, "mix" };`. Every bindParameters points it at the row's handle; until then, and for
    // an id its type lacks, it reads 0.
    class Parameter
    {
    public:
        Parameter (Effect& owner, const char* id);
        Parameter (const Parameter&) = delete;
        Parameter& operator= (const Parameter&) = delete;

        const char* id() const noexcept { return rowId; }
        const ParameterHandle& handle() const noexcept { return *bound; }

    private:
        friend class Effect;
        const char* rowId;
        const ParameterHandle* bound;
    };

    // One Parameter per id of a table, e.g. the steps of a pattern:
    // `std::array<Parameter, 16> stepParameters = parameterRun (*this, stepIds);`
    template <std::size_t N>
    static std::array<Parameter, N> parameterRun (Effect& owner, const char* const (&ids)[N])
    {
        return parameterRun (owner, ids, std::make_index_sequence<N> {});
    }

    virtual ~Effect() = default;

    virtual VondEffects::Type type() const = 0;
    virtual void prepare (double sampleRate, int blockSize) = 0;
    virtual void reset() = 0;
    virtual void process (juce::AudioBuffer<float>& buffer, const Context& context) = 0;

    virtual int visualStep() const { return -1; }
    virtual float visualPatternValue (int) const { return -1.0f; }
    virtual float visualPhase() const { return 0.0f; }

    // Message thread, before publication or while audio is stopped: resolves every row of the
    // type for the slot, then every declared Parameter.
    void bindParameters (juce::AudioProcessorValueTreeState& state, int slot);

    // Every row of the type in table order, as last bound; empty before the first binding.
    const std::vector<ParameterHandle>& boundHandles() const noexcept { return handles; }

    // The slot of the last binding; -1 before it.
    int boundSlot() const noexcept { return bindingSlot; }

    // The ids of declared Parameters that no row of the type has (a mistyped id reads 0).
    std::vector<const char*> unknownParameterIds() const;

private:
    template <std::size_t N, std::size_t... I>
    static std::array<Parameter, N> parameterRun (Effect& owner, const char* const (&ids)[N], std::index_sequence<I...>)
    {
        return { { Parameter (owner, ids[I])... } };
    }

    std::vector<ParameterHandle> handles;
    std::vector<Parameter*> declared;
    int bindingSlot = -1;
};

// The stored value of the row, in its own units (a choice or bool gives its index or 0/1); 0
// when the parameter does not exist.
float raw (const Effect::Parameter& parameter) noexcept;

// The value after modulation: the engine's offset at the row's destination is added in
// normalised space, clamped to 0..1 and converted back. An offset of exactly 0 returns the
// stored value untouched; a missing parameter reads 0.
float mod (const Context& context, const Effect::Parameter& parameter) noexcept;

// The row's value moved by `offset` in normalised space, as mod moves it.
float offsetValue (const Effect::ParameterHandle& handle, float value, float offset) noexcept;

// The engine's offset at a destination; 0 for no engine and for an index outside 1..794.
float destinationOffset (const VondModulation::Engine* engine, int destination) noexcept;

// The factory: one new, unbound, unprepared effect of the type (0..23).
std::shared_ptr<Effect> create (VondEffects::Type type);

// True for the types whose algorithm is built; the others pass audio through unchanged until
// their own code lands.
bool isBuilt (VondEffects::Type type);
} // namespace VondSlotDSP
