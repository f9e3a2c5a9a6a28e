#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli render --in IN.wav --out OUT.wav [--state FILE] [--set ID=VALUE]... [--rate HZ]
//                     [--block N] [--midi FILE.mid]
// Returns the process exit code: 0, or 2 with one line on stderr and nothing written.
int renderCommand (const std::vector<juce::String>& args);

class VondMurvAudioProcessor;

// One --set ID=VALUE as render applies it (a parameter's plain value, effectOrder or a slot
// type). A refused value throws VondCli::Failure with the reason; a value outside its
// parameter's range is clamped, and the returned notice says so (else it is empty).
juce::String applyCommandLineSet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value);
