/*
 * Checks how randomisation profiles are saved under a typed name and auditioned from a list.
 * Selecting a row loads that file into the live profile at once; LOAD or a double click keeps it,
 * while CANCEL puts back the profile from before the first audition. The fixture counts change
 * notices and clears the profile folder around each test. Saving and auditioning must leave the
 * undo history empty.
 */
#include "files/NamedFiles.h"
#include "ui/settings/SettingsTestSupport.h"

#include <sys/stat.h>

namespace
{
struct ProfileBrowserTest : ::testing::Test
{
    ProfileBrowserTest()
    {
        folder.deleteRecursively();
        layer.setBounds (0, 0, 1220, 760);
        // Takes over the dialog's callback to count calls and still tells the content, whose
        // slider and preset box are checked later.
        dialog.onProfileChanged = [this] { ++changes; content.profileReplaced(); };
    }
    ~ProfileBrowserTest() override { folder.deleteRecursively(); }

    // The first presence value serves as a marker that tells the files apart once one is loaded.
    juce::File write (const juce::String& name, float presence0)
    {
        VondRandom::Profile p;
        p.allPresence[0] = presence0;
        const auto file = folder.getChildFile (name);
        folder.createDirectory();
        VondRandom::writeProfileFile (p, file);
        return file;
    }

    void select (int row)
    {
        // Selecting is what starts an audition, and the list tells the dialog before this returns,
        // so callers need no pump.
        dialog.settingsList.selectRow (row);
    }

    VondMurvAudioProcessor processor;
    RandomisationSettingsLayer layer { processor };
    VondMurvRandomisationSettingsContent& content = *layer.content;
    RandomisationProfileDialog& dialog = content.profileDialog;
    const juce::File folder = VondRandom::profileFolder();
    int changes = 0;
};
} // namespace

