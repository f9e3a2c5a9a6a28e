#pragma once

// Test helpers around the whole processor: parameters in their own units, and state documents
// wrapped as the host stores them.

#include "processor/PluginProcessor.h"

namespace VondTest
{
// Sets a parameter to a value in its own units (a failed assertion for an unknown id).
void setPlain (VondMurvAudioProcessor& p, const juce::String& id, float value);

// A parameter's value in its own units; -1e9 for an unknown id.
float plain (VondMurvAudioProcessor& p, const juce::String& id);

// The text in the binary state wrapper: "VC2!", its length, the text and a closing zero.
juce::MemoryBlock wrapState (const juce::String& text);
} // namespace VondTest
