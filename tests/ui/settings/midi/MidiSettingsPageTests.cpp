/*
 * Exercises the MIDI page of the settings window inside a full editor, from its 32 rows and menus
 * to learning a controller. Commands change the processor's slot table, and the rows catch up when
 * poll or refresh runs, so the tests call one of these before reading a row. Two settings files
 * outlive a processor and are removed around each test. Menu results are passed in by hand as item
 * ids, where 1 means GLOBAL or BACK and 100 upward means an effect slot or a parameter.
 */
#include "ui/midi/LearnRig.h"
#include "ui/settings/SettingsTestSupport.h"

#include <cstdlib>

namespace
{
using VondMidiCc::Slot;

struct MidiPageTest : ::testing::Test
{
    MidiPageTest()
    {
        // A new processor reads these files as it is built, so they must be gone before the rig
        // exists.
        VondMidiCc::midiSettingsFile().deleteFile();
        VondMidiCc::globalMidiMapFile().deleteFile();
        rig = std::make_unique<VondUiTest::LearnRig>();
    }
    ~MidiPageTest() override
    {
        // An open menu may still point at a button of the page, so menus go before the rig, and
        // the rig before the files its processor could write again.
        juce::PopupMenu::dismissAllActiveMenus();
        rig.reset();
        VondMidiCc::midiSettingsFile().deleteFile();
        VondMidiCc::globalMidiMapFile().deleteFile();
    }

    VondMurvAudioProcessor& processor() { return rig->processor; }
    MidiSettingsPage& page() { return rig->editor->settingsLayer.content->midiPage; }
    int index (const juce::String& id) { return rig->index (id); }

    // An assignment as its own undo step.
    void assign (int slot, int cc, const juce::String& id, int channel = 0)
    {
        // The brackets keep each assignment apart in the undo history, so one undo takes back one
        // slot.
        processor().beginUndoTransaction ("test");
        processor().setMidiCcSlot (slot, { cc, channel, index (id), false, true, true });
        processor().endUndoTransaction();
    }

    // Undo as the editor's command does it: the state step, then the table from the state.
    void undo()
    {
        processor().undoManager.undo();
        processor().syncMidiCcMappingsFromState();
    }

    juce::String undoName()
    {
        processor().apvts.copyState();
        return processor().undoManager.getUndoDescription();
    }

    struct Item { int id; juce::String text; bool header; };
    // Leaves out separators, so positions in the result count headers and items only; submenus are
    // not entered.
    static std::vector<Item> items (const juce::PopupMenu& menu)
    {
        std::vector<Item> out;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                out.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isSectionHeader });
        return out;
    }

    std::unique_ptr<VondUiTest::LearnRig> rig;
    const juce::String cutoff = VondUiTest::LearnRig::cutoffId;
    const juce::String mix = VondEffects::slotParameterIdRef (0, VondEffects::Type::apertureFilter, "mix");
};
} // namespace

TEST_F (MidiPageTest, FirstViewShowsThirtyTwoEmptyRows)
{
    assign (6, 74, cutoff, 3);
    page().refresh();
    EXPECT_EQ (page().countLabel.getText(), "1 OF 32 SLOTS ASSIGNED");
    ASSERT_EQ (page().rows.size(), 32u);
    for (auto& row : page().rows)
    {
        const bool six = row->slotIndex == 6;
        EXPECT_EQ (row->assigned, six);
        EXPECT_EQ (row->enableButton.isEnabled(), six);
        EXPECT_EQ (row->deleteButton.isEnabled(), six);
        // SET stays usable on an empty row because it is the way to fill it.
        EXPECT_TRUE (row->setButton.isEnabled());
        EXPECT_EQ (row->getY(), 34 * row->slotIndex);
    }
    EXPECT_EQ (page().rows[6]->controllerText, "CC 74 (ch 3)");
    EXPECT_EQ (page().rows[6]->targetText, processor().parameterList[(size_t) index (cutoff)]->getName (128));
    EXPECT_TRUE (page().rows[5]->targetText.isEmpty());
    EXPECT_GE (page().rows[0]->getWidth(), 200);
}