TEST_F (ProfileBrowserTest, SaveNamesTheFileInsideTheFolderAndConfirmsAnOverwrite)
{
    // A null file means that the exact name is not checked, only that one plain file lies directly
    // in the folder.
    struct Case { const char* typed; const char* file; };
    // A run of unfit characters becomes one underscore, a blank name falls back to the default,
    // and the part after the dot is cut: Live 1.5 becomes Live 1.
    const Case cases[] { { "Live Set", "Live Set.vmsettings" },
                         { "a//b??", "a_b_.vmsettings" },
                         { "   ", "VondMurv Randomisation Settings.vmsettings" },
                         { "Live 1.5", "Live 1.vmsettings" },
                         // Escape names stay one plain file inside the folder; their exact form is the shared rule's.
                         { "../../escape", nullptr },
                         { "~root", nullptr },
                         { ".hidden", nullptr },
                         { "..", nullptr } };
    for (const auto& c : cases)
    {
        // With the folder gone, the one file listed afterwards must come from this save, and no
        // overwrite question can stop it.
        folder.deleteRecursively();
        content.saveButton.triggerClick();
        VondUiTest::pump (15);
        ASSERT_EQ (dialog.mode, RandomisationProfileDialog::save);
        // Each opening starts from the default name, not from the one typed in the pass before.
        EXPECT_EQ (dialog.nameEditor.getText(), "VondMurv Randomisation Settings");
        EXPECT_EQ (dialog.statusLabel.getText(), folder.getFullPathName());
        dialog.nameEditor.setText (c.typed, true);
        dialog.actionButton.triggerClick();
        VondUiTest::pump (15);
        const auto listed = VondFiles::listNamedFiles (folder, ".vmsettings");
        ASSERT_EQ (listed.size(), 1u) << c.typed;
        if (c.file != nullptr)
            EXPECT_EQ (listed[0].getFileName(), c.file) << c.typed;
        EXPECT_EQ (listed[0].getParentDirectory(), folder) << c.typed;
        EXPECT_FALSE (listed[0].getFileName().startsWithChar ('.')) << c.typed;
        EXPECT_FALSE (listed[0].getFileName().startsWithChar ('~')) << c.typed;
        EXPECT_FALSE (dialog.isVisible());
    }
    // A long name is cut to 96 characters.
    dialog.openForSave();
    dialog.nameEditor.setText (juce::String::repeatedString ("x", 120), true);
    dialog.saveNamedSettings();
    EXPECT_TRUE (folder.getChildFile (juce::String::repeatedString ("x", 96) + ".vmsettings").existsAsFile());

    // Overwrite: armed by the first save, disarmed by an edit, written by the second save.
    dialog.openForSave();
    dialog.nameEditor.setText ("a_b_", false);
    dialog.saveNamedSettings();
    // Changed after the first write, so the value read back at the end can come only from the
    // confirmed second save.
    processor.randomProfile.allAmount[3] = 0.25f;
    dialog.openForSave();
    dialog.nameEditor.setText ("a_b_", true);
    // The edit notice travels through the message queue. Left waiting, it would arrive after the
    // save had armed the overwrite and take the arming back.
    VondUiTest::pump (15);
    dialog.saveNamedSettings();
    EXPECT_EQ (dialog.actionButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (dialog.statusLabel.getText(), "CONFIRM OVERWRITE:  a_b_");
    dialog.nameEditor.setText ("a_b_x", true);
    VondUiTest::pump (15);
    dialog.nameEditor.setText ("a_b_", true);
    VondUiTest::pump (15);
    EXPECT_EQ (dialog.actionButton.getButtonText(), "SAVE");
    EXPECT_FALSE (dialog.overwriteArmed);
    dialog.saveNamedSettings();
    EXPECT_TRUE (dialog.overwriteArmed);
    dialog.saveNamedSettings();
    EXPECT_FALSE (dialog.isVisible());
    VondRandom::Profile read;
    read.fromValueTree (VondRandom::readProfileFile (folder.getChildFile ("a_b_.vmsettings")));
    EXPECT_FLOAT_EQ (read.allAmount[3], 0.25f);

    // A folder of that name cannot be written: the dialog stays open in save mode.
    folder.getChildFile ("Taken.vmsettings").createDirectory();
    dialog.openForSave();
    dialog.nameEditor.setText ("Taken", true);
    // The folder does not count as an existing file, so the save skips the overwrite question and
    // fails on its first try.
    dialog.saveNamedSettings();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.statusLabel.getText(), "Could not save settings to " + folder.getChildFile ("Taken.vmsettings").getFullPathName());
    dialog.cancelDialog();
    // Flushes waiting parameter changes first, so that a step they would cause cannot slip past
    // the check.
    processor.apvts.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (ProfileBrowserTest, BrowseListsAuditionsAndCancelRestores)
{
    content.loadButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (dialog.statusLabel.getText(), "0 settings profiles in  " + folder.getFullPathName());
    dialog.commitSelectedSettings();
    EXPECT_EQ (dialog.statusLabel.getText(), "Select a settings profile first.");
    dialog.cancelDialog();

    write ("B 10.vmsettings", 0.1f);
    write ("b 2.vmsettings", 0.2f);
    write ("A.vmsettings", 0.3f);
    folder.getChildFile ("foreign.vmsettings").replaceWithText ("<SomethingElse allPresence0=\"0.9\"/>");
    folder.getChildFile ("noise.vmsettings").replaceWithText ("not xml at all");
    ::mkfifo (folder.getChildFile ("pipe.vmsettings").getFullPathName().toRawUTF8(), 0600);
    folder.getChildFile ("old.vmsettings").replaceWithText ("<VondMurvRandomisationProfile allPresence0=\"0.45\"/>");

    const auto before = processor.randomProfile;
    // Picks a preset so that the fall back to 0 during an audition can be seen; sent without
    // notice, so the choice itself alters no profile.
    content.randomisationPresetCombo.setSelectedId (1, juce::dontSendNotification);
    dialog.openForBrowse();
    juce::StringArray names;
    for (const auto& f : dialog.files)
        names.add (f.getFileNameWithoutExtension());
    // Case is ignored and 2 sorts before 10. The named pipe is missing from the six: opening one
    // to read would wait for a writer.
    EXPECT_EQ (names.joinIntoString ("|"), "A|b 2|B 10|foreign|noise|old");
    EXPECT_EQ (dialog.statusLabel.getText(), "6 settings profiles in  " + folder.getFullPathName());

    // Three auditions, then CANCEL: the profile of before the first one.
    for (const auto [row, value] : std::initializer_list<std::pair<int, float>> { { 0, 0.3f }, { 2, 0.1f }, { 1, 0.2f } })
    {
        // Rows are taken out of order, and b 2 comes last because the checks below expect its 0.2
        // to stay.
        select (row);
        EXPECT_FLOAT_EQ (processor.randomProfile.allPresence[0], value);
    }
    EXPECT_EQ (dialog.statusLabel.getText(), "AUDITIONING:  b 2");
    EXPECT_EQ (content.randomisationPresetCombo.getSelectedId(), 0);
    EXPECT_NEAR (content.mainProfilePage.sections[1]->rows[0]->slider.getValue(), 0.2, 1e-6);

    // Foreign and unreadable files keep the previous audition and its status.
    for (const int row : { 3, 4 })
    {
        select (row);
        EXPECT_FLOAT_EQ (processor.randomProfile.allPresence[0], 0.2f);
        EXPECT_EQ (dialog.statusLabel.getText(), "AUDITIONING:  b 2");
    }
    // A file without a version auditions with the migration applied.
    select (5);
    EXPECT_FLOAT_EQ (processor.randomProfile.allPresence[0], 0.45f);

    const int changesBefore = changes;
    dialog.cancelDialog();
    EXPECT_EQ (processor.randomProfile, before);
    // However many auditions came before, CANCEL sends one notice.
    EXPECT_EQ (changes, changesBefore + 1);
    EXPECT_FALSE (dialog.isVisible());

    // CANCEL without an audition changes nothing and tells no one.
    dialog.openForBrowse();
    dialog.cancelDialog();
    EXPECT_EQ (changes, changesBefore + 1);

    // LOAD keeps the audition; a double click acts as LOAD.
    dialog.openForBrowse();
    select (2);
    dialog.actionButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FLOAT_EQ (processor.randomProfile.allPresence[0], 0.1f);
    dialog.openForBrowse();
    select (0);
    dialog.listBoxItemDoubleClicked (0, VondSettingsTest::mouseEvent (dialog, {}));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FLOAT_EQ (processor.randomProfile.allPresence[0], 0.3f);

    // The live edits reach the profile file once the pause is over.
    VondUiTest::pump (VondRandom::ProfileWriter::debounceMs + 300);
    VondRandom::Profile stored;
    stored.fromValueTree (VondRandom::readProfileFile (VondRandom::currentProfileFile()));
    EXPECT_FLOAT_EQ (stored.allPresence[0], 0.3f);
    processor.apvts.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST_F (ProfileBrowserTest, StaysOpenWithItsSnapshotWhenTheWindowCloses)
{
    write ("One.vmsettings", 0.7f);
    const auto before = processor.randomProfile;
    layer.showSettings();
    dialog.openForBrowse();
    EXPECT_EQ (dialog.statusLabel.getText(), "1 settings profile in  " + folder.getFullPathName());
    select (0);
    content.closeButton.triggerClick();
    VondUiTest::pump (15);
    // Closing hides the layer only; the dialog keeps its own visible state and its snapshot, so
    // CANCEL still works after reopening.
    EXPECT_FALSE (layer.isVisible());
    layer.showSettings();
    EXPECT_TRUE (dialog.isVisible());
    dialog.cancelDialog();
    EXPECT_EQ (processor.randomProfile, before);
}

TEST_F (ProfileBrowserTest, PanelBoundsInBothModes)
{
    struct Case { int w, h; bool browse; juce::Rectangle<int> panel; };
    // The panel is centred and a half pixel rounds up: (850 - 235) / 2 is 307.5 and gives 308. At
    // 710 x 570 browsing leaves 35 on each side, at 500 x 400 only 10 and 20.
    const Case cases[] { { 1130, 850, false, { 185, 308, 760, 235 } }, { 1130, 850, true, { 185, 115, 760, 620 } },
                         { 710, 570, false, { 35, 168, 640, 235 } },   { 710, 570, true, { 35, 35, 640, 500 } },
                         { 500, 400, true, { 10, 20, 480, 360 } } };
    for (const auto& c : cases)
    {
        c.browse ? dialog.openForBrowse() : dialog.openForSave();
        // Two cases repeat the size before them, where setBounds changes nothing; the panel must
        // then come from opening in the other mode.
        dialog.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (dialog.panel, c.panel) << c.w << " x " << c.h << (c.browse ? " browse" : " save");
        EXPECT_EQ (dialog.cancelButton.getRight(), c.panel.getRight() - 25);
        EXPECT_EQ (dialog.cancelButton.getBottom(), c.panel.getBottom() - 18 - 3);
        dialog.hideDialog();
    }
}
