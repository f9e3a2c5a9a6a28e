/*
 * Checks the factory bank from both ends. One test parses the bank embedded in the binary and
 * loads its documents. The others write processor states into a temporary folder, run bankCommand
 * on it and look at the result. A successful run must give a bank that loads like the source
 * files, while a refused run must report the cause and leave no bank behind. The state files have
 * to be written before the command runs, since it reads them from disk.
 */
#include "Bank.h"
#include "VondMurvBinaryData.h"
#include "parameters/SlotIds.h"
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
using VondTest::setPlain;
using VondTest::plain;

const auto afterimage = static_cast<VondEffects::Type> (8);

// A failed assertion here returns only from this helper, so the calling test carries on and fails
// later on the file it expected.
void writeTo (VondMurvAudioProcessor& p, const juce::File& file)
{
    juce::MemoryBlock blob;
    p.writeState (blob);
    ASSERT_TRUE (file.replaceWithData (blob.getData(), blob.getSize()));
}

// Owns a folder for the length of one test and deletes it with its contents, also when a fatal
// assertion returns early.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    // This initialiser runs before the constructor body and only picks an unused name. Since the
    // body then creates the folder, a second TempFolder in the same test gets a different path.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("bank", "");
};
} // namespace

TEST (FactoryBank, EmbeddedBankHoldsVersion20DocumentsThatLoad)
{
    const auto presets = VondPresets::parseFactoryBank (VondMurvBinaryData::factory_presets_vmpbank,
                                                        (size_t) VondMurvBinaryData::factory_presets_vmpbankSize);
    ASSERT_FALSE (presets.empty());

    for (const auto& preset : presets)
    {
        // Leaves out the first 8 bytes and the last one, so a blob of 109 bytes gives 100 bytes of
        // text.
        const juce::String text (static_cast<const char*> (preset.data.getData()) + 8, preset.data.getSize() - 9);
        EXPECT_TRUE (text.startsWith ("<VondMurvState ")) << preset.name;
        auto xml = VondMurvAudioProcessor::openStateBlob (preset.data.getData(), (int) preset.data.getSize());
        // Fatal, because the next checks dereference xml.
        ASSERT_NE (xml, nullptr) << preset.name;
        EXPECT_EQ (xml->getIntAttribute ("vondStateVersion"), 20) << preset.name;
        EXPECT_EQ (xml->getChildByName ("MidiCcMappings"), nullptr) << preset.name;
        EXPECT_FALSE (xml->hasAttribute ("uiColourHues")) << preset.name;

        // A new processor for each preset, so nothing from the previous load can hide a failure.
        VondMurvAudioProcessor p;
        EXPECT_TRUE (p.loadPresetFromData (preset.data.getData(), (int) preset.data.getSize())) << preset.name;
    }
}

