#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli randomise --out FILE [--state FILE] [--seed N] [--what NAME]... [--set ID=VALUE]...
//                        [--profile FILE]
// Loads the state (or the default sound), applies the --set changes as render does, replaces the
// profile with a ".vmsettings" file when given, seeds the processor's generator and runs the
// named commands in order (default "all"), each as its own undo step. Prints one line per
// command: the undo step's description ("(no change)" when it left none), a tab and the number
// of draws it took. Without --seed the seed is random and printed on stderr. Writes the state
// with writeState. Returns 0, or 2 with one line on stderr and nothing written.
int randomiseCommand (const std::vector<juce::String>& args);

class VondMurvAudioProcessor;

// The names --what takes, in the order of the usage text, and running one of them (false for an
// unknown name).
const juce::StringArray& randomiseCommandNames();
bool runNamedRandomiser (VondMurvAudioProcessor& processor, const juce::String& name);

// The number of draws that took a juce::Random from the seed `before` to the seed `after`: every
// nextFloat, nextInt (n) and nextBool is one step of the generator. -1 when more than `limit`.
int countRandomDraws (juce::int64 before, juce::int64 after, int limit = 10000000);
