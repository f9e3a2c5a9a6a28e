#pragma once

// Helpers for the randomiser tests: a seeded processor, draw counting as vondmurv-cli counts,
// locks and the state document.

#include "Randomise.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <functional>

namespace VondTest
{
// The draws a call takes from the processor's generator.
inline int drawsOf (VondMurvAudioProcessor& p, const std::function<void()>& call)
{
    const auto before = p.messageRandom.getSeed();
    call();
    return countRandomDraws (before, p.messageRandom.getSeed());
}

inline void lockSlot (VondMurvAudioProcessor& p, int slot) { setPlain (p, VondEffects::slotLockIdRef (slot), 1.0f); }
inline void lockModulator (VondMurvAudioProcessor& p, int index) { setPlain (p, VondParameters::modulatorLocks[index].get(), 1.0f); }
inline void lockRow (VondMurvAudioProcessor& p, int row) { setPlain (p, VondParameters::matrixLocks[row].get(), 1.0f); }
inline void lockPage (VondMurvAudioProcessor& p, int page) { setPlain (p, VondParameters::matrixPageLocks[page].get(), 1.0f); }

inline void lockEverything (VondMurvAudioProcessor& p)
{
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        lockSlot (p, slot);
    for (int m = 0; m < VondParameters::numModulatorLocks; ++m)
        lockModulator (p, m);
    lockPage (p, 0);
    lockPage (p, 1);
}

inline juce::MemoryBlock stateOf (VondMurvAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.writeState (blob);
    return blob;
}

// A slot's parameter in its own units.
inline float slotPlain (VondMurvAudioProcessor& p, int slot, const char* key)
{
    return plain (p, VondEffects::slotParameterIdRef (slot, p.chainSlotType (slot), key));
}

inline float normalised (VondMurvAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter != nullptr ? parameter->getValue() : -1.0f;
}
} // namespace VondTest
