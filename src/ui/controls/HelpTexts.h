#pragma once

// The help sentence of a parameter control's caption: the caption trimmed and upper-cased looks up
// one fixed sentence; any other caption gets a generated one. The controls append how to operate
// them. Pure; any thread.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

juce::String parameterExplanation (const juce::String& caption);

// The table itself, key and sentence, in its fixed order.
const std::vector<std::pair<const char*, const char*>>& parameterHelpTable();
