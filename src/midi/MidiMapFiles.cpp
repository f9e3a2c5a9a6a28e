/*
 * Resolves the paths of the MIDI settings and map files and converts both to and from XML through
 * the VondXml helpers. Settings travel as attributes of a single root element, while a map is
 * written as the XML form of its value tree. Reading never reports an error by itself: settings
 * fall back to defaults and a map comes back invalid, whereas writing returns success or failure.
 */
#include "midi/MidiMapFiles.h"

#include "files/UserFolders.h"
#include "xml/SafeXml.h"

namespace VondMidiCc
{
namespace
{
const juce::Identifier settingsType { "VondMurvMidiSettings" };
constexpr const char* saveWithPresetsKey = "saveWithPresets";
constexpr const char* globalMidiMapKey = "globalMidiMap";
} // namespace

juce::File midiMapFolder()
{
    return VondFolders::userDocumentsFolder().getChildFile ("MIDI Maps");
}

juce::File midiSettingsFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VondMurv");
    folder.createDirectory();
    return folder.getChildFile ("midi-settings.xml");
}

juce::File globalMidiMapFile()
{
    return midiSettingsFile().getSiblingFile ("global-midi-map.vmmidimap");
}

MidiSettings readMidiSettings (const juce::File& file)
{
    MidiSettings settings;
    if (const auto xml = VondXml::readFile (file))
    {
        if (xml->getTagName().equalsIgnoreCase (settingsType.toString()))
        {
            // An attribute that is absent reads as off, so a file holding only one of the settings
            // still loads.
            settings.saveWithPresets = xml->getBoolAttribute (saveWithPresetsKey, false);
            settings.globalMidiMap = xml->getBoolAttribute (globalMidiMapKey, false);
        }
    }
    return settings;
}

bool writeMidiSettings (const juce::File& file, const MidiSettings& settings)
{
    juce::XmlElement xml (settingsType);
    xml.setAttribute (saveWithPresetsKey, settings.saveWithPresets ? 1 : 0);
    xml.setAttribute (globalMidiMapKey, settings.globalMidiMap ? 1 : 0);
    return VondXml::writeFile (xml, file);
}

juce::ValueTree readMidiMapFile (const juce::File& file)
{
    return VondXml::readValueTree (file);
}

bool writeMidiMapFile (const juce::File& file, const juce::ValueTree& map)
{
    const auto xml = map.createXml();
    // An invalid tree has no XML form, so it returns false here before the target file is touched.
    return xml != nullptr && VondXml::writeFile (*xml, file);
}
} // namespace VondMidiCc
