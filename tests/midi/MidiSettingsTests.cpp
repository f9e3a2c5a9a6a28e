// "midi-settings.xml" with both settings, and the global MIDI map.

#include "midi/MidiMapFiles.h"
#include "midi/MidiTestRig.h"

#include <gtest/gtest.h>

namespace
{
// Both files sit at fixed paths that every table shares, so they are deleted before and after each
// test. A leftover file would change what the next loadMidiSettings call reads.
struct MidiSettingsFiles : ::testing::Test
{
    void SetUp() override
    {
        VondMidiCc::midiSettingsFile().deleteFile();
        VondMidiCc::globalMidiMapFile().deleteFile();
    }
    void TearDown() override { SetUp(); }
};
} // namespace

TEST_F (MidiSettingsFiles, LocationsAreUnderTheUserFolders)
{
    const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    EXPECT_EQ (VondMidiCc::midiSettingsFile(), appData.getChildFile ("VondMurv/midi-settings.xml"));
    // The folder must already exist here, although this test writes no file.
    EXPECT_TRUE (appData.getChildFile ("VondMurv").isDirectory());
    EXPECT_EQ (VondMidiCc::globalMidiMapFile().getParentDirectory(), VondMidiCc::midiSettingsFile().getParentDirectory());
    EXPECT_EQ (VondMidiCc::midiMapFolder(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
                                                .getChildFile ("Ostrevane Audio/VondMurv/MIDI Maps"));
}

TEST_F (MidiSettingsFiles, BothSettingsTravelTogether)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;

    // Switching one setting never erases the other.
    t.setSaveMidiWithPresets (true);
    // Each setter saves at once, as the file is read back with no separate save call. The two
    // halves of the test change one setting while the other is on, so a setter that wrote only its
    // own value would fail.
    t.setGlobalMidiMapEnabled (true);
    t.setSaveMidiWithPresets (false);
    auto read = VondMidiCc::readMidiSettings (VondMidiCc::midiSettingsFile());
    EXPECT_FALSE (read.saveWithPresets);
    EXPECT_TRUE (read.globalMidiMap);
    t.setSaveMidiWithPresets (true);
    t.setGlobalMidiMapEnabled (false);
    read = VondMidiCc::readMidiSettings (VondMidiCc::midiSettingsFile());
    EXPECT_TRUE (read.saveWithPresets);
    EXPECT_FALSE (read.globalMidiMap);

    struct Case
    {
        const char* text;
        bool saveWithPresets, globalMap;
    };
    // The root name matches regardless of case, and both 1 and true count as on. Missing
    // attributes, another root name, a DOCTYPE or unparsable text leave both settings off, even
    // where an attribute says 1.
    const Case cases[] = {
        { "<vondmurvmidisettings saveWithPresets=\"1\" globalMidiMap=\"true\"/>", true, true },
        { "<VondMurvMidiSettings/>", false, false },
        { "<SomethingElse saveWithPresets=\"1\" globalMidiMap=\"1\"/>", false, false },
        { "<!DOCTYPE x SYSTEM \"/dev/zero\"><VondMurvMidiSettings saveWithPresets=\"1\"/>", false, false },
        { "not xml", false, false },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (VondMidiCc::midiSettingsFile().replaceWithText (c.text));
        // A new rig per case, so a setting turned on by an earlier text cannot carry over.
        VondTest::MidiRig fresh;
        fresh.table.loadMidiSettings (fresh.state());
        EXPECT_EQ (fresh.table.saveMidiWithPresets, c.saveWithPresets) << c.text;
        EXPECT_EQ (fresh.table.globalMidiMapEnabled, c.globalMap) << c.text;
    }
}

TEST_F (MidiSettingsFiles, GlobalMapIsStoredAtOnceAndLoadedByTheNextTable)
{
    // A stale map from an earlier session.
    juce::ValueTree stale (VondMidiCc::midiMapFileType);
    juce::ValueTree staleSlot (VondMidiCc::midiSlotType);
    // Controller 99 on outputDb differs from the mapping made below in both fields, so the final
    // checks can tell which map was loaded.
    staleSlot.setProperty ("cc", 99, nullptr).setProperty ("targetId", "outputDb", nullptr);
    stale.appendChild (staleSlot, nullptr);
    ASSERT_TRUE (VondMidiCc::writeMidiMapFile (VondMidiCc::globalMidiMapFile(), stale));

    {
        VondTest::MidiRig rig;
        rig.table.loadMidiSettings (rig.state());  // no settings file: GLOBAL off, nothing loaded
        EXPECT_EQ (rig.table.midiCcAssignedCount.load(), 0);

        // Made while GLOBAL is off, so this mapping reaches the file only when GLOBAL is enabled
        // below.
        rig.table.setMidiCcSlot (0, rig.slot ("inputDb", 11), rig.state(), nullptr);
        EXPECT_FALSE (rig.table.storeGlobalMidiMap()) << "does nothing while GLOBAL is off";
        rig.table.setGlobalMidiMapEnabled (true);  // replaces the stale map with the current one
    }

    // Stands for the next session: the files are all it shares with the rig above.
    VondTest::MidiRig next;
    next.table.loadMidiSettings (next.state());
    EXPECT_TRUE (next.table.globalMidiMapEnabled);
    // The stale map also held one slot, so the count alone proves little; controller 11 and
    // inputDb show that the file was replaced.
    EXPECT_EQ (next.table.midiCcAssignedCount.load(), 1);
    EXPECT_EQ (next.table.getSlot (0).cc, 11);
    EXPECT_EQ (next.table.getSlot (0).target, next.index ("inputDb"));
    // Loaded without an undo step.
    EXPECT_FALSE (next.processor.undoManager.canUndo());

    // A global map none of whose slots survive leaves the table empty rather than half-read.
    ASSERT_TRUE (VondMidiCc::globalMidiMapFile().replaceWithText ("<VondMurvMidiMap><MidiCcSlot cc=\"1\" targetId=\"gone\"/></VondMurvMidiMap>"));
    // The settings file still has GLOBAL on, so loading does reach the damaged map. Its single
    // slot names a parameter the layout lacks and is dropped.
    VondTest::MidiRig damaged;
    damaged.table.loadMidiSettings (damaged.state());
    EXPECT_EQ (damaged.table.midiCcAssignedCount.load(), 0);
}
