#pragma once

// What the matrix randomisers and the MATRIX page's commands share: the shuffle they draw with and
// the destinations they treat apart (Freeze parameters, and the slot a destination aims at).
// Message thread only.

#include "parameters/Destinations.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <utility>
#include <vector>

namespace VondRandom
{
// Fisher-Yates as the randomisers use it: i from the count down to 2, j = nextInt (i).
template <typename T>
void shuffleInPlace (std::vector<T>& items, juce::Random& random)
{
    for (int i = (int) items.size(); i >= 2; --i)
        std::swap (items[(size_t) i - 1], items[(size_t) random.nextInt (i)]);
}

// How many of count items take part at a fraction (0..1): fraction x count in single precision,
// rounded half to even so that 0.5 over an odd count leans neither way, then kept within
// minimum..count (count at least minimum).
inline int participatingCount (float fraction, int count, int minimum)
{
    return juce::jlimit (minimum, count, (int) std::nearbyint (fraction * (float) count));
}

inline bool isFreezeDestination (int destination)
{
    int slot = -1, key = -1;
    return VondEffects::decodeSlotDestination (destination, slot, key)
           && key == static_cast<int> (VondEffects::TargetKey::Freeze);
}

// The slot a per-slot destination belongs to: I|O, Beat, keys 67..73 and parameter keys other
// than 0 (reserved) and Freeze. -1 for every other destination.
inline int slotAimedAt (int destination)
{
    int slot = -1, key = -1;
    if (! VondEffects::decodeSlotDestination (destination, slot, key))
        return -1;
    if (key == 0 || key == static_cast<int> (VondEffects::TargetKey::Freeze))
        return -1;
    return slot;
}

inline bool slicesOrPans (VondEffects::Type type)
{
    return type == VondEffects::Type::timeSlicer || type == VondEffects::Type::multibandPanner;
}
} // namespace VondRandom
