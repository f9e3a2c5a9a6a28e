#pragma once

// Strict readers for the fields of outside data (documents, settings, command lines): a field
// reads only when its whole text is one number, so "1e9" is no slot type, "9x" no slot and
// "nan" no controller. Any thread; no shared state.

#include <juce_core/juce_core.h>

#include <optional>

namespace VondXml
{
// The whole text, blanks around it allowed, as a finite decimal number ("0.5", "-3", "+2",
// "1e-05"); nothing for anything else ("--3", "1.2.3", "1e5e5", "3-", "nan", "inf", "1e400").
std::optional<double> parseNumber (const juce::String& text);

// The whole text, blanks around it allowed, as a decimal integer. A value past the 64-bit range
// reads as the nearest 64-bit value, so a range check on the result still refuses it.
std::optional<juce::int64> parseInteger (const juce::String& text);

// A stored value: a number, or a text that parseNumber reads; nothing for anything else.
std::optional<double> readNumber (const juce::var& value);

// A stored integer (an integer number, or a text that parseInteger reads), clamped to
// lowest..highest; nothing for anything else, fractions and non-finite numbers included.
std::optional<int> readInteger (const juce::var& value, int lowest, int highest);

// A stored switch: "true" or "false" (any case), or an integer (0 is off, anything else on);
// nothing for anything else.
std::optional<bool> readBool (const juce::var& value);
} // namespace VondXml
