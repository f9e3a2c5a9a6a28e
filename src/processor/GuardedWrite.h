#pragma once

// The one way the program's own edits (randomisers, matrix edits, slot changes, the header
// commands) write a parameter: in normalised space, as one complete change gesture, and only when
// the value moves. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace VondEdits
{
// Moves the parameter to a normalised target (clamped to 0..1) as begin, set, end; nothing for a
// missing parameter, a non-finite target or a move of at most 1e-7.
inline void writeNormalised (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr || ! std::isfinite (normalised))
        return;
    normalised = juce::jlimit (0.0f, 1.0f, normalised);
    if (std::abs (normalised - parameter->getValue()) <= 1.0e-7f)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

// The same for a value in the parameter's own units (convertTo0to1 clamps it to the range).
inline void writePlain (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter != nullptr && std::isfinite (plainValue))
        writeNormalised (parameter, parameter->convertTo0to1 (plainValue));
}

inline float plainOf (const juce::RangedAudioParameter* parameter)
{
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline int roundedOf (const juce::RangedAudioParameter* parameter) { return juce::roundToInt (plainOf (parameter)); }

// The lock rule, also for switches: on when the parameter exists and its plain value is >= 0.5.
inline bool isOn (const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr && plainOf (parameter) >= 0.5f;
}
} // namespace VondEdits
