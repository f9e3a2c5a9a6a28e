#pragma once

// The one way the system hands something to the desktop: a web address or a file or folder path
// opened with the user's default application through xdg-open, found on PATH and given the
// target as its single argument. No shell ever sees the text. Message thread.

#include <juce_core/juce_core.h>

namespace VondSystem
{
// Starts xdg-open detached from the process (it is never waited for and leaves no zombie).
// False as well when no xdg-open could be started (none on PATH).
// False, starting nothing, for an empty target, one that starts with "-" (it would read as an
// option) or one holding a control character, and when the process could not be started.
bool openExternally (const juce::String& target);
} // namespace VondSystem
