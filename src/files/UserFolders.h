#pragma once

// The user's own VondMurv folder under the documents folder, which holds the preset, colour
// profile and MIDI map folders. Not created here; any thread.

#include <juce_core/juce_core.h>

namespace VondFolders
{
// "Ostrevane Audio" / "VondMurv" in the user's documents folder.
inline juce::File userDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Ostrevane Audio")
        .getChildFile ("VondMurv");
}
} // namespace VondFolders
