#pragma once

// A list selection written as one undo step of its own, for lists bound through a
// juce::ParameterAttachment (which opens no step itself). Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

namespace VondChoiceSelection
{
// Opens a named step on the processor of the state (flushing the earlier edits into theirs),
// moves the parameter to the choice index as one gesture, and closes the step.
void select (juce::AudioProcessorValueTreeState& state, juce::ParameterAttachment& attachment, int choiceIndex,
             const juce::String& caption);
} // namespace VondChoiceSelection
