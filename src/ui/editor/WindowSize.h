#pragma once

// The three scaling modes of the editor window, their limits, how a size is fitted to a mode,
// and the file "editor-size.txt" that remembers the window size between runs. Pure functions
// apart from the file ones; message thread.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace VondWindowSize
{
enum class ScalingMode : int { compact = 0, relaxed = 1, classic = 2 };

struct ModeLimits
{
    int designWidth = 0, designHeight = 0;   // zero in the classic mode (layout at window size)
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;

    bool zooms() const noexcept { return designWidth > 0; }
    double aspect() const noexcept { return zooms() ? (double) designWidth / designHeight : 0.0; }
};

// The mode of the theme setting, clamped to 0..2.
ScalingMode modeFromSetting (int scalingMode) noexcept;
ModeLimits limitsFor (ScalingMode mode) noexcept;

bool meetsMinimum (ScalingMode mode, juce::Point<int> size) noexcept;

// Classic: both clamped. Zoom modes: the width clamped, the height derived from it.
juce::Point<int> fitToMode (ScalingMode mode, juce::Point<int> size) noexcept;

// The size every processor keeps, whatever the mode: 1220..2200 x 760..1500.
juce::Point<int> clampForProcessor (juce::Point<int> size) noexcept;

// The first two tokens of the text (split at 'x', ',', blank, tab, CR, LF), each read like atoi;
// nothing with fewer than two tokens.
std::optional<juce::Point<int>> parseSizeText (const juce::String& text);
// "1560 x 940".
juce::String formatSizeText (juce::Point<int> size);

// The size a new editor opens at: the processor's when it meets the mode's minimum, else the
// file's (clamped to the mode), else 1560 x 940; then fitted to the mode.
juce::Point<int> startupSize (ScalingMode mode, juce::Point<int> processorSize,
                              const std::optional<juce::Point<int>>& fileSize) noexcept;

// "editor-size.txt" in the "VondMurv" folder of the user's application data; creates the folder.
juce::File editorSizeFile();
// The file's size, when it is a small regular file with two tokens.
std::optional<juce::Point<int>> readSizeFile (const juce::File& file);
// Replaces the file as a whole; a failure is ignored.
void writeSizeFile (const juce::File& file, juce::Point<int> size);
} // namespace VondWindowSize
