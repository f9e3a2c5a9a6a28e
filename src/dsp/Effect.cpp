#include "dsp/Effect.h"

#include "parameters/SlotIds.h"
#include "modulation/ModulationEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VondSlotDSP
{
double guardedBpm (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return 120.0;
    return std::clamp (bpm, 20.0, 400.0);
}

std::uint64_t Effect::fnv1a (const char* text) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
        hash = (hash ^ *p) * 0x100000001b3ull;
    return hash;
}

void Effect::bindParameters (juce::AudioProcessorValueTreeState& state, int slot)
{
    for (auto& entry : lookupCache)
        entry = {};

    const auto& specs = VondEffects::specsFor (type());
    handles.clear();
    handles.reserve (specs.size());

    for (const auto& spec : specs)
    {
        const auto& fullId = VondEffects::slotParameterIdRef (slot, type(), spec.id);
        handles.push_back ({ spec.id, state.getRawParameterValue (fullId), state.getParameter (fullId), fnv1a (spec.id) });
    }

    std::sort (handles.begin(), handles.end(), [] (const ParameterHandle& a, const ParameterHandle& b) { return a.hash < b.hash; });
}

const Effect::ParameterHandle* Effect::search (const char* id) const noexcept
{
    const auto h = fnv1a (id);
    auto it = std::lower_bound (handles.begin(), handles.end(), h,
                                [] (const ParameterHandle& handle, std::uint64_t value) { return handle.hash < value; });
    for (; it != handles.end() && it->hash == h; ++it)
        if (std::strcmp (it->id, id) == 0)
            return &*it;
    return nullptr;
}

const Effect::ParameterHandle* Effect::findParameter (const char* id) const
{
    const auto address = static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (id));
    auto index = static_cast<int> ((address * 0x9e3779b97f4a7c15ull) >> 57);

    for (int probe = 0; probe < lookupCacheSize; ++probe, index = (index + 1) & (lookupCacheSize - 1))
    {
        auto& entry = lookupCache[index];
        if (entry.key == id)
            return entry.handle;

        if (entry.key == nullptr)
        {
            entry.handle = search (id);
            entry.key = id;
            return entry.handle;
        }
    }

    return search (id); // a full cache costs a search but never fails
}

namespace
{
struct Resolved
{
    float value = 0.0f;
    juce::RangedAudioParameter* parameter = nullptr;
    bool found = false;
};

Resolved resolveFromTree (const Context& context, VondEffects::Type type, const char* id)
{
    if (context.state == nullptr)
        return {};
    const auto& fullId = VondEffects::slotParameterIdRef (context.slot, type, id);
    if (fullId.isEmpty())
        return {};
    auto* parameter = context.state->getParameter (fullId);
    auto* value = context.state->getRawParameterValue (fullId);
    if (parameter == nullptr || value == nullptr)
        return {};
    return { value->load (std::memory_order_relaxed), parameter, true };
}

int destinationOf (int slot, VondEffects::TargetKey key) noexcept
{
    return VondEffects::slotDestination (slot, key);
}
} // namespace

float raw (const Context& context, VondEffects::Type type, const char* id)
{
    if (context.effect != nullptr)
        if (const auto* handle = context.effect->findParameter (id))
            return handle->value != nullptr ? handle->value->load (std::memory_order_relaxed) : 0.0f;

    return resolveFromTree (context, type, id).value;
}

float mod (const Context& context, VondEffects::Type type, const char* id, VondEffects::TargetKey key)
{
    Resolved r;
    const Effect::ParameterHandle* handle = context.effect != nullptr ? context.effect->findParameter (id) : nullptr;

    if (handle != nullptr && handle->value != nullptr && handle->parameter != nullptr)
        r = { handle->value->load (std::memory_order_relaxed), handle->parameter, true };
    else
        r = resolveFromTree (context, type, id);

    if (! r.found)
        return 0.0f;

    const int d = destinationOf (context.slot, key);
    if (d < 1 || d > VondEffects::murvDestinationId || context.engine == nullptr)
        return r.value;

    const float offset = context.engine->offsets[d];
    if (offset == 0.0f)
        return r.value;

    const float n = juce::jlimit (0.0f, 1.0f, r.parameter->convertTo0to1 (r.value) + offset);
    return r.parameter->convertFrom0to1 (n);
}
} // namespace VondSlotDSP
