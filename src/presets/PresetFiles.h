#pragma once

// The factory bank format ("VMPBANK1") and the user's ".vmpreset" files: parsing, listing,
// reading, naming and writing, as the preset layer calls them. Message thread.

#include <juce_core/juce_core.h>

#include <vector>

class VondMurvAudioProcessor;

namespace VondPresets
{
constexpr juce::uint32 maxBankEntries = 2048;
constexpr juce::int64 maxPresetFileBytes = 16 * 1024 * 1024;
constexpr int maxNameLength = 96;
inline const juce::String fileExtension { ".vmpreset" };
inline const juce::String defaultName { "VondMurv Preset" };

struct FactoryPreset
{
    juce::String name;
    juce::MemoryBlock data;   // a state document; empty for an empty entry
};

// Every entry of a bank, in bank order; nothing at all for a damaged bank.
std::vector<FactoryPreset> parseFactoryBank (const void* bank, size_t size);

// The ".vmpreset" files directly inside the folder, in natural order of their names, ignoring case.
std::vector<juce::File> listUserPresets (const juce::File& folder);

// The whole file, when it is a regular file of 1 byte to 16 MiB.
bool readUserPreset (const juce::File& file, juce::MemoryBlock& destination);

// Reads the file and loads it as a preset; false, changing nothing, when that fails.
bool loadUserPreset (VondMurvAudioProcessor& processor, const juce::File& file);

// The typed name made safe for one plain file name (at most 96 characters, and few enough
// UTF-8 bytes that name and extension fit a 255-byte file name; never empty).
juce::String cleanPresetName (const juce::String& typed);

// The file a typed name saves to: always directly inside the folder.
juce::File presetFileFor (const juce::File& folder, const juce::String& typedName);

struct SaveResult
{
    enum Outcome { saved, needsConfirmation, failed };
    Outcome outcome = failed;
    juce::File file;
    juce::String message;   // the status line for a failure
};

// Writes the current sound as a preset; MIDI assignments only while SAVE WITH PRESETS is on.
// An existing file is replaced only when overwriteConfirmed is set; otherwise nothing is
// written and the result asks for the confirmation.
SaveResult saveUserPreset (VondMurvAudioProcessor& processor, const juce::File& folder, const juce::String& typedName,
                           bool overwriteConfirmed);
} // namespace VondPresets
