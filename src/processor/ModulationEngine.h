#pragma once

// The processor's modulation engine. Written by the audio thread once per block, before the
// effect chain runs; the chain and the effects read it during the same block.

#include "parameters/Destinations.h"

namespace VondModulation
{
constexpr int numSources = 19;

struct Engine
{
    float sources[numSources] {};        // the value of every source index this block (0 stays 0)
    float offsets[numDestinations] {};   // one normalised offset per destination index
    float slotOnAmount[VondEffects::numSlots] {};
    bool slotIoModulated[VondEffects::numSlots] {};
};
} // namespace VondModulation
