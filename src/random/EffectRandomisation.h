#pragma once

// What the effect randomisers may touch in one slot: the parameter list, the lowest value a
// parameter may be given, and whether a TIME SLICER runs its GRANULAR engine (which no randomiser
// touches). Shared by the processor's randomisers and the Deep Edit dice. Message thread.

#include "parameters/EffectCatalogue.h"

#include <juce_audio_processors/juce_audio_processors.h>

// True when the type is TIME SLICER and the slot's "engine" is GRANULAR (plain value >= 0.5).
bool isTimeSlicerGranular (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type);

// The slot's randomisable parameter ids in table order; empty for MULTIBAND PANNER and a GRANULAR
// TIME SLICER. With deep set a TIME SLICER lists only decelAccel, pitch, jitter and probability.
juce::StringArray effectParameterIds (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type, bool deep);

// The lowest normalised value a randomiser may give the parameter: the normalised value of 2 for
// a RATCHET "count", 0 for everything else.
float effectRandomMinimumNormalised (juce::AudioProcessorValueTreeState& state, int slot, VondEffects::Type type,
                                     const juce::String& id);
