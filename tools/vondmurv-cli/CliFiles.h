#pragma once

// What every vondmurv-cli command shares for the files and numbers of its command line: files
// are read only when they are regular files of bounded size, every file is written through a
// temporary file in the same folder that is renamed into place (so nothing but a regular file
// is ever replaced), and numbers are read strictly.

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace VondCli
{
// The largest state or preset file a command reads.
constexpr std::size_t maxStateFileBytes = 16 * 1024 * 1024;

// The reason a file could not be read or written, as the command's one stderr line says it.
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message);

// A path given on the command line, relative to the working folder.
juce::File argumentFile (const juce::String& path);

// Refuses (throws Failure) an output path that exists and is not a regular file: a folder, a
// device, a pipe or a socket is never replaced.
void checkOutputPath (const juce::File& target);

// Writes a file as every command does: checkOutputPath, then VondXml::replaceFile (write() fills
// a temporary file next to the target, and may take the stream over). On any failure the
// target is unchanged and Failure is thrown.
void writeOutputFile (const juce::File& target, const std::function<bool (std::unique_ptr<juce::FileOutputStream>&)>& write);
void writeOutputFile (const juce::File& target, const juce::MemoryBlock& data);

// Failure ("cannot read WHAT PATH") unless the file is a regular file: a device or a pipe is
// never opened.
void checkInputFile (const juce::File& file, const juce::String& what);

// A regular file of at most maxStateFileBytes, or Failure ("cannot read WHAT PATH").
juce::MemoryBlock readInputFile (const juce::File& file, const juce::String& what);

// One --set ID=VALUE split at the first '=', both sides trimmed; Failure without an '='.
std::pair<juce::String, juce::String> splitAssignment (const juce::String& assignment);

// A whole-text number in lowest..highest, or Failure naming the option and the range.
double numberArgument (const juce::String& option, const juce::String& text, double lowest, double highest);
int integerArgument (const juce::String& option, const juce::String& text, int lowest, int highest);
} // namespace VondCli