TEST (BankBuilder, ConvertedDocumentsLoadAsTheSourceSound)
{
    const TempFolder source, output;
    VondMurvAudioProcessor sound;
    // The fixed seed gives the same parameter values on each run, so a failure can be repeated.
    juce::Random random (11);
    for (auto* parameter : sound.parameterList)
        parameter->setValueNotifyingHost (random.nextFloat());
    sound.setOrderProperty ({ 3, 1, 4, 0, 5, 9, 2, 6, 8, 7 }, nullptr);
    sound.setSlotType (5, VondEffects::Type (5), false);
    sound.setSlotType (1, VondEffects::Type (1), false);
    sound.limiterLocked.store (true);

    // Divisions the migration rewrites (1/2, 1 Bar, 2 Bars) and ones it keeps; depths on COMB tune.
    const float divisions[] { 11, 14, 16, 3, 0, 5, 12, 15, 8, 13 };
    // The older form has 9 for 1/2 and 10 for 1 Bar, so slots 0 and 1 must come back as 11 and 14.
    // The 2 Bars in slot 2 travels under a separate key.
    for (int slot = 0; slot < 10; ++slot)
        setPlain (sound, VondEffects::slotParameterIdRef (slot, afterimage, "division"), divisions[slot]);
    // Both rows aim at key 5 of a slot whose type was set above, the case where a stored depth is
    // multiplied by 0.908 on loading.
    setPlain (sound, "mod01Destination", (float) VondEffects::slotDestination (1, 5));
    // Needs a stored amount of about -0.805, as -0.805 * 0.908 is roughly -0.731. The second row's
    // 0.908 corresponds to a stored 1.
    setPlain (sound, "mod01Amount", -0.731f);
    setPlain (sound, "mod02Destination", (float) VondEffects::slotDestination (5, 5));
    setPlain (sound, "mod02Amount", 0.908f);
    writeTo (sound, source.folder.getChildFile ("Busy.vmpreset"));

    VondMurvAudioProcessor plainSound;
    writeTo (plainSound, source.folder.getChildFile ("Default.vmpreset"));

    const auto bankFile = output.folder.getChildFile ("test.vmpbank");
    ASSERT_EQ (bankCommand ({ "--in", source.folder.getFullPathName(), "--out", bankFile.getFullPathName() }), 0);

    juce::MemoryBlock bank;
    ASSERT_TRUE (bankFile.loadFileAsData (bank));
    const auto presets = VondPresets::parseFactoryBank (bank.getData(), bank.getSize());
    // Fatal, because entries 0 and 1 are indexed below.
    ASSERT_EQ (presets.size(), 2u);
    EXPECT_EQ (presets[0].name, "Busy");

    // The source as it loads from its own file (values snapped to their steps) is the reference.
    VondMurvAudioProcessor reference, loaded;
    ASSERT_TRUE (VondPresets::loadUserPreset (reference, source.folder.getChildFile ("Busy.vmpreset")));
    ASSERT_TRUE (loaded.loadPresetFromData (presets[0].data.getData(), (int) presets[0].data.getSize()));
    // Compares normalised values exactly, pairing parameters by index, which works because both
    // processors build the same list.
    for (size_t i = 0; i < reference.parameterList.size(); ++i)
        ASSERT_EQ (loaded.parameterList[i]->getValue(), reference.parameterList[i]->getValue())
            << reference.parameterList[i]->getParameterID();
    // The loop would also pass if both loads went wrong in the same way, so a few values are
    // checked against the numbers set at the start.
    EXPECT_EQ (plain (loaded, VondEffects::slotParameterIdRef (2, afterimage, "division")), 16.0f);
    EXPECT_NEAR (plain (loaded, "mod01Amount"), -0.731f, 1.0e-6f);
    EXPECT_EQ (loaded.chainOrder(), sound.chainOrder());
    EXPECT_TRUE (loaded.limiterLocked.load());
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (loaded.chainSlotType (slot), sound.chainSlotType (slot)) << slot;

    auto defaultDocument = VondMurvAudioProcessor::openStateBlob (presets[1].data.getData(), (int) presets[1].data.getSize());
    ASSERT_NE (defaultDocument, nullptr);
    EXPECT_EQ (defaultDocument->getNumChildElements(), 0) << "only parameters off their defaults are stored";
}

// Division 9 now means 1/2T, but in the older form 9 stands for 1/2. Written unchanged it would
// load as 11, so the command has to refuse the sound.
TEST (BankBuilder, RefusesADocumentTheOlderFormCannotHold)
{
    const TempFolder source, output;
    VondMurvAudioProcessor sound;
    setPlain (sound, VondEffects::slotParameterIdRef (3, afterimage, "division"), 9.0f);   // 1/2T
    writeTo (sound, source.folder.getChildFile ("Triplet.vmpreset"));
    source.folder.getChildFile ("Broken.vmpreset").replaceWithText ("not a state");

    const auto bankFile = output.folder.getChildFile ("refused.vmpbank");
    // The first pass runs with both files present and must name the broken one. That file is then
    // deleted, so the second pass can only fail on the triplet, whose slot 3 appears as slot04 in
    // the parameter id.
    for (const auto* remove : { "Broken.vmpreset", "" })
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ (bankCommand ({ "--in", source.folder.getFullPathName(), "--out", bankFile.getFullPathName() }), 2);
        const juce::String message (testing::internal::GetCapturedStderr());
        EXPECT_TRUE (message.contains (juce::String (remove).isEmpty() ? "slot04_afterimage_division" : "Broken")) << message;
        // A refused run must not leave a partial bank that a later step could pick up.
        EXPECT_FALSE (bankFile.exists());
        source.folder.getChildFile (remove).deleteFile();
    }
}
