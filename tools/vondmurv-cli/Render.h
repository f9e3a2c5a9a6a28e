#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli render --in IN.wav --out OUT.wav [--state FILE] [--set ID=VALUE]... [--rate HZ]
//                     [--block N] [--midi FILE.mid] [--play] [--tempo BPM]
// Without --play or --tempo it renders as the standalone application plays: no transport, 120 BPM.
// Returns the process exit code: 0, or 2 with one line on stderr and nothing written.
int renderCommand (const std::vector<juce::String>& args);

class VondMurvAudioProcessor;

// One --set ID=VALUE as render applies it (a parameter's plain value, effectOrder or a slot
// type); the reason as text when it is refused, else empty.
juce::String applyCommandLineSet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value);

// --state FILE as render and state --in read it: a state document of at most 16 MiB, loaded with
// its migrations. The reason as text when it is refused, else empty.
juce::String loadCommandLineState (VondMurvAudioProcessor& processor, const juce::File& file);
