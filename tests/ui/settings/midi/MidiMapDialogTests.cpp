/*
 * Checks the dialog that saves and loads MIDI maps as files, driving it through the settings
 * page's buttons or by direct calls. The fixture deletes the real map folder before and after each
 * test. Results are read from the files on disk, the processor's slot table and the dialog's own
 * text. Button clicks and text edits arrive through the message queue, so it is pumped before
 * their effect is checked. Loading must leave one undo step, and a refused file none.
 */
#include "ui/settings/SettingsTestSupport.h"

namespace
{
struct MidiMapDialogTest : ::testing::Test
{
    MidiMapDialogTest()
    {
        folder.deleteRecursively();
        layer.setBounds (0, 0, 1220, 760);
    }
    ~MidiMapDialogTest() override { folder.deleteRecursively(); }

    int index (const juce::String& id) { return processor.parameterIndexById.at (id); }
    juce::String undoName()
    {
        // copyState flushes parameter changes still waiting to reach the state tree, so the undo
        // manager knows the latest step before its name is read.
        processor.apvts.copyState();
        return processor.undoManager.getUndoDescription();
    }
    // Does not pump. When the name is already taken, the dialog is left open, waiting for
    // confirmation.
    void saveAs (const juce::String& name)
    {
        dialog.openForSave();
        dialog.nameEditor.setText (name, true);
        dialog.saveNamedMap();
    }

    // page and dialog refer into layer, and layer to processor, so these members must stay in this
    // order.
    VondMurvAudioProcessor processor;
    RandomisationSettingsLayer layer { processor };
    MidiSettingsPage& page = layer.content->midiPage;
    MidiMapDialog& dialog = page.mapDialog;
    const juce::File folder = VondMurvAudioProcessor::midiMapFolder();
};
} // namespace

