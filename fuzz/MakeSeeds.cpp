// vondmurv-fuzz-seeds OUT_FOLDER FACTORY_BANK
// Writes the fuzz targets' seed inputs with the system's own writers: states and presets from a
// processor, a small bank packed by the bank command, MIDI maps and settings, probability
// profiles, colour settings and update manifests. The results are committed under fuzz/corpus.

#include "Bank.h"
#include "midi/MidiMapFiles.h"
#include "parameters/SlotIds.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"
#include "xml/SafeXml.h"
#include "random/Profile.h"
#include "theme/ColourProfile.h"
#include "support/TemporaryHome.h"

#include <cstdio>

namespace
{
juce::File outFolder;

// Makes the target's folder on demand and returns a path inside it; the file itself need not exist
// yet.
juce::File seed (const char* target, const juce::String& name)
{
    auto folder = outFolder.getChildFile (target);
    folder.createDirectory();
    return folder.getChildFile (name);
}

void write (const char* target, const juce::String& name, const juce::MemoryBlock& data)
{
    // The first failed write ends the tool with code 2, leaving the seeds written so far in place.
    if (! seed (target, name).replaceWithData (data.getData(), data.getSize()))
    {
        std::fprintf (stderr, "cannot write %s/%s\n", target, name.toRawUTF8());
        std::exit (2);
    }
}

void writeText (const char* target, const juce::String& name, const juce::String& text)
{
    // The byte count leaves out the terminating zero, so the seed holds just the text:
    // {"schemaVersion": 2} gives 20 bytes.
    juce::MemoryBlock data (text.toRawUTF8(), text.getNumBytesAsUTF8());
    write (target, name, data);
}

void setPlain (VondMurvAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.apvts.getParameter (id);
    if (parameter == nullptr)
    {
        std::fprintf (stderr, "no parameter %s\n", id.toRawUTF8());
        std::exit (2);
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// A processor moved off its defaults: other effects, another order, a few values, two mappings.
void shape (VondMurvAudioProcessor& p)
{
    p.setSlotType (0, VondEffects::Type::granularDelay, false);
    p.setSlotType (3, VondEffects::Type::nullspaceReverb, false);
    p.setSlotType (7, VondEffects::Type::pitchShifter, false);
    // The ten slots in reverse, still a permutation of 0 to 9, which is what the fuzz check
    // demands of an order.
    p.setOrderProperty ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, nullptr);

    const auto& parameters = p.getParameters();
    // Steps through indices 0, 97, 194 and so on, with normalised values from 0.25 to just under
    // 0.75. Index 97 gives 97 * 37 = 3589, remainder 89, so 0.25 + 0.5 * 0.89 = 0.695.
    for (int i = 0; i < parameters.size(); i += 97)
        parameters[i]->setValueNotifyingHost (0.25f + 0.5f * (float) ((i * 37) % 100) / 100.0f);

    // This mapping leaves channel, invert and pickup at their defaults, while the second sets all
    // three. The targets 5 and 200 differ because the MIDI map check allows one mapping per
    // parameter.
    VondMidiCc::Slot a;
    a.cc = 1;
    a.target = 5;
    p.setMidiCcSlot (0, a);
    VondMidiCc::Slot b;
    b.cc = VondMidiCc::pitchBendCode;
    b.channel = 3;
    b.invert = true;
    b.pickup = false;
    b.target = 200;
    p.setMidiCcSlot (1, b);
}

juce::MemoryBlock stateOf (VondMurvAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.writeState (block);
    return block;
}

// A state document with only some of its parameters, as an older or hand-made document can be.
juce::MemoryBlock partialState (VondMurvAudioProcessor& p, int keepEvery)
{
    // Pruning works on a copy, so the processor keeps all its parameters and can be used again by
    // the caller.
    auto tree = p.apvts.copyState();
    // Runs backwards so that a removal does not shift the children still to be visited. With
    // keepEvery 40 the PARAM children at 0, 40, 80 and so on stay, and children of another type
    // stay at any index.
    for (int i = tree.getNumChildren() - 1; i >= 0; --i)
        if (i % keepEvery != 0 && tree.getChild (i).hasType ("PARAM"))
            tree.removeChild (i, nullptr);
    juce::MemoryBlock block;
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

void stateSeeds (const std::vector<VondPresets::FactoryPreset>& bank)
{
    // The default state has to be written before shape moves the processor; the shaped and partial
    // seeds both come from the moved one.
    VondMurvAudioProcessor p;
    write ("state", "default.state", stateOf (p));
    shape (p);
    write ("state", "shaped.state", stateOf (p));
    write ("state", "partial.state", partialState (p, 40));
    // Takes at most three entries; a shorter bank gives fewer seeds and is no error.
    for (size_t i = 0; i < bank.size() && i < 3; ++i)
        write ("state", "factory-" + juce::String ((int) i) + ".state", bank[i].data);
}

void presetSeeds (const juce::File& work, const std::vector<VondPresets::FactoryPreset>& bank)
{
    VondMurvAudioProcessor p;
    shape (p);
    // The preset is saved to the work folder and read back, so the seed holds what the user preset
    // code itself produces.
    const auto saved = VondPresets::saveUserPreset (p, work, "Seed", true);
    juce::MemoryBlock data;
    // The read runs only after a successful save, and it is what fills data for the write below.
    if (saved.outcome != VondPresets::SaveResult::saved || ! VondPresets::readUserPreset (saved.file, data))
    {
        std::fprintf (stderr, "the seed preset could not be saved\n");
        std::exit (2);
    }
    write ("preset", "shaped.vmpreset", data);
    // Keeping one parameter in 25 gives a fuller document than the state seed's one in 40.
    write ("preset", "partial.vmpreset", partialState (p, 25));
    // The fifth entry, so it differs from the three used for the state and bank seeds; a bank of
    // four or fewer leaves this seed out.
    if (bank.size() > 4)
        write ("preset", "factory.vmpreset", bank[4].data);
}

void bankSeeds (const juce::File& work, const std::vector<VondPresets::FactoryPreset>& bank)
{
    const auto folder = work.getChildFile ("bank-source");
    folder.createDirectory();
    // The names "Seed 0" to "Seed 2" keep the files apart even if two bank entries share a name.
    for (size_t i = 0; i < bank.size() && i < 3; ++i)
        folder.getChildFile ("Seed " + juce::String ((int) i) + VondPresets::fileExtension)
            .replaceWithData (bank[i].data.getData(), bank[i].data.getSize());

    const auto out = work.getChildFile ("seed.vmpbank");
    if (bankCommand ({ "--in", folder.getFullPathName(), "--out", out.getFullPathName() }) != 0)
        std::exit (2);
    juce::MemoryBlock data;
    out.loadFileAsData (data);
    write ("bank", "three.vmpbank", data);

    // The smallest bank: eight bytes of tag and a four-byte count, 12 in all, with no entries. A
    // zero count reads the same in either byte order.
    juce::MemoryBlock empty;
    empty.append ("VMPBANK1", 8);
    const juce::uint32 none = 0;
    empty.append (&none, 4);
    write ("bank", "empty.vmpbank", empty);
}

void midiSeeds()
{
    VondMurvAudioProcessor p;
    shape (p);
    // shape has just set two mappings, so a state without this child means the seed would hold
    // nothing useful, and the tool stops.
    const auto mappings = p.apvts.state.getChildWithName ("MidiCcMappings");
    if (! mappings.isValid())
    {
        std::fprintf (stderr, "no mappings in the state\n");
        std::exit (2);
    }

    // The MIDI page saves a map file; the state's own form is accepted as a map too.
    VondMidiCc::writeMidiMapFile (seed ("midi_map", "two.vmmidimap"), p.midiCc.createMidiMapTree());
    VondMidiCc::writeMidiMapFile (seed ("midi_map", "state-form.vmmidimap"), mappings.createCopy());

    VondMidiCc::writeMidiSettings (seed ("midi_settings", "off.xml"), {});
    VondMidiCc::writeMidiSettings (seed ("midi_settings", "on.xml"), { true, true });
}

void profileSeeds()
{
    VondRandom::Profile p;
    VondRandom::writeProfileFile (p, seed ("profile", "default.vmsettings"));
    // The values stay inside the ranges the profile target checks, -1 to 1 for the order bias and
    // 0 to 1 for the others; deepRight sits right on the lower bound.
    p.orderBias.fill (-0.5f);
    p.deepRight.fill (0.0f);
    p.matrixRandomLeft = 0.25f;
    VondRandom::writeProfileFile (p, seed ("profile", "shaped.vmsettings"));

    // A profile from before the current format, which the reader migrates.
    auto old = p.toValueTree();
    // Just the version number changes; the layout and the shaped values above stay as they are.
    old.setProperty ("version", 5, nullptr);
    if (auto xml = old.createXml())
        VondXml::writeFile (*xml, seed ("profile", "version-5.vmsettings"));
}

void uiSettingsSeeds()
{
    juce::XmlElement settings ("VondMurvUiSettings");
    const char* families[] { "Cyan", "Purple", "Magenta", "Background" };
    // Hues run 40, 80, 120, 160 and brightness 0.5, 0.75, 1.0, 1.25, so each family has its own
    // values and a mix-up would show.
    for (int k = 0; k < 4; ++k)
    {
        settings.setAttribute (juce::String ("hue") + families[k], 40.0 * (k + 1));
        settings.setAttribute (juce::String ("bright") + families[k], 0.5 + 0.25 * k);
    }
    settings.setAttribute ("colourPresetRecall", 1);
    VondXml::writeFile (settings, seed ("ui_settings", "recall.xml"));
    // Drops one hue but keeps brightBackground, giving a file with three hues and four brightness
    // values.
    settings.removeAttribute ("hueBackground");
    VondXml::writeFile (settings, seed ("ui_settings", "three-hues.xml"));
}

void colourProfileSeeds()
{
    VondColourRecall::Colours colours;
    colours.hues = VondColourRecall::designHues();
    VondColourRecall::writeColourProfileFile (colours, seed ("colour_profile", "factory.vmcolours"));
    // The hues include 0 and a value close to 360, the ends of the range the target checks. These
    // numbers and the gains below are exact as floats.
    colours.hues = { 12.5f, 97.25f, 359.5f, 0.0f };
    colours.gains = { 0.5f, 1.5f, 0.75f, 2.0f };
    VondColourRecall::writeColourProfileFile (colours, seed ("colour_profile", "shaped.vmcolours"));

    // Only some attributes, in another letter case of the tag: the rest take the design values.
    juce::XmlElement partial ("vondmurvcolours");
    partial.setAttribute ("hueMagenta", 40.0);
    partial.setAttribute ("brightBackground", 0.25);
    VondXml::writeFile (partial, seed ("colour_profile", "partial.vmcolours"));
}

juce::var release (const char* version, const char* channel, const char* page, const char* download)
{
    // The var returned below takes a counted reference to the object, so nothing here deletes it.
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("version", version);
    entry->setProperty ("channel", channel);
    // A null argument leaves the key out altogether instead of writing a JSON null.
    if (page != nullptr)
        entry->setProperty ("downloadPage", page);
    if (download != nullptr)
        entry->setProperty ("download", download);
    return juce::var (entry);
}

void manifestSeeds()
{
    // The list mixes cases: 1.10.3 is newer than 1.2.0 although it sorts before it as text, one
    // entry is a beta, and one has a download link in place of a page.
    juce::Array<juce::var> releases;
    releases.add (release ("1.2.0", "stable", "https://example.org/vondmurv/1.2.0", nullptr));
    releases.add (release ("1.10.3", "stable", nullptr, "https://example.org/download/1.10.3"));
    releases.add (release ("1.11.0", "beta", "https://example.org/beta", nullptr));
    releases.add (release ("2.0.0", "stable", "https://example.org/2.0.0", nullptr));

    auto* products = new juce::DynamicObject();
    products->setProperty ("VondMurv", releases);
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("schemaVersion", 1);
    manifest->setProperty ("products", juce::var (products));
    writeText ("update_manifest", "releases.json", juce::JSON::toString (juce::var (manifest)));

    // Two manifests without a VondMurv entry: one lists another product, the other has a different
    // schema version and no products at all.
    writeText ("update_manifest", "unlisted.json", "{\"schemaVersion\": 1, \"products\": {\"Other\": []}}");
    writeText ("update_manifest", "schema-2.json", "{\"schemaVersion\": 2}");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: vondmurv-fuzz-seeds OUT_FOLDER FACTORY_BANK\n");
        return 2;
    }
    // Declared before the framework so that the home is in place when JUCE starts and is destroyed
    // after JUCE has shut down.
    const VondTest::TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI framework;

    // A relative argument is resolved against the working directory; getChildFile takes an
    // absolute path as it is.
    outFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::MemoryBlock bankData;
    if (! juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]).loadFileAsData (bankData))
    {
        std::fprintf (stderr, "cannot read the factory bank\n");
        return 2;
    }
    const auto bank = VondPresets::parseFactoryBank (bankData.getData(), bankData.getSize());

    // Intermediate presets and the packed bank go under the temporary home, which keeps them out
    // of the seed folders.
    const auto work = juce::File (juce::String (home.path())).getChildFile ("work");
    work.createDirectory();

    stateSeeds (bank);
    presetSeeds (work, bank);
    bankSeeds (work, bank);
    midiSeeds();
    profileSeeds();
    uiSettingsSeeds();
    colourProfileSeeds();
    manifestSeeds();
    return 0;
}
