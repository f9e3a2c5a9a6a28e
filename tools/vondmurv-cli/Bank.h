#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// vondmurv-cli bank --in FOLDER --out FILE
// Packs the ".vmpreset" state documents of a folder, in natural name order, into a "VMPBANK1"
// bank. Each is stored in the bank's version-20 form: no XML declaration, no MIDI assignments,
// no colours, only the parameters off their defaults, written so that loading it through the
// version migrations gives back exactly the source sound. A document that cannot be stored
// that way is refused with the reason. Returns 0, or 2 with one line on stderr.
int bankCommand (const std::vector<juce::String>& args);
