/*
 * Turns command-line text into files and numbers, and moves whole files in and out, with one way
 * of failing: fail throws a Failure that the calling command catches and prints. Output goes
 * through writeOutputFile, which tests the target before writing, again just before the rename,
 * and once more after a failure to choose the message. Input is bounded by maxStateFileBytes, and
 * numbers must parse and lie within the caller's range. No state is kept between calls.
 */
#include "CliFiles.h"

#include "xml/Fields.h"
#include "xml/SafeXml.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace VondCli
{
namespace
{
std::filesystem::path pathOf (const juce::File& file) { return std::filesystem::path (file.getFullPathName().toStdString()); }

// Whether the path is absent or a regular file (a link counts as what it points to).
bool isAbsentOrRegular (const juce::File& target)
{
    // The error-code overload reports trouble through the returned type instead of throwing. A
    // path that cannot be examined is neither not_found nor regular, so it is refused. A link to
    // nothing counts as absent.
    std::error_code error;
    const auto status = std::filesystem::status (pathOf (target), error);
    return status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::regular;
}

juce::String rangeText (double lowest, double highest)
{
    // Whole numbers lose their decimals, so a limit of 20.0 reads "20" in the message while 0.5
    // stays "0.5".
    const auto text = [] (double value) { return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value); };
    return text (lowest) + " to " + text (highest);
}
} // namespace

void fail (const juce::String& message) { throw Failure { message }; }

juce::File argumentFile (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

void checkOutputPath (const juce::File& target)
{
    if (! isAbsentOrRegular (target))
        fail (target.getFullPathName() + " exists and is not a regular file; it is left alone");
}

void writeOutputFile (const juce::File& target, const std::function<bool (std::unique_ptr<juce::FileOutputStream>&)>& write)
{
    checkOutputPath (target);
    // Checked again just before the rename, which replaces only a regular file, in one step.
    const auto written = VondXml::replaceFile (target, [&] (std::unique_ptr<juce::FileOutputStream>& stream)
    {
        // The order matters: the target is tested only after the content has been written, which
        // keeps the gap before the rename short. A false from either side abandons the
        // replacement.
        return write (stream) && isAbsentOrRegular (target);
    });
    if (! written)
    {
        // If the target turned into something other than a regular file meanwhile, this throws the
        // more exact message; otherwise the general one below applies.
        checkOutputPath (target);
        fail ("cannot write " + target.getFullPathName());
    }
}

void writeOutputFile (const juce::File& target, const juce::MemoryBlock& data)
{
    writeOutputFile (target, [&data] (std::unique_ptr<juce::FileOutputStream>& stream) { return stream->write (data.getData(), data.getSize()); });
}

void checkInputFile (const juce::File& file, const juce::String& what)
{
    std::error_code error;
    if (! std::filesystem::is_regular_file (pathOf (file), error))
        fail ("cannot read " + what + " " + file.getFullPathName());
}

juce::MemoryBlock readInputFile (const juce::File& file, const juce::String& what)
{
    auto data = VondXml::readBytes (file, maxStateFileBytes);
    if (! data)
        fail ("cannot read " + what + " " + file.getFullPathName());
    // Moves the block out of the optional; returning *data directly would copy up to 16 MB.
    return std::move (*data);
}

std::pair<juce::String, juce::String> splitAssignment (const juce::String& assignment)
{
    if (! assignment.containsChar ('='))
        fail ("--set needs ID=VALUE, got '" + assignment + "'");
    // Later equals signs stay in the value: "a=b=c" gives "a" and "b=c". An empty id or value is
    // passed on for the caller to judge.
    return { assignment.upToFirstOccurrenceOf ("=", false, false).trim(), assignment.fromFirstOccurrenceOf ("=", false, false).trim() };
}

double numberArgument (const juce::String& option, const juce::String& text, double lowest, double highest)
{
    const auto value = VondXml::parseNumber (text);
    if (! value || *value < lowest || *value > highest)
        fail (option + " must be a number from " + rangeText (lowest, highest) + ", got '" + text + "'");
    return *value;
}

int integerArgument (const juce::String& option, const juce::String& text, int lowest, int highest)
{
    const auto value = VondXml::parseInteger (text);
    if (! value || *value < lowest || *value > highest)
        fail (option + " must be a whole number from " + rangeText (lowest, highest) + ", got '" + text + "'");
    // The cast loses nothing, because the value has just been shown to lie between two ints.
    return (int) *value;
}
} // namespace VondCli
