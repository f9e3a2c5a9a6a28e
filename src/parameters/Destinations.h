#pragma once

// The modulation destination index 0..794: 0 none, 1 input gain, 2 output gain, 3..53 targets of
// the older rack, 54..793 per-slot target keys and on-amounts, 794 the MURV macro. Presets store
// these numbers, so the numbering is a stored format.

#include "parameters/EffectCatalogue.h"

namespace VondModulation
{
using Destination = std::int32_t;

constexpr Destination destinationOff = 0;
constexpr Destination destinationInput = 1;
constexpr Destination destinationOutput = 2;
constexpr int numDestinations = 795;
} // namespace VondModulation

namespace VondEffects
{
constexpr VondModulation::Destination murvDestinationId = 794;
constexpr int firstSlotDestination = 54;
constexpr int firstSlotIoDestination = 704;

// d (s, k): 54 + 65 s + k for keys 0..64, 54 + 10 k + s for keys 65..73; 0 when the slot is
// outside 0..9 or the key outside 0..73 (no destination).
constexpr VondModulation::Destination slotDestination (int slot, int key) noexcept
{
    if (slot < 0 || slot >= numSlots || key < 0 || key >= numTargetKeys)
        return 0;
    return key <= 64 ? firstSlotDestination + 65 * slot + key
                     : firstSlotDestination + 10 * key + slot;
}

constexpr VondModulation::Destination slotDestination (int slot, TargetKey key) noexcept
{
    return slotDestination (slot, static_cast<int> (key));
}

// The destination a slot parameter's controls show and assign: none (0) for the key None.
constexpr VondModulation::Destination parameterDestination (int slot, TargetKey key) noexcept
{
    return key == TargetKey::None ? 0 : slotDestination (slot, key);
}

// The inverse for 54..793; false for any other index.
constexpr bool decodeSlotDestination (int destination, int& slot, int& key) noexcept
{
    if (destination < firstSlotDestination || destination >= murvDestinationId)
        return false;

    const int d = destination - firstSlotDestination;
    if (destination < firstSlotIoDestination)
    {
        slot = d / 65;
        key = d % 65;
    }
    else
    {
        slot = d % 10;
        key = d / 10;
    }
    return true;
}

// The 795 destination names, position = index. Built anew on each call (message thread).
juce::StringArray allDestinationChoices();
} // namespace VondEffects
