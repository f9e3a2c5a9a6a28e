#pragma once

// Fixed text ids of the per-slot values. Each function returns a reference into a table that is
// built once and lives until the program exits, so the audio thread may call them too.

#include "parameters/EffectCatalogue.h"

namespace VondEffects
{
// "slot01Type" .. "slot10Type": a property of the state tree, not a parameter. Slot clamped to 0..9.
const juce::String& slotTypeIdRef (int slot);
// "slot01Bypass" .. "slot10Bypass".
const juce::String& slotBypassIdRef (int slot);
// "slot01Lock" .. "slot10Lock".
const juce::String& slotLockIdRef (int slot);

// "slotNN_prefix_rowId", or "slotNN_afterimage_longDivision" for the older AFTERIMAGE key
// (only when the type passed in is exactly AFTERIMAGE DELAY). Slot clamped to 0..9, type to
// 0..23; a row id the type does not have gives the empty string.
const juce::String& slotParameterIdRef (int slot, Type type, juce::StringRef id);

// All effect parameter ids of one slot and type, in table order.
const std::vector<juce::String>& slotParameterIds (int slot, Type type);
} // namespace VondEffects
