#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli render --in IN.wav --out OUT.wav [--state FILE] [--set ID=VALUE]... [--rate HZ]
//                     [--block N] [--midi FILE.mid]
// Returns the process exit code: 0, or 2 with one line on stderr and nothing written.
int renderCommand (const std::vector<juce::String>& args);