TEST_F (MidiPageTest, ClearNeedsASecondClickAndIsOneUndoStep)
{
    auto& clear = page().clearButton;
    // With an empty table the click must not arm anything, so the button keeps its first text.
    clear.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (page().statusLabel.getText(), "There are no MIDI assignments to clear.");
    EXPECT_EQ (clear.getButtonText(), "CLEAR ASSIGNMENTS");

    assign (0, 10, cutoff);
    assign (4, 11, mix);
    page().clearClicked();
    EXPECT_EQ (clear.getButtonText(), "CONFIRM CLEAR");
    EXPECT_EQ (processor().midiCc.midiCcAssignedCount.load(), 2);
    page().clearClicked();
    EXPECT_EQ (clear.getButtonText(), "CLEAR ASSIGNMENTS");
    EXPECT_EQ (processor().midiCc.midiCcAssignedCount.load(), 0);
    EXPECT_EQ (page().statusLabel.getText(), "MIDI ASSIGNMENTS CLEARED  (Undo restores them)");
    EXPECT_EQ (undoName(), "Clear MIDI assignments");
    // The two slots were assigned in separate steps, but a single undo brings both back, since the
    // clear was one step.
    undo();
    EXPECT_EQ (processor().midiCc.getSlot (4).target, index (mix));
    EXPECT_EQ (processor().midiCc.getSlot (0).cc, 10);

    // Disarmed by SAVE MIDI MAP, LOAD MIDI MAP and SET.
    for (auto* disarm : { &page().saveMapButton, &page().loadMapButton, &page().rows[3]->setButton })
    {
        // Arming works here because the undo above restored two assignments; an empty table would
        // only give the message.
        page().clearClicked();
        EXPECT_EQ (clear.getButtonText(), "CONFIRM CLEAR");
        disarm->triggerClick();
        VondUiTest::pump (15);
        // Closes what the button opened, a menu or the dialog, so that the next pass starts from
        // the plain page.
        juce::PopupMenu::dismissAllActiveMenus();
        page().mapDialog.close();
        EXPECT_FALSE (page().clearArmed) << disarm->getButtonText();
        EXPECT_EQ (clear.getButtonText(), "CLEAR ASSIGNMENTS");
    }

    // The lapse of a disarmed arming leaves a later arming alone; a lapse ends its own arming.
    page().clearClicked();
    page().disarmClear();
    // Counting from the first arming, the second comes at 2000 ms and is checked at 4300, when it
    // is 2300 old. After 2000 more it must have lapsed, so the lapse time has to lie between 2300
    // and 4300 ms for these pumps to work.
    VondUiTest::pump (2000);
    page().clearClicked();
    VondUiTest::pump (2300);
    EXPECT_EQ (clear.getButtonText(), "CONFIRM CLEAR");
    VondUiTest::pump (2000);
    EXPECT_EQ (clear.getButtonText(), "CLEAR ASSIGNMENTS");
    EXPECT_FALSE (page().clearArmed);
    EXPECT_EQ (processor().midiCc.midiCcAssignedCount.load(), 2);
}

TEST_F (MidiPageTest, RowCommandsAreNamedUndoStepsAndRedrawOnTheNextPoll)
{
    assign (2, 21, cutoff, 5);
    page().refresh();
    auto& row = *page().rows[2];

    row.enableButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (undoName(), "Disable MIDI assignment: " + cutoff);
    EXPECT_EQ (processor().midiCc.getSlot (2), (Slot { 21, 5, index (cutoff), false, true, false }));
    // The command changes the table only; poll notices the change and redraws the row.
    page().poll();
    EXPECT_FALSE (row.enabled);
    EXPECT_EQ (row.enableButton.getButtonText(), "ENABLE");

    row.enableButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (undoName(), "Enable MIDI assignment: " + cutoff);
    page().poll();
    EXPECT_EQ (row.enableButton.getButtonText(), "DISABLE");

    row.deleteButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (undoName(), "Delete MIDI assignment: " + cutoff);
    page().poll();
    EXPECT_FALSE (row.assigned);
    EXPECT_EQ (page().countLabel.getText(), "0 OF 32 SLOTS ASSIGNED");
    undo();
    page().poll();
    EXPECT_TRUE (row.assigned);

    // A stale row (the table changed under it) does nothing.
    processor().setMidiCcSlot (2, { 21, 5, index (cutoff), false, true, false });
    // No poll has run since the table changed, so the row still shows the assignment as enabled.
    row.toggleEnabled();
    EXPECT_FALSE (processor().midiCc.getSlot (2).enabled);
}

