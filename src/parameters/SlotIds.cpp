/*
 * Builds the text ids of the slots once, in function-local statics, and afterwards hands out
 * references into them. Callers pass slots counted from 0, while the texts count from 01. An id's
 * position in a slot's vector equals its row's position in specsFor, and slotParameterIdRef
 * depends on that to turn a matching row into its id.
 */
#include "parameters/SlotIds.h"

#include <array>
#include <cstring>

namespace VondEffects
{
namespace
{
int clampSlot (int slot) noexcept { return slot < 0 ? 0 : (slot > numSlots - 1 ? numSlots - 1 : slot); }

// Slot 0 gives "01" and slot 9 gives "10".
juce::String slotNumber (int slot) { return juce::String (slot + 1).paddedLeft ('0', 2); }

using SlotTexts = std::array<juce::String, numSlots>;

SlotTexts makeSlotTexts (const char* suffix)
{
    SlotTexts texts;
    for (int s = 0; s < numSlots; ++s)
        texts[(size_t) s] = "slot" + slotNumber (s) + suffix;
    return texts;
}

using ParameterIdTable = std::array<std::array<std::vector<juce::String>, numTypes>, numSlots>;

const ParameterIdTable& parameterIdTable()
{
    static const ParameterIdTable table = []
    {
        ParameterIdTable t;
        for (int s = 0; s < numSlots; ++s)
        {
            for (int type = 0; type < numTypes; ++type)
            {
                const auto key = static_cast<Type> (type);
                const auto head = "slot" + slotNumber (s) + "_" + prefix (key) + "_";
                auto& ids = t[(size_t) s][(size_t) type];
                // Must append in specsFor order without skipping a row, or lookups by row index
                // would return a neighbour's id.
                for (const auto& spec : specsFor (key))
                    ids.push_back (head + spec.id);
            }
        }
        return t;
    }();
    return table;
}

const SlotTexts& migrationIds()
{
    static const SlotTexts ids = makeSlotTexts ("_afterimage_longDivision");
    return ids;
}
} // namespace

const juce::String& slotTypeIdRef (int slot)
{
    static const SlotTexts ids = makeSlotTexts ("Type");
    return ids[(size_t) clampSlot (slot)];
}

const juce::String& slotBypassIdRef (int slot)
{
    static const SlotTexts ids = makeSlotTexts ("Bypass");
    return ids[(size_t) clampSlot (slot)];
}

const juce::String& slotLockIdRef (int slot)
{
    static const SlotTexts ids = makeSlotTexts ("Lock");
    return ids[(size_t) clampSlot (slot)];
}

const std::vector<juce::String>& slotParameterIds (int slot, Type type)
{
    return parameterIdTable()[(size_t) clampSlot (slot)][(size_t) static_cast<int> (clampType (type))];
}

const juce::String& slotParameterIdRef (int slot, Type type, juce::StringRef id)
{
    // Static, because the caller receives a reference that has to outlive this call.
    static const juce::String empty;
    const auto s = clampSlot (slot);

    // Compares the type as passed, before clamping, so an out-of-range type never reaches this
    // key. It is also tested ahead of the row search and therefore wins over it.
    if (type == Type::afterimageDelay && std::strcmp (id.text.getAddress(), "longDivision") == 0)
        return migrationIds()[(size_t) s];

    const auto clamped = clampType (type);
    const auto& rows = specsFor (clamped);
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::strcmp (rows[i].id, id.text.getAddress()) == 0)
            return slotParameterIds (s, clamped)[i];

    return empty;
}
} // namespace VondEffects
