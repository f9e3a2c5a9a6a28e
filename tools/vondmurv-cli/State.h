#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli state --out FILE [--set ID=VALUE]...   writes the default sound with the changes
// vondmurv-cli state --in FILE                        prints what a stored state holds
// Returns the process exit code: 0, or 2 with one line on stderr.
int stateCommand (const std::vector<juce::String>& args);

// The whole state file, when it is a regular file of at most 16 MiB.
bool readStateFile (const juce::File& file, juce::MemoryBlock& destination);