TEST_F (MidiPageTest, TogglesWriteTheSettingsAndGlobalCarriesTheMapToTheNextProcessor)
{
    auto& presets = page().saveWithPresetsButton;
    presets.triggerClick();
    VondUiTest::pump (15);
    EXPECT_TRUE (presets.getToggleState());
    EXPECT_EQ (page().statusLabel.getText(), "MIDI assignments WILL be saved with presets.");
    // Reads the file back instead of the button, so the setting must be on disk as soon as the
    // click is handled.
    EXPECT_TRUE (VondMidiCc::readMidiSettings (VondMidiCc::midiSettingsFile()).saveWithPresets);
    presets.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (page().statusLabel.getText(), "MIDI assignments will NOT be saved with presets.");
    EXPECT_FALSE (VondMidiCc::readMidiSettings (VondMidiCc::midiSettingsFile()).saveWithPresets);

    assign (9, 33, mix, 2);
    page().refresh();
    page().globalButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (page().statusLabel.getText(), "GLOBAL ON: this MIDI map is retained across sessions.");
    EXPECT_TRUE (VondMidiCc::globalMidiMapFile().existsAsFile());
    // A change while GLOBAL is on rewrites the global map.
    page().rows[9]->enableButton.triggerClick();
    VondUiTest::pump (15);
    {
        // Built while the rig's processor still runs, so it can get the map only from the files,
        // including the enabled flag switched off just before.
        VondMurvAudioProcessor next;
        EXPECT_TRUE (next.midiCc.globalMidiMapEnabled);
        // Maps load renumbered from the first slot.
        EXPECT_EQ (next.midiCc.getSlot (0), (Slot { 33, 2, index (mix), false, true, false }));
    }
    page().globalButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_EQ (page().statusLabel.getText(), "GLOBAL OFF: MIDI assignments are saved with the host project only.");
    EXPECT_FALSE (VondMidiCc::readMidiSettings (VondMidiCc::midiSettingsFile()).globalMidiMap);

    // Reopening the window shows the toggles as the table holds them.
    processor().midiCc.setSaveMidiWithPresets (true);
    rig->editor->settingsLayer.showSettings();
    rig->editor->settingsLayer.content->showTopPage (1);
    EXPECT_TRUE (presets.getToggleState());
    EXPECT_FALSE (page().globalButton.getToggleState());
}

// FOLDER creates the folder and hands its path to the opener, which starts xdg-open without a
// shell (its own tests cover the argument list); a HOME holding "$(...)" runs nothing.
TEST_F (MidiPageTest, FolderCreatesTheFolderAndRunsNoShell)
{
    // HOME belongs to the whole process, so it is kept here and put back near the end. EXPECT lets
    // the test run on to that point after a failure; a failing ASSERT would return early and leave
    // later tests with the odd home.
    const juce::String oldHome (std::getenv ("HOME"));
    // A shell given this path would run touch and leave a file called marker.
    const auto oddHome = juce::File (oldHome).getChildFile ("home $(touch marker) x");
    oddHome.createDirectory();
    ::setenv ("HOME", oddHome.getFullPathName().toRawUTF8(), 1);
    const auto folder = VondMurvAudioProcessor::midiMapFolder();
    EXPECT_TRUE (folder.getFullPathName().startsWith (oddHome.getFullPathName()));

    page().folderClicked();
    EXPECT_TRUE (folder.isDirectory());
    const auto status = page().statusLabel.getText();
    // Whether an opener can be started depends on the machine, so both outcomes pass.
    EXPECT_TRUE (status == "Opened  " + folder.getFullPathName() || status == "Could not open  " + folder.getFullPathName()) << status;
    // Gives a started process time to leave its marker before the search in the places where it
    // could appear.
    VondUiTest::pump (300);

    ::setenv ("HOME", oldHome.toRawUTF8(), 1);
    for (const auto& where : { juce::File (oldHome), oddHome, juce::File::getCurrentWorkingDirectory() })
        EXPECT_FALSE (where.getChildFile ("marker").exists()) << where.getFullPathName();
    oddHome.deleteRecursively();
}

