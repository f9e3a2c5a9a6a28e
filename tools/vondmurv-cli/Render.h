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
// type), its number read whole. The reason as text when it is refused, else empty; a value
// outside its parameter's range is clamped, and notice says so (else it is left empty).
juce::String applyCommandLineSet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value,
                                  juce::String& notice);

// Every --set of a command in order, each clamp notice printed as one stderr line
// "vondmurv-cli COMMAND: ..."; the first refusal as text, else empty.
juce::String applyCommandLineSets (VondMurvAudioProcessor& processor, const std::vector<std::pair<juce::String, juce::String>>& sets,
                                   const char* command);

// --state FILE as render and state --in read it: a regular file of at most 16 MiB holding a
// state document, loaded with its migrations. The reason as text when it is refused, else empty.
juce::String loadCommandLineState (VondMurvAudioProcessor& processor, const juce::File& file);
