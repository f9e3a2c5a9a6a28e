#pragma once

// Brings the value tree of an older state document up to the current version, in place. Every
// step is decided by the version read before any step ran. Message thread; no shared state.

#include "parameters/EffectCatalogue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace VondStateMigrations
{
// "vondStateVersion" when it is a readable integer. Without one the content decides: slot type
// properties or per-slot parameters mark a current document (24), anything else the pre-slot 0.
int documentVersion (const juce::ValueTree& tree);

// Version 11 and older: the limiter amount onto the newer limiter curve.
void migrateLimiterCurve (juce::ValueTree& tree, int version);
// Version 19 and older: the fixed rack's flat parameters and matrix targets onto the ten slots.
void migrateLegacyStateToSlots (juce::ValueTree& tree, int version);
// Version 22 and older: AFTERIMAGE DELAY divisions onto the longer division list.
void migrateDelayDivisions (juce::ValueTree& tree, int version);
// Version 23 and older: matrix depths on COMB and RESONATOR tune onto the extended tune range.
void migrateTuneDepths (juce::ValueTree& tree, int version, const std::array<VondEffects::Type, 10>& slotTypes);

// The first child whose "id" equals the id; an invalid tree when none does.
juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id);
} // namespace VondStateMigrations
