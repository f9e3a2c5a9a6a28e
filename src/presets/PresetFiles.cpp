#include "presets/PresetFiles.h"

#include "processor/PluginProcessor.h"
#include "xml/SafeXml.h"

#include <algorithm>

namespace VondPresets
{
std::vector<FactoryPreset> parseFactoryBank (const void* bank, size_t size)
{
    const auto* bytes = static_cast<const char*> (bank);
    if (bytes == nullptr || size < 12 || std::memcmp (bytes, "VMPBANK1", 8) != 0)
        return {};
    const auto count = juce::ByteOrder::littleEndianInt (bytes + 8);
    if (count > maxBankEntries)
        return {};

    std::vector<FactoryPreset> presets;
    presets.reserve (count);
    size_t position = 12;
    for (juce::uint32 i = 0; i < count; ++i)
    {
        if (size - position < 6)
            return {};
        const size_t nameLength = juce::ByteOrder::littleEndianShort (bytes + position);
        const size_t dataLength = juce::ByteOrder::littleEndianInt (bytes + position + 2);
        position += 6;
        if (size - position < nameLength || size - position - nameLength < dataLength)
            return {};

        FactoryPreset preset;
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
    std::vector<juce::File> files;
    if (folder == juce::File() || ! folder.isDirectory())
        return files;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*" + fileExtension, juce::File::findFiles))
        files.push_back (entry.getFile());

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false) < 0;
    });
    return files;
}

bool readUserPreset (const juce::File& file, juce::MemoryBlock& destination)
{
    destination.reset();
    auto data = VondXml::readBytes (file, (std::size_t) maxPresetFileBytes);
    if (! data || data->getSize() == 0)
        return false;
    destination = std::move (*data);
    return true;
}

bool loadUserPreset (VondMurvAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    return readUserPreset (file, blob) && processor.loadPresetFromData (blob.getData(), (int) blob.getSize());
}

juce::String cleanPresetName (const juce::String& typed)
{
    auto name = typed.trim();

    // The forbidden characters, control characters and a leading "~" or "." become "_", so the
    // name can only ever be one plain file inside the preset folder ("." and ".." included).
    juce::String cleaned;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool leading = cleaned.isEmpty() && (c == '~' || c == '.');
        const bool control = c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0);
        cleaned += (leading || control || juce::String ("\\/:*?\"<>|").containsChar (c)) ? juce::juce_wchar ('_') : c;
    }

    while (cleaned.contains ("__"))
        cleaned = cleaned.replace ("__", "_");
    if (cleaned.isEmpty())
        cleaned = defaultName;
    cleaned = cleaned.substring (0, maxNameLength);

    // A file name holds at most 255 bytes: the name is cut at a character boundary so that it
    // fits together with the extension.
    const auto maxNameBytes = (size_t) (255 - fileExtension.getNumBytesAsUTF8());
    while (cleaned.getNumBytesAsUTF8() > maxNameBytes)
        cleaned = cleaned.dropLastCharacters (1);
    return cleaned;
}

juce::File presetFileFor (const juce::File& folder, const juce::String& typedName)
{
    return folder.getChildFile (cleanPresetName (typedName)).withFileExtension (fileExtension);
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

    if (result.file.getParentDirectory() != folder)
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
        while (auto* mappings = xml->getChildByName ("MidiCcMappings"))
            xml->removeChildElement (mappings, true);
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    }

    if (! folder.createDirectory() || result.file.isDirectory() || ! VondXml::replaceFile (result.file, blob.getData(), blob.getSize()))
        return failed();

    result.outcome = SaveResult::saved;
    return result;
}
} // namespace VondPresets