TEST_F (MidiPageTest, SetMenuListsTheChainInOrderWithNumberedDuplicates)
{
    // Puts slot 3 first and then gives slot 5 the same type, so that the order and the numbering
    // of duplicates both show.
    processor().setOrderProperty ({ 3, 0, 1, 2, 4, 5, 6, 7, 8, 9 }, nullptr);
    processor().setSlotType (5, processor().chainSlotType (3), false);
    const auto entries = items (page().buildSetMenu (7));
    ASSERT_EQ (entries.size(), 12u);
    EXPECT_TRUE (entries[0].header);
    EXPECT_EQ (entries[0].text, "SLOT 8: CHOOSE AN EFFECT");
    EXPECT_EQ (entries[1].id, 1);
    EXPECT_EQ (entries[1].text, "GLOBAL  (Input, MURV, Limit, Output)");
    // An id is 100 plus the slot index, whatever the position: slot 3 comes first as 103 and slot
    // 0 follows as 100.
    EXPECT_EQ (entries[2].id, 103);
    EXPECT_EQ (entries[2].text, "1.  " + processor().displayNameForSlot (3));
    EXPECT_EQ (entries[3].id, 100);
    EXPECT_TRUE (processor().displayNameForSlot (3).endsWith (" 1"));
    EXPECT_TRUE (processor().displayNameForSlot (5).endsWith (" 2"));
}

