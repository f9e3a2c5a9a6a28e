#pragma once

// The look of the one-line name field of the save dialogs (presets, colour profiles, probability
// profiles, MIDI maps): its hint while empty, its themed colours, and the name centred in the
// field's height. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUi
{
void styleNameEditor (juce::TextEditor& editor, const juce::String& emptyText);
}
