// vondmurv-cli state: writes a state document, or loads one (migrations included) and prints the
// parameters that differ from their defaults, the effect order and the ten slot types.

#include "State.h"

#include "CliFiles.h"
#include "Render.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "xml/SafeXml.h"

#include <charconv>
#include <cstdio>

namespace
{
using VondCli::fail;

juce::String number (float value)
{
    char text[64];
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, (size_t) (result.ptr - text));
}

int writeStateFile (const juce::File& out, const std::vector<std::pair<juce::String, juce::String>>& sets)
{
    VondCli::checkOutputPath (out);
    VondMurvAudioProcessor processor;
    if (const auto error = applyCommandLineSets (processor, sets, "state"); error.isNotEmpty())
        fail (error);

    juce::MemoryBlock blob;
    processor.writeState (blob);
    VondCli::writeOutputFile (out, blob);
    return 0;
}

int printStateFile (const juce::File& in)
{
    VondMurvAudioProcessor processor;
    if (const auto error = loadCommandLineState (processor, in); error.isNotEmpty())
        fail (error);

    for (auto* parameter : processor.parameterList)
    {
        const auto value = parameter->getValue(), fallback = parameter->getDefaultValue();
        if (std::abs (value - fallback) > 1.0e-7f)
            std::printf ("%s=%s\n", parameter->getParameterID().toRawUTF8(),
                         number (parameter->convertFrom0to1 (value)).toRawUTF8());
    }

    std::printf ("effectOrder=%s\n", VondMurvAudioProcessor::orderToString (processor.chainOrder()).toRawUTF8());
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        std::printf ("%s=%d\n", VondEffects::slotTypeIdRef (slot).toRawUTF8(), static_cast<int> (processor.chainSlotType (slot)));
    return 0;
}
} // namespace

bool readStateFile (const juce::File& file, juce::MemoryBlock& destination)
{
    auto data = VondXml::readBytes (file, VondCli::maxStateFileBytes);
    if (! data)
        return false;
    destination = std::move (*data);
    return true;
}

int stateCommand (const std::vector<juce::String>& args)
{
    try
    {
        juce::File in, out;
        std::vector<std::pair<juce::String, juce::String>> sets;

        for (size_t i = 0; i < args.size(); ++i)
        {
            const auto& flag = args[i];
            if (i + 1 >= args.size())
                fail ("missing value after " + flag);
            const auto& value = args[++i];

            if (flag == "--in")
                in = VondCli::argumentFile (value);
            else if (flag == "--out")
                out = VondCli::argumentFile (value);
            else if (flag == "--set")
                sets.push_back (VondCli::splitAssignment (value));
            else
                fail ("unknown option '" + flag + "'");
        }

        if ((in == juce::File()) == (out == juce::File()))
            fail ("state needs exactly one of --in FILE and --out FILE");
        if (in != juce::File())
        {
            if (! sets.empty())
                fail ("--set goes with --out");
            return printStateFile (in);
        }
        return writeStateFile (out, sets);
    }
    catch (const VondCli::Failure& failure)
    {
        std::fprintf (stderr, "vondmurv-cli state: %s\n", failure.message.toRawUTF8());
        return 2;
    }
}
