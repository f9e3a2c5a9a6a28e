#pragma once

// The files a user names: presets, colour profiles, probability profiles and MIDI maps. A typed
// name becomes one plain file directly inside its folder, whatever it holds ("..", "~root",
// "a/../b"), and a folder lists its files of one kind in the order a person expects. Any thread.

#include <juce_core/juce_core.h>

#include <vector>

namespace VondFiles
{
struct NameRules
{
    juce::String defaultName;            // used when nothing is left of the typed name
    juce::String extension;              // with its dot: ".vmpreset"
    bool collapseUnderscores = true;     // "a__b" becomes "a_b"
    int maxLength = 96;
};

// The typed name made safe for one plain file name: trimmed; the characters \ / : * ? " < > |,
// control characters and a leading "~" or "." become "_"; never empty, at most maxLength long.
juce::String cleanName (const juce::String& typed, const NameRules& rules);

// The file a typed name is saved to: the clean name directly inside the folder, with whatever
// follows its last dot replaced by the extension ("Dawn.2" gives "Dawn" + extension).
juce::File fileForName (const juce::File& folder, const juce::String& typed, const NameRules& rules);

// Whether the file lies directly inside the folder; checked again before anything is written.
bool isDirectlyInside (const juce::File& file, const juce::File& folder);

// The regular files directly inside the folder whose names end in the extension, sorted by their
// names without extension in natural order (digit runs by value), ignoring case. Pipes, sockets
// and devices are left out.
std::vector<juce::File> listNamedFiles (const juce::File& folder, const juce::String& extension);
} // namespace VondFiles
