// vondmurv-cli bank: builds the factory bank from a folder of state documents.

#include "Bank.h"

#include "CliFiles.h"

#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"

#include <cstdio>

namespace
{
using VondCli::fail;

// Written into each document, so that loading it runs the later migrations over the stored values.
constexpr int bankVersion = 20;
constexpr float tuneDepthFactor = 0.908f;   // what the version-23 migration multiplies by
const auto afterimage = static_cast<VondEffects::Type> (8);

float plainOf (const juce::RangedAudioParameter* parameter) { return parameter->convertFrom0to1 (parameter->getValue()); }

// The version-20 document that loads as the processor's current sound.
std::unique_ptr<juce::XmlElement> bankDocumentFor (VondMurvAudioProcessor& source)
{
    // Works in three passes: the root attributes, then the table of values that must be stored
    // differently from how they sound, then one PARAM for each parameter off its default. The
    // middle pass must come before the last, which looks each id up in that table.
    auto root = std::make_unique<juce::XmlElement> ("VondMurvState");
    root->setAttribute ("effectOrder", VondMurvAudioProcessor::orderToString (source.chainOrder()));
    root->setAttribute ("limiterRandomLocked", source.limiterLocked.load() ? "1" : "0");
    root->setAttribute ("vondStateVersion", bankVersion);
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        root->setAttribute (VondEffects::slotTypeIdRef (slot), static_cast<int> (source.chainSlotType (slot)));

    // Values that the version 22 and 23 migrations will rewrite are stored as their preimages.
    std::unordered_map<juce::String, double> stored;
    juce::StringArray extraIds;
    std::vector<double> extraValues;

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        const auto& id = VondEffects::slotParameterIdRef (slot, afterimage, "division");
        const auto* division = source.apvts.getParameter (id);
        // A parameter at its default gets no PARAM element, so it needs no preimage either.
        if (division == nullptr || division->getValue() == division->getDefaultValue())
            continue;
        const int d = juce::roundToInt (plainOf (division));
        if (d == 9 || d == 10)
            fail (id + " is " + division->getCurrentValueAsText()
                    + ", which a version-20 document cannot hold (the migration turns it into another division)");
        // Inverts the division change: 11 is stored as 9 and 14 as 10. A division of 16 keeps its
        // own number, written by the parameter loop below, and gets an extra longDivision of 1
        // beside it.
        if (d == 11)
            stored[id] = 9.0;
        else if (d == 14)
            stored[id] = 10.0;
        else if (d == 16)
        {
            extraIds.add (VondEffects::slotParameterIdRef (slot, afterimage, "longDivision"));
            extraValues.push_back (1.0);
        }
    }

    for (int row = 0; row < VondParameters::numMatrixRows; ++row)
    {
        const auto* destination = source.apvts.getParameter (VondParameters::modDestination[row].get());
        const auto* amount = source.apvts.getParameter (VondParameters::modAmount[row].get());
        if (destination == nullptr || amount == nullptr || amount->getValue() == amount->getDefaultValue())
            continue;
        int slot = -1, key = -1;
        const int d = juce::roundToInt (plainOf (destination));
        // Only matrix rows aimed at a slot's key 5, through a destination number up to 703, have
        // their depth rescaled by the migration. Rows with other targets keep their amount as it
        // is.
        if (! VondEffects::decodeSlotDestination (d, slot, key) || d > 703 || key != 5)
            continue;
        const int type = static_cast<int> (source.chainSlotType (slot));
        // The slot's effect type decides whether the depth is rescaled. Dividing here cancels the
        // later multiplication: an amount of 0.454 is stored as 0.5, and 0.5 * 0.908 gives 0.454
        // again.
        if (type == 1 || type == 5)
            stored[amount->getParameterID()] = (double) (plainOf (amount) / tuneDepthFactor);
    }

    for (auto* parameter : source.parameterList)
    {
        const auto& id = parameter->getParameterID();
        // The comparison is exact, on the normalised value, so even the smallest step away from
        // the default is written out.
        if (parameter->getValue() == parameter->getDefaultValue())
            continue;
        const auto found = stored.find (id);
        auto* child = root->createNewChildElement ("PARAM");
        child->setAttribute ("id", id);
        child->setAttribute ("value", found != stored.end() ? found->second : (double) plainOf (parameter));
    }
    // These ids have no entry in the stored table; they are appended after the ordinary
    // parameters.
    for (int i = 0; i < extraIds.size(); ++i)
    {
        auto* child = root->createNewChildElement ("PARAM");
        child->setAttribute ("id", extraIds[i]);
        child->setAttribute ("value", extraValues[(size_t) i]);
    }
    return root;
}

juce::MemoryBlock wrap (const juce::String& text)
{
    // Wraps the text in the binary layout of JUCE's copyXmlToBinary: a four-byte marker, the
    // text's byte count, the UTF-8 text and a closing zero. A text of 100 bytes gives a block of
    // 109.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // writeInt is little-endian, so the lowest byte, the V, comes first in the block.
    out.writeInt (0x21324356);   // "VC2!"
    // The count leaves out the closing zero.
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    // The stream may hold spare room in the block while it is open. Flushing trims the block to
    // the bytes written, which matters because it is returned while the stream still exists.
    out.flush();
    return blob;
}

