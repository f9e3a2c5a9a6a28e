/*
 * Connects the rows an effect declares as members to the parameters of its slot, and reads them
 * back plain or modulated. Each Parameter registers with its owner on construction; bindParameters
 * then resolves the type's catalogue rows into handles and points the registered members at them.
 * After that, raw and mod go through the stored pointers without looking up an id.
 */
#include "dsp/Effect.h"

#include "modulation/ModulationEngine.h"
#include "parameters/SlotIds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace VondSlotDSP
{
namespace
{
const Effect::ParameterHandle unboundHandle {};

// A destination outside 1..murvDestinationId becomes 0, which destinationOffset answers with no
// modulation.
int destinationOf (int slot, VondEffects::TargetKey key) noexcept
{
    const int d = VondEffects::slotDestination (slot, key);
    return d >= 1 && d <= VondEffects::murvDestinationId ? d : 0;
}

const Effect::ParameterHandle* rowHandle (const std::vector<Effect::ParameterHandle>& handles, const char* id) noexcept
{
    for (const auto& handle : handles)
        if (std::strcmp (handle.spec->id, id) == 0)
            return &handle;
    return nullptr;
}
} // namespace

double guardedBpm (double bpm) noexcept
{
    if (! std::isfinite (bpm) || bpm <= 0.0)
        return 120.0;
    return std::clamp (bpm, 20.0, 400.0);
}

// Starting at the shared empty handle keeps handle() dereferenceable before any binding. The owner
// stores this object's address, so a Parameter must stay where it was built.
Effect::Parameter::Parameter (Effect& owner, const char* id) : rowId (id), bound (&unboundHandle)
{
    owner.declared.push_back (this);
}

void Effect::bindParameters (juce::AudioProcessorValueTreeState& state, int newSlot)
{
    const auto& specs = VondEffects::specsFor (type());
    // The resize may move the handles, so the declared parameters are pointed at them only after
    // the table is filled.
    handles.resize (specs.size());
    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& spec = specs[i];
        const auto& fullId = VondEffects::slotParameterIdRef (newSlot, type(), spec.id);
        handles[i] = { &spec, state.getRawParameterValue (fullId), state.getParameter (fullId), destinationOf (newSlot, spec.targetKey) };
    }
    bindingSlot = newSlot;

    for (auto* parameter : declared)
    {
        const auto* handle = rowHandle (handles, parameter->rowId);
        parameter->bound = handle != nullptr ? handle : &unboundHandle;
    }
}

std::vector<const char*> Effect::unknownParameterIds() const
{
    const auto& specs = VondEffects::specsFor (type());
    std::vector<const char*> unknown;
    for (const auto* parameter : declared)
        if (std::none_of (specs.begin(), specs.end(), [parameter] (const auto& spec) { return std::strcmp (spec.id, parameter->rowId) == 0; }))
            unknown.push_back (parameter->rowId);
    return unknown;
}

float raw (const Effect::Parameter& parameter) noexcept
{
    const auto* value = parameter.handle().value;
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

float destinationOffset (const VondModulation::Engine* engine, int destination) noexcept
{
    if (engine == nullptr || destination < 1 || destination > VondEffects::murvDestinationId)
        return 0.0f;
    return engine->offsets[destination];
}

float offsetValue (const Effect::ParameterHandle& handle, float value, float offset) noexcept
{
    if (offset == 0.0f || handle.parameter == nullptr)
        return value;
    // The sum is clamped before it is converted back: a value at 0.9 of its range with an offset
    // of 0.25 stops at 1.0, the top of the range.
    const float n = juce::jlimit (0.0f, 1.0f, handle.parameter->convertTo0to1 (value) + offset);
    return handle.parameter->convertFrom0to1 (n);
}

float mod (const Context& context, const Effect::Parameter& parameter) noexcept
{
    const auto& handle = parameter.handle();
    if (handle.value == nullptr || handle.parameter == nullptr)
        return 0.0f;
    const float value = handle.value->load (std::memory_order_relaxed);
    return offsetValue (handle, value, destinationOffset (context.engine, handle.destination));
}
} // namespace VondSlotDSP
