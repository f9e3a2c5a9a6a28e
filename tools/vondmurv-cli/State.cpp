// vondmurv-cli state: writes a state document, or loads one (migrations included) and prints the
// parameters that differ from their defaults, the effect order and the ten slot types.

#include "State.h"

#include "Render.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"

#include <charconv>
#include <cstdio>

namespace
{
// Returns the exit code so that callers can report and leave in one statement.
int fail (const juce::String& message)
{
    std::fprintf (stderr, "vondmurv-cli state: %s\n", message.toRawUTF8());
    return 2;
}

juce::String number (float value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

int writeStateFile (const juce::File& out, const std::vector<std::pair<juce::String, juce::String>>& sets)
{
    VondMurvAudioProcessor processor;
    // Applied in the order given to a fresh processor. The first refusal returns before the output
    // file is touched.
    for (const auto& [id, value] : sets)
        if (const auto error = applyCommandLineSet (processor, id, value); error.isNotEmpty())
            return fail (error);

    juce::MemoryBlock blob;
    processor.writeState (blob);
    if (! out.replaceWithData (blob.getData(), blob.getSize()))
        return fail ("cannot write " + out.getFullPathName());
    return 0;
}

int printStateFile (const juce::File& in)
{
    VondMurvAudioProcessor processor;
    if (const auto error = loadCommandLineState (processor, in); error.isNotEmpty())
        return fail (error);

    for (auto* parameter : processor.parameterList)
    {
        const auto value = parameter->getValue(), fallback = parameter->getDefaultValue();
        // Compared on the 0 to 1 scale, where the tolerance hides rounding: 0.5 and the next float
        // differ by about 6e-8 and count as equal. The value is printed in the parameter's plain
        // units.
        if (std::abs (value - fallback) > 1.0e-7f)
            std::printf ("%s=%s\n", parameter->getParameterID().toRawUTF8(),
                         number (parameter->convertFrom0to1 (value)).toRawUTF8());
    }

    // Order and slot types are printed even when they are at their defaults.
    std::printf ("effectOrder=%s\n", VondMurvAudioProcessor::orderToString (processor.chainOrder()).toRawUTF8());
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        std::printf ("%s=%d\n", VondEffects::slotTypeIdRef (slot).toRawUTF8(), static_cast<int> (processor.chainSlotType (slot)));
    return 0;
}
} // namespace

bool readStateFile (const juce::File& file, juce::MemoryBlock& destination)
{
    constexpr juce::int64 maxStateBytes = 16 * 1024 * 1024;
    // The size is tested before loading, so an oversized file is never read into memory. Exactly
    // 16 MiB is still accepted.
    return file.existsAsFile() && file.getSize() <= maxStateBytes && file.loadFileAsData (destination);
}

int stateCommand (const std::vector<juce::String>& args)
{
    juce::File in, out;
    std::vector<std::pair<juce::String, juce::String>> sets;
    // getChildFile() resolves a relative path against this folder and takes an absolute one as it
    // is.
    const auto cwd = juce::File::getCurrentWorkingDirectory();

    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        if (i + 1 >= args.size())
            return fail ("missing value after " + flag);
        const auto& value = args[++i];

        if (flag == "--in")
            in = cwd.getChildFile (value);
        else if (flag == "--out")
            out = cwd.getChildFile (value);
        else if (flag == "--set")
        {
            if (! value.containsChar ('='))
                return fail ("--set needs ID=VALUE, got '" + value + "'");
            // Split at the first equals sign, with spaces trimmed from both parts: "a = b=c" gives
            // "a" and "b=c".
            sets.emplace_back (value.upToFirstOccurrenceOf ("=", false, false).trim(),
                               value.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else
            return fail ("unknown option '" + flag + "'");
    }

    // The two tests are equal when both files are missing or both are given, so one comparison
    // refuses both cases.
    if ((in == juce::File()) == (out == juce::File()))
        return fail ("state needs exactly one of --in FILE and --out FILE");
    if (in != juce::File())
    {
        if (! sets.empty())
            return fail ("--set goes with --out");
        return printStateFile (in);
    }
    // Without any --set this writes the state of a newly made processor.
    return writeStateFile (out, sets);
}
