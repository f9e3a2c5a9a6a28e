#pragma once

// The complete, fixed parameter list of the processor: 3,260 parameters, always the same ones
// in the same order. Built on the message thread while a processor is constructed.

#include <juce_audio_processors/juce_audio_processors.h>

namespace VondParameters
{
constexpr int numParameters = 3260;

// Positions of the groups in the list.
constexpr int firstOlderRackParameter = 6;
constexpr int firstLfoParameter = 122;
constexpr int firstMotionParameter = 188;
constexpr int firstStepSeqParameter = 209;
constexpr int firstStepSeq2Parameter = 231;
constexpr int firstMatrixParameter = 253;
constexpr int firstModulatorLock = 413;
constexpr int firstMatrixLock = 424;
constexpr int firstMatrixPageLock = 456;
constexpr int firstSlotParameter = 460;
constexpr int parametersPerSlot = 272;
constexpr int firstRateIntermodParameter = 3180;
constexpr int firstLfoRunStoppedParameter = 3252;

juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// "rateIntermod_i_j" with i and j each clamped to 0..8; i == j is not checked.
juce::String rateIntermodId (int i, int j);

// "LFO 1" .. "LFO 6", "Displace", "Affect", "Alter"; index clamped to 0..8.
juce::String internalModSourceName (int index);

// The choice lists shared by several groups.
juce::StringArray lfoShapeChoices();
juce::StringArray timingChoices();
juce::StringArray sourceDivisionChoices();
juce::StringArray feelChoices();
juce::StringArray stepDivisionChoices();
juce::StringArray patternLengthChoices();
juce::StringArray matrixSourceChoices();
juce::StringArray matrixCurveChoices();
} // namespace VondParameters