TEST_F (MidiMapDialogTest, SavesTheAssignedSlotsUnderACleanName)
{
    // Inversion is on and pickup off, so a mix-up of the two flags would show in the attributes
    // read below.
    processor.setMidiCcSlot (5, { 74, 3, index ("murv"), true, false, true });
    page.saveMapButton.triggerClick();
    VondUiTest::pump (15);
    ASSERT_EQ (dialog.mode, MidiMapDialog::save);
    EXPECT_EQ (dialog.nameEditor.getText(), "VondMurv MIDI Map");
    EXPECT_EQ (dialog.statusLabel.getText(), folder.getFullPathName());
    dialog.primaryButton.triggerClick();
    VondUiTest::pump (15);
    EXPECT_FALSE (dialog.isVisible());
    const auto xml = juce::parseXML (folder.getChildFile ("VondMurv MIDI Map.vmmidimap"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VondMurvMidiMap");
    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* slot = xml->getChildElement (0);
    EXPECT_EQ (slot->getStringAttribute ("targetId"), "murv");
    EXPECT_EQ (slot->getIntAttribute ("cc"), 74);
    EXPECT_EQ (slot->getIntAttribute ("channel"), 3);
    EXPECT_EQ (slot->getIntAttribute ("invert"), 1);
    EXPECT_EQ (slot->getIntAttribute ("pickup"), 0);

    // Runs of underscores shrink to one, and text after the dot goes as if it were an extension:
    // take1.2 is stored as take1.
    const std::pair<const char*, const char*> names[] { { "my/map:1", "my_map_1" }, { "a__b", "a_b" }, { "", "VondMurv MIDI Map" },
                                                         { "take1.2", "take1" } };
    for (const auto& [typed, stored] : names)
    {
        // An existing file would make the save stop to ask, so each name starts without a folder.
        // The last pass leaves take1 behind, which the overwrite check below needs.
        folder.deleteRecursively();
        saveAs (typed);
        EXPECT_TRUE (folder.getChildFile (juce::String (stored) + ".vmmidimap").existsAsFile()) << typed;
    }
    saveAs ("../out");
    for (const auto& file : folder.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.vmmidimap"))
        ADD_FAILURE() << "written beside the folder: " << file.getFullPathName();

    // Overwrite asks once; an edit asks again.
    saveAs ("take1");
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.primaryButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (dialog.statusLabel.getText(), "CONFIRM OVERWRITE:  take1");
    dialog.nameEditor.setText ("take", true);
    VondUiTest::pump (15);
    // The text ends up as it was, yet the question must be asked again: any edit ends the
    // confirmation, even one that is taken back.
    dialog.nameEditor.setText ("take1", true);
    VondUiTest::pump (15);
    EXPECT_EQ (dialog.primaryButton.getButtonText(), "SAVE");
    dialog.saveNamedMap();
    EXPECT_TRUE (dialog.overwritePending);
    dialog.saveNamedMap();
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_FALSE (dialog.overwritePending);
}

TEST_F (MidiMapDialogTest, LoadsAMapAsOneUndoStepAndRefusesWhatIsNoMap)
{
    folder.createDirectory();
    const auto mapXml = [] (const juce::String& root, const juce::String& slots)
    { return "<" + root + ">" + slots + "</" + root + ">"; };
    // Loads as one slot: index 7 is ignored and the entry goes to slot 0, channel 99 is limited to
    // 16, and the second entry is dropped because murv already has a controller.
    folder.getChildFile ("Good 10.vmmidimap").replaceWithText (mapXml ("VondMurvMidiMap",
        "<MidiCcSlot index=\"7\" cc=\"20\" channel=\"99\" targetId=\"murv\"/><MidiCcSlot cc=\"21\" targetId=\"murv\"/>"));
    // Refused for its root tag, though its slot is usable; Broken below has the right tag but a
    // negative controller number.
    folder.getChildFile ("good 2.vmmidimap").replaceWithText (mapXml ("MidiCcMappings", "<MidiCcSlot cc=\"20\" targetId=\"murv\"/>"));
    folder.getChildFile ("Broken.vmmidimap").replaceWithText (mapXml ("VondMurvMidiMap", "<MidiCcSlot cc=\"-1\" targetId=\"murv\"/>"));
    folder.getChildFile ("other.txt").replaceWithText ("x");
    folder.getChildFile ("sub.vmmidimap").createDirectory();

    page.loadMapButton.triggerClick();
    VondUiTest::pump (15);
    ASSERT_EQ (dialog.files.size(), 3u);
    // The order ignores case and compares digits as numbers, so 2 comes before 10. The text file
    // and the folder with the map extension are not listed.
    EXPECT_EQ (dialog.files[0].getFileNameWithoutExtension(), "Broken");
    EXPECT_EQ (dialog.files[1].getFileNameWithoutExtension(), "good 2");
    EXPECT_EQ (dialog.statusLabel.getText(), "3 MIDI maps in  " + folder.getFullPathName());
    dialog.loadSelectedMap();
    EXPECT_EQ (dialog.statusLabel.getText(), "Select a MIDI map first.");

    for (const int refused : { 0, 1 })
    {
        dialog.list.selectRow (refused);
        dialog.primaryButton.triggerClick();
        VondUiTest::pump (15);
        EXPECT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.statusLabel.getText(),
                   "That file is not a valid VondMurv MIDI map: " + dialog.files[(size_t) refused].getFileName());
        EXPECT_EQ (processor.midiCc.midiCcAssignedCount.load(), 0);
    }
    processor.apvts.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo());

    dialog.list.selectRow (2);
    dialog.listBoxItemDoubleClicked (2, VondSettingsTest::mouseEvent (dialog, {}));
    EXPECT_FALSE (dialog.isVisible());
    EXPECT_EQ (undoName(), "Load MIDI map: Good 10");
    EXPECT_EQ (processor.midiCc.getSlot (0), (VondMidiCc::Slot { 20, 16, index ("murv"), false, true, true }));
    EXPECT_EQ (processor.midiCc.midiCcAssignedCount.load(), 1);
    EXPECT_EQ (page.statusLabel.getText(), "LOADED MIDI MAP:  Good 10  (Undo restores the previous map)");
    EXPECT_EQ (page.countLabel.getText(), "1 OF 32 SLOTS ASSIGNED");
    // The undo only turns back the state tree; the slot table follows when it is synced from that
    // state.
    processor.undoManager.undo();
    processor.syncMidiCcMappingsFromState();
    EXPECT_EQ (processor.midiCc.midiCcAssignedCount.load(), 0);

    folder.getChildFile ("Good 10.vmmidimap").deleteFile();
    folder.getChildFile ("Broken.vmmidimap").deleteFile();
    dialog.refreshList();
    EXPECT_EQ (dialog.statusLabel.getText(), "1 MIDI map in  " + folder.getFullPathName());
}

TEST_F (MidiMapDialogTest, EscapeClosesAndThePanelFollowsTheWindow)
{
    // The window lays the dialog over its whole content.
    EXPECT_EQ (dialog.getBounds(), layer.content->getLocalBounds());
    dialog.openForLoad();
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.isVisible());

    struct Case { int w, h; bool load; juce::Rectangle<int> panel; };
    // Panels are centred: (1130 - 640) / 2 gives 245 and (850 - 470) / 2 gives 190. The second
    // case keeps the first one's size, so setBounds triggers no new layout there and opening in
    // save mode must do it.
    const Case cases[] { { 1130, 850, true, { 245, 190, 640, 470 } }, { 1130, 850, false, { 245, 315, 640, 220 } },
                         { 350, 200, true, { 15, 10, 320, 180 } },    { 500, 300, false, { 20, 40, 460, 220 } } };
    for (const auto& c : cases)
    {
        c.load ? dialog.openForLoad() : dialog.openForSave();
        dialog.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (dialog.panelBounds, c.panel) << c.w << " x " << c.h;
        EXPECT_EQ (dialog.cancelButton.getBounds(), juce::Rectangle<int> (c.panel.getRight() - 127, c.panel.getBottom() - 49, 104, 30));
        dialog.close();
    }
}