// The document, checked by loading it: any difference from the source sound is a refusal.
juce::MemoryBlock convert (const juce::File& file)
{
    juce::MemoryBlock original;
    if (! VondPresets::readUserPreset (file, original))
        fail ("cannot read " + file.getFullPathName());

    // Two processors take part: this one holds the sound as the file gives it, and the second
    // loads the converted document through the same entry point. Comparing them tests the
    // preimages against the real migrations instead of relying on the table in bankDocumentFor.
    VondMurvAudioProcessor source;
    if (! source.loadStateBlob (original.getData(), (int) original.getSize()))
        fail (file.getFileName() + " is not a VondMurv state");

    const auto document = bankDocumentFor (source);
    auto blob = wrap (document->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));

    VondMurvAudioProcessor check;
    if (! check.loadStateBlob (blob.getData(), (int) blob.getSize()))
        fail (file.getFileName() + ": the converted document does not load");
    if (check.chainOrder() != source.chainOrder() || check.limiterLocked.load() != source.limiterLocked.load())
        fail (file.getFileName() + ": the converted document loads another order or limiter lock");
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (check.chainSlotType (slot) != source.chainSlotType (slot))
            fail (file.getFileName() + ": the converted document loads another type in slot " + juce::String (slot + 1));
    for (size_t i = 0; i < source.parameterList.size(); ++i)
    {
        auto* wanted = source.parameterList[i];
        auto* loaded = check.parameterList[i];
        // Exact comparison of normalised values, with no tolerance: a preimage that comes back one
        // rounding step off is a refusal. Both lists come from the same class, so equal indices
        // mean the same parameter.
        if (loaded->getValue() != wanted->getValue())
            fail (file.getFileName() + ": " + wanted->getParameterID() + " would load as " + juce::String (plainOf (loaded))
                    + " instead of " + juce::String (plainOf (wanted)));
    }
    return blob;
}

int build (const juce::File& folder, const juce::File& out)
{
    // Checked before any conversion, so a bad output path is reported at once and not after the
    // whole folder has been processed.
    VondCli::checkOutputPath (out);
    if (! folder.isDirectory())
        fail ("no such folder " + folder.getFullPathName());

    const auto files = VondPresets::listUserPresets (folder);
    if (files.size() > VondPresets::maxBankEntries)
        fail ("a bank holds at most 2048 presets, the folder has " + juce::String ((int) files.size()));

    juce::MemoryBlock bank;
    {
        // The stream lives in its own scope because its destructor brings the block to its final
        // size, which must happen before the bank is written out.
        juce::MemoryOutputStream stream (bank, false);
        stream.write ("VMPBANK1", 8);
        // The header is 12 bytes: the eight-letter marker and the number of presets.
        stream.writeInt ((int) files.size());
        for (const auto& file : files)
        {
            const auto name = file.getFileNameWithoutExtension();
            // The name's length is stored in 16 bits, so 65535 bytes is the most an entry can
            // describe.
            if (name.getNumBytesAsUTF8() > 0xffff)
                fail (file.getFileName() + ": the name is too long");
            // Converted before any of the entry is written, since its size goes in front of the
            // name. A refusal here throws out of build, and as the bank exists only in memory
            // until the end, no partial file is left.
            const auto document = convert (file);
            // An entry is the name length (2 bytes), the document size (4), the name, then the
            // document. A 5-byte name with a 300-byte document takes 311 bytes. The cast to short
            // keeps the same 16 bits for lengths above 32767.
            stream.writeShort ((short) name.getNumBytesAsUTF8());
            stream.writeInt ((int) document.getSize());
            stream.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
            stream.write (document.getData(), document.getSize());
        }
    }

    VondCli::writeOutputFile (out, bank);
    return 0;
}
} // namespace

int bankCommand (const std::vector<juce::String>& args)
{
    try
    {
        juce::File in, out;
        for (size_t i = 0; i < args.size(); ++i)
        {
            // Both options take a value, so this test can come before the name is looked at. A
            // lone unknown word at the end is therefore reported as missing its value.
            if (i + 1 >= args.size())
                fail ("missing value after " + args[i]);
            if (args[i] == "--in")
                in = VondCli::argumentFile (args[++i]);
            else if (args[i] == "--out")
                out = VondCli::argumentFile (args[++i]);
            else
                fail ("unknown option '" + args[i] + "'");
        }
        // A default-constructed File stands for an option that was not given. If an option is
        // repeated, the last one counts.
        if (in == juce::File() || out == juce::File())
            fail ("bank needs --in FOLDER and --out FILE");
        return build (in, out);
    }
    catch (const VondCli::Failure& failure)
    {
        std::fprintf (stderr, "vondmurv-cli bank: %s\n", failure.message.toRawUTF8());
        return 2;
    }
}