TEST_F (MidiPageTest, ParameterMenuGroupsByTabAndMarksControllers)
{
    juce::String header;
    juce::StringArray tabs;
    // -1 asks for the global parameters; header and tabs are filled by the call and then handed to
    // the menu builder.
    const auto global = page().choicesFor (-1, header, tabs);
    ASSERT_EQ (global.size(), 4u);
    EXPECT_EQ (global[1].parameterId, "murv");
    const auto globalItems = items (page().buildParameterMenu (0, header, tabs, global));
    EXPECT_EQ (globalItems[0].text, "SLOT 1:  GLOBAL");
    EXPECT_EQ (globalItems[1].text, juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x80  BACK TO EFFECTS")));
    EXPECT_EQ (std::count_if (globalItems.begin(), globalItems.end(), [] (const Item& i) { return i.header; }), 1);

    // One slot of a type with several tabs and one with a single tab.
    int multi = -1, single = -1;
    // Stops as soon as both kinds are found; until then each match overwrites the former one of
    // its kind.
    for (int t = 0; t < VondEffects::numTypes && (multi < 0 || single < 0); ++t)
        (VondEffects::tabNames ((VondEffects::Type) t).size() > 1 ? multi : single) = t;
    ASSERT_TRUE (multi >= 0 && single >= 0);
    processor().setSlotType (1, (VondEffects::Type) multi, false);
    processor().setSlotType (2, (VondEffects::Type) single, false);

    const auto grouped = page().choicesFor (1, header, tabs);
    const auto groupedItems = items (page().buildParameterMenu (0, header, tabs, grouped));
    juce::StringArray headers;
    for (const auto& item : groupedItems)
        if (item.header)
            headers.add (item.text);
    EXPECT_EQ (headers.size(), tabs.size() + 1);
    EXPECT_EQ (headers[1], tabs[0].toUpperCase());
    int shown = 0;
    // Ids below 100 are commands such as BACK, so counting from 100 up counts the parameters.
    for (const auto& item : groupedItems)
        shown += item.id >= 100 ? 1 : 0;
    EXPECT_EQ (shown, (int) grouped.size());

    const auto plain = page().choicesFor (2, header, tabs);
    const auto plainItems = items (page().buildParameterMenu (0, header, tabs, plain));
    EXPECT_EQ (std::count_if (plainItems.begin(), plainItems.end(), [] (const Item& i) { return i.header; }), 1);

    // Marks: the lowest slot with a controller wins, disabled slots count.
    const auto first = plain[0].parameterId, second = plain[1].parameterId;
    // The first parameter is held by slots 3 and 9; slot 3 is lower and wins with pitch bend
    // although it is disabled. The second shares CC 74 with slot 9 and is still marked, through
    // slot 12.
    processor().setMidiCcSlot (9, { 74, 0, index (first), false, true, true });
    processor().setMidiCcSlot (3, { VondMidiCc::pitchBendCode, 0, index (first), false, true, false });
    processor().setMidiCcSlot (12, { 74, 0, index (second), false, true, true });
    const auto marked = items (page().buildParameterMenu (0, header, tabs, plain));
    const auto textOf = [&marked] (int id) { for (auto& i : marked) if (i.id == id) return i.text; return juce::String(); };
    EXPECT_EQ (textOf (100), plain[0].name + "   [PB]");
    EXPECT_EQ (textOf (101), plain[1].name + "   [CC74]");
    EXPECT_EQ (textOf (102), plain[2].name);
}

TEST_F (MidiPageTest, ChoosingAParameterRepointsOrArmsLearning)
{
    assign (0, 10, cutoff);
    assign (3, 11, mix);
    const std::vector<MidiSettingsPage::SetChoice> choices { { mix, "Mix", 0 }, { "noSuchParameter", "Nothing", 0 } };

    // Id 100 is the first choice. Slot 0 keeps CC 10 and takes over mix, and slot 3, which held
    // mix, is emptied in the same step, so the single undo below restores both.
    page().parameterMenuChosen (0, 100, choices, nullptr);
    EXPECT_EQ (undoName(), "MIDI assignment 1: " + mix);
    EXPECT_EQ (processor().midiCc.getSlot (0), (Slot { 10, 0, index (mix), false, true, true }));
    EXPECT_EQ (processor().midiCc.getSlot (3), Slot {});
    EXPECT_EQ (page().statusLabel.getText(), "SLOT 1 NOW CONTROLS MIX  (Undo restores it)");
    undo();
    EXPECT_EQ (processor().midiCc.getSlot (0).target, index (cutoff));
    EXPECT_EQ (processor().midiCc.getSlot (3).target, index (mix));

    page().parameterMenuChosen (0, 101, choices, nullptr);
    EXPECT_EQ (page().statusLabel.getText(), "That parameter can't be assigned.");
    // Emptied so that a message from any of the ignored results would show.
    page().statusLabel.setText ({}, juce::dontSendNotification);
    // 0 is what a dismissed menu returns, and 102 is the first id past the two choices.
    for (const int ignored : { 0, -1, 102, 999 })
        page().parameterMenuChosen (0, ignored, choices, nullptr);
    page().parameterMenuChosen (0, 1, choices, nullptr);   // BACK without an anchor
    EXPECT_TRUE (page().statusLabel.getText().isEmpty());

    // BACK reopens the first menu at its anchor.
    page().parameterMenuChosen (0, 1, choices, &page().rows[0]->setButton);
    VondUiTest::pump (30);
    // Returns true only when a menu was open, which shows that BACK put one up.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (MidiPageTest, AnEmptySlotLearnsFromTheNextController)
{
    const std::vector<MidiSettingsPage::SetChoice> choices { { mix, "Mix", 0 } };
    // The version counter shows whether the table was touched: arming alone must leave it as it
    // was.
    const auto versionBefore = processor().midiCc.midiCcVersion.load();
    page().parameterMenuChosen (4, 100, choices, nullptr);
    EXPECT_EQ (processor().midiCc.midiCcVersion.load(), versionBefore);
    EXPECT_EQ (page().statusLabel.getText(), "SLOT 5: MOVE A MIDI CONTROLLER FOR MIX");
    page().poll();
    EXPECT_TRUE (page().rows[4]->learning);
    EXPECT_EQ (page().rows[4]->targetText, processor().apvts.getParameter (mix)->getName (128));

    rig->send ({ juce::MidiMessage::controllerEvent (2, 20, 64) });
    // The learned slot may take several turns of the message loop to appear, hence a wait of up to
    // 2000 ms instead of one fixed pump.
    ASSERT_TRUE (VondUiTest::pumpUntil ([this] { return processor().midiCc.getSlot (4).cc == 20; }, 2000));
    page().poll();
    EXPECT_FALSE (page().rows[4]->learning);
    EXPECT_EQ (page().statusLabel.getText(), "SLOT 5 LEARNED:  CC 20 (ch 2)  >  "
                                                 + processor().parameterList[(size_t) index (mix)]->getName (128));
    EXPECT_EQ (undoName(), "MIDI Learn: " + mix);
}
