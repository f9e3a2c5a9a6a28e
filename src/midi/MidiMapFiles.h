#pragma once

// Where the MIDI settings and MIDI maps live, and their file forms. Message thread only.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace VondMidiCc
{
// "MIDI Maps" in "Ostrevane Audio" / "VondMurv" under the user's documents; not created here.
juce::File midiMapFolder();

// "midi-settings.xml" in "VondMurv" under the user's application-data folder; the folder is
// created on every call.
juce::File midiSettingsFile();

// "global-midi-map.vmmidimap" beside the MIDI settings file.
juce::File globalMidiMapFile();

struct MidiSettings
{
    bool saveWithPresets = false;
    bool globalMidiMap = false;
};

// A missing or unreadable file, or one whose root is not "VondMurvMidiSettings" (in any letter
// case), gives both settings off.
MidiSettings readMidiSettings (const juce::File& file);
bool writeMidiSettings (const juce::File& file, const MidiSettings& settings);

// A map file as a value tree; invalid when the file cannot be read. The type is not checked.
juce::ValueTree readMidiMapFile (const juce::File& file);
bool writeMidiMapFile (const juce::File& file, const juce::ValueTree& map);
} // namespace VondMidiCc
