/*
 * Turns preset bytes into entries and the processor's state into preset files. Bank parsing is all
 * or nothing: each length is checked against the bytes left before it is used, and the first
 * misfit discards the entries already read. Saving settles the target path and the overwrite
 * question before it asks the processor for its state, so a refused save touches neither the
 * folder nor the file.
 */
#include "presets/PresetFiles.h"

#include "files/NamedFiles.h"
#include "processor/PluginProcessor.h"

namespace VondPresets
{
namespace
{
const VondFiles::NameRules& nameRules()
{
    static const VondFiles::NameRules rules { defaultName, fileExtension, true, maxNameLength };
    return rules;
}
} // namespace

std::vector<FactoryPreset> parseFactoryBank (const void* bank, size_t size)
{
    const auto* bytes = static_cast<const char*> (bank);
    // The header is 12 bytes: 8 of signature and a little-endian 32-bit entry count.
    if (bytes == nullptr || size < 12 || std::memcmp (bytes, "VMPBANK1", 8) != 0)
        return {};
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 8);
    // Checked before reserve, so a damaged count cannot ask for a huge allocation.
    if (count > maxBankEntries)
        return {};

    std::vector<FactoryPreset> presets;
    presets.reserve (count);
    size_t position = 12;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        // position never passes size, so this unsigned subtraction cannot wrap. An entry header
        // takes 6 bytes, 2 for the name length and 4 for the data length.
        if (size - position < 6)
            return {};
        const size_t nameLength = juce::ByteOrder::littleEndianShort (bytes + position);
        const size_t dataLength = juce::ByteOrder::littleEndianInt (bytes + position + 2);
        position += 6;
        // Subtracts instead of adding the lengths, which could overflow. The second test relies on
        // the first: with 22 bytes left and a name of 10, at most 12 remain for the data.
        if (size - position < nameLength || size - position - nameLength < dataLength)
            return {};

        FactoryPreset preset;
        // A name that starts with a zero byte counts as empty, but its bytes are still skipped
        // below.
        if (nameLength > 0 && bytes[position] != 0)
        {
            // A name that is not valid UTF-8 is damage, like a length that does not fit.
            if (! juce::CharPointer_UTF8::isValidString (bytes + position, (int) nameLength))
                return {};
            preset.name = juce::String::fromUTF8 (bytes + position, (int) nameLength);
        }
        position += nameLength;
        if (dataLength > 0)
            preset.data.append (bytes + position, dataLength);
        position += dataLength;
        presets.push_back (std::move (preset));
    }
    return presets;
}

std::vector<juce::File> listUserPresets (const juce::File& folder)
{
    return VondFiles::listNamedFiles (folder, fileExtension);
}

bool readUserPreset (const juce::File& file, juce::MemoryBlock& destination)
{
    // Cleared first, so a refusal before the read leaves no bytes of an earlier preset behind.
    destination.reset();
    if (! file.existsAsFile() || file.getSize() < 1 || file.getSize() > maxPresetFileBytes)
        return false;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return false;
    // Read at most one byte past the cap, so a file that grew after the size check is refused.
    stream.readIntoMemoryBlock (destination, maxPresetFileBytes + 1);
    return destination.getSize() > 0 && (juce::int64) destination.getSize() <= maxPresetFileBytes;
}

bool loadUserPreset (VondMurvAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    return readUserPreset (file, blob) && processor.loadPresetFromData (blob.getData(), (int) blob.getSize());
}

juce::String cleanPresetName (const juce::String& typed)
{
    return VondFiles::cleanName (typed, nameRules());
}

juce::File presetFileFor (const juce::File& folder, const juce::String& typedName)
{
    return VondFiles::fileForName (folder, typedName, nameRules());
}

SaveResult saveUserPreset (VondMurvAudioProcessor& processor, const juce::File& folder, const juce::String& typedName,
                           bool overwriteConfirmed)
{
    SaveResult result;
    result.file = presetFileFor (folder, typedName);
    const auto failed = [&result]
    {
        result.outcome = SaveResult::failed;
        result.message = "Could not save preset to " + result.file.getFullPathName();
        return result;
    };

    if (! VondFiles::isDirectlyInside (result.file, folder))
        return failed();
    if (result.file.exists() && ! overwriteConfirmed)
    {
        result.outcome = SaveResult::needsConfirmation;
        return result;
    }

    juce::MemoryBlock blob;
    processor.writeState (blob);
    if (! processor.midiCc.saveMidiWithPresets)
    {
        auto xml = VondMurvAudioProcessor::openStateBlob (blob.getData(), (int) blob.getSize());
        if (xml == nullptr)
            return failed();
        // Loops because getChildByName returns just the first match, and every such element has to
        // go.
        while (auto* mappings = xml->getChildByName ("MidiCcMappings"))
            xml->removeChildElement (mappings, true);
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    }

    // The order matters: the folder must exist before the write. replaceWithData goes through a
    // temporary file, so a failed write does not leave a half-written preset in place of the old
    // one.
    if (! folder.createDirectory() || result.file.isDirectory() || ! result.file.replaceWithData (blob.getData(), blob.getSize()))
        return failed();

    result.outcome = SaveResult::saved;
    return result;
}
} // namespace VondPresets
