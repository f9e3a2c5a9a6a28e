/*
 * Drives the preset layer of a real editor through its browser and its save dialog. In the
 * browser, selecting a row loads that preset at once as an audition. Load then keeps the sound,
 * while Cancel brings back the state from before the browser was opened. The tests compare
 * serialised processor states to see whether the sound changed, and put their own preset files
 * into temporary folders. Buttons clicked with triggerClick act later through the message loop, so
 * those checks wait, whereas direct calls can be checked at once.
 */
#include "support/ProcessorHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;
using Tab = PresetDialogLayer::BrowserTab;
using Mode = PresetDialogLayer::Mode;

namespace
{
// Two processors' sounds or two moments of one are compared through these bytes, so a changed
// parameter shows up without naming it.
juce::MemoryBlock stateOf (VondMurvAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.writeState (block);
    return block;
}

// A fresh folder for one test's user presets.
struct PresetFolder
{
    PresetFolder() { folder.createDirectory(); }
    ~PresetFolder() { folder.deleteRecursively(); }

    // With a processor the file holds that processor's current state. Without one it holds plain
    // text, which serves as a damaged preset or as an unrelated file.
    juce::File add (const juce::String& fileName, VondMurvAudioProcessor* from = nullptr)
    {
        const auto file = folder.getChildFile (fileName);
        // The temporary block lives until the end of the full expression, so the pointer stays
        // valid during the write.
        if (from != nullptr)
            file.replaceWithData (stateOf (*from).getData(), stateOf (*from).getSize());
        else
            file.replaceWithText ("not a preset");
        return file;
    }

    // The random name keeps tests that run at the same time out of each other's folders, which
    // matters because the destructor deletes the whole folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("vond-presets-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
};

// Selecting the row is enough to start the audition, and it happens within this call, so callers
// check the status right away.
void click (PresetDialogLayer& layer, int row) { layer.presetList.selectRow (row); }
juce::String status (PresetDialogLayer& layer) { return layer.statusLabel.getText(); }
} // namespace

TEST (PresetBrowser, LoadOpensTheFactoryListWithNothingSelected)
{
    EditorRig rig;
    auto& e = rig.open();
    e.loadButton.triggerClick();
    // An assertion that ends the test here, because the checks below mean nothing while the layer
    // is hidden.
    ASSERT_TRUE (VondUiTest::pumpUntil ([&e] { return e.presetLayer.isVisible(); }, 2000));

    auto& layer = e.presetLayer;
    EXPECT_EQ (layer.getMode(), Mode::browser);
    EXPECT_EQ (layer.getBrowserTab(), Tab::factoryTab);
    EXPECT_EQ (layer.getPresetFolder(), VondMurvAudioProcessorEditor::userPresetFolder());
    EXPECT_TRUE (layer.getPresetFolder().isDirectory());
    // This count and the first name follow the embedded bank, so they change when factory presets
    // are added, removed or renamed.
    EXPECT_EQ (layer.getNumRows(), 66);
    EXPECT_EQ (layer.getFactoryPresets().front().name, "Amber Low-Pass Drift");
    EXPECT_EQ (status (layer), "66 embedded factory presets");
    EXPECT_EQ (layer.titleLabel.getText(), "VONDMURV PRESET BROWSER");
    EXPECT_EQ (layer.actionButton.getButtonText(), "LOAD");
    EXPECT_EQ (layer.presetList.getNumSelectedRows(), 0);
    EXPECT_TRUE (layer.factoryButton.getToggleState());
    EXPECT_FALSE (layer.refreshButton.isVisible());
    EXPECT_FALSE (layer.nameEditor.isVisible());

    layer.setFactoryPresets ({});   // a bank that did not parse
    EXPECT_EQ (layer.getNumRows(), 0);
    EXPECT_EQ (status (layer), "0 embedded factory presets");
}

// The audition already loads the preset, so Load has nothing more to apply. It closes the layer
// and must leave the state as it is.
TEST (PresetBrowser, AClickAuditionsAndLoadKeepsIt)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& p = *rig.processor;
    int refreshes = 0;
    // Replaces the layer's callback with a counter, to show that one click reports exactly one
    // loaded state.
    e.presetLayer.onStateLoaded = [&refreshes] { ++refreshes; };
    e.openPresetBrowser();
    auto& layer = e.presetLayer;

    click (layer, 1);
    const auto name = layer.getFactoryPresets()[1].name;
    EXPECT_EQ (status (layer), "AUDITIONING:  " + name);
    EXPECT_TRUE (layer.hasAuditioned());
    EXPECT_EQ (refreshes, 1);

    // A second processor loads the same data without the browser and serves as the expected result
    // for the chain order and the slot types.
    VondMurvAudioProcessor reference;
    const auto& data = layer.getFactoryPresets()[1].data;
    ASSERT_TRUE (reference.loadPresetFromData (data.getData(), (int) data.getSize()));
    EXPECT_EQ (p.chainOrder(), reference.chainOrder());
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (p.chainSlotType (slot), reference.chainSlotType (slot)) << slot;

    const auto kept = stateOf (p);
    layer.actionButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&layer] { return ! layer.isVisible(); }, 2000));
    EXPECT_EQ (layer.getMode(), Mode::hidden);
    EXPECT_EQ (stateOf (p), kept);
    // With the flag cleared, the layer no longer counts the kept sound as an audition.
    EXPECT_FALSE (layer.hasAuditioned());
}

TEST (PresetBrowser, CancelRestoresTheSoundFromBeforeBrowsing)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& p = *rig.processor;
    auto& layer = e.presetLayer;

    // Without an audition the state and the undo history stay untouched.
    p.undoManager.beginNewTransaction ("edit");
    VondTest::setPlain (p, "inputDb", 3.0f);
    const auto before = stateOf (p);
    e.openPresetBrowser();
    layer.cancel();
    EXPECT_FALSE (layer.isVisible());
    EXPECT_EQ (stateOf (p), before);
    EXPECT_TRUE (p.undoManager.canUndo());

    e.openPresetBrowser();
    // Several auditions in a row show that Cancel goes back to the state before the first one, not
    // to the preset heard just before the last click.
    for (int row : { 0, 5, 9 })
        click (layer, row);
    // Without a real change here the restore check below would pass even if Cancel did nothing.
    ASSERT_NE (stateOf (p), before);
    layer.cancelButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&layer] { return ! layer.isVisible(); }, 2000));
    EXPECT_EQ (stateOf (p), before);
    EXPECT_FLOAT_EQ (VondTest::plain (p, "inputDb"), 3.0f);
    // Cancelling after an audition also empties the undo history, unlike the cancel without one
    // above.
    EXPECT_FALSE (p.undoManager.canUndo());
}

// Nothing is selected when the browser opens, so Load asks for a selection and leaves the browser
// as it was.
TEST (PresetBrowser, LoadWithoutASelectionAsksForOne)
{
    EditorRig rig;
    auto& e = rig.open();
    e.openPresetBrowser();
    e.presetLayer.commitSelectedPreset();
    EXPECT_EQ (status (e.presetLayer), "Select a preset first.");
    EXPECT_TRUE (e.presetLayer.isVisible());
    EXPECT_EQ (e.presetLayer.getMode(), Mode::browser);
}

TEST (PresetBrowser, UserTabListsThePresetFilesOfTheFolder)
{
    EditorRig rig;
    auto& layer = rig.open().presetLayer;
    PresetFolder presets;
    const auto path = presets.folder.getFullPathName();

    layer.openBrowser (presets.folder);
    layer.setBrowserTab (Tab::userTab);
    EXPECT_EQ (status (layer), "0 user presets in  " + path);
    EXPECT_TRUE (layer.refreshButton.isVisible());
    EXPECT_TRUE (layer.userButton.getToggleState());
    EXPECT_FALSE (layer.factoryButton.getToggleState());

    presets.add ("Pad 10.vmpreset", rig.processor.get());
    // The file was added after the list was read, so it appears through a refresh.
    layer.refreshButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&layer] { return layer.getNumRows() == 1; }, 2000));
    EXPECT_EQ (status (layer), "1 user preset in  " + path);

    presets.add ("pad 2.vmpreset", rig.processor.get());
    presets.add ("Bass.vmpreset", rig.processor.get());
    presets.add ("notes.txt");
    // A folder with the preset extension must not be listed. Of the five entries now present, it
    // and the text file are left out, which leaves three rows.
    presets.folder.getChildFile ("Old.vmpreset").createDirectory();
    layer.refreshPresetList();
    ASSERT_EQ (layer.getNumRows(), 3);
    EXPECT_EQ (status (layer), "3 user presets in  " + path);
    juce::StringArray names;
    for (const auto& file : layer.getUserPresetFiles())
        names.add (file.getFileNameWithoutExtension());
    // The order ignores case and compares numbers by value. A plain text comparison would put "Pad
    // 10" before "pad 2".
    EXPECT_EQ (names, juce::StringArray ({ "Bass", "pad 2", "Pad 10" }));

    layer.setBrowserTab (Tab::factoryTab);
    EXPECT_FALSE (layer.refreshButton.isVisible());
}

TEST (PresetBrowser, ADamagedPresetFileKeepsTheSoundAndCannotBeLoaded)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& layer = rig.open().presetLayer;
    PresetFolder presets;
    presets.add ("Broken.vmpreset");
    // Saved before the output level is changed below, so this file still holds 0 dB. Broken sorts
    // ahead of it and takes row 0.
    presets.add ("Good.vmpreset", &p);

    layer.openBrowser (presets.folder);
    layer.setBrowserTab (Tab::userTab);
    VondTest::setPlain (p, "outputDb", -4.0f);
    const auto before = stateOf (p);

    click (layer, 0);
    EXPECT_EQ (status (layer), "Could not load preset:  Broken");
    // A failed load must leave the whole state alone, including the -4 dB set just before.
    EXPECT_EQ (stateOf (p), before);
    EXPECT_FALSE (layer.hasAuditioned());

    // The broken row is still selected, so both Load and a double click try it. Neither may close
    // the browser, as there is no sound to keep.
    layer.commitSelectedPreset();
    EXPECT_EQ (status (layer), "Could not load preset:  Broken");
    EXPECT_TRUE (layer.isVisible());
    layer.listBoxItemDoubleClicked (0, VondUiTest::mouseAt (layer, {}, VondUiTest::leftButton));
    EXPECT_TRUE (layer.isVisible());

    click (layer, 1);   // a good one still auditions
    EXPECT_EQ (status (layer), "AUDITIONING:  Good");
    // The level goes from -4 to the 0 dB stored in the file, which shows that the earlier failure
    // did not block later auditions.
    EXPECT_FLOAT_EQ (VondTest::plain (p, "outputDb"), 0.0f);
}

TEST (PresetSaveDialog, SaveOpensWithTheDefaultNameAndWritesTheFile)
{
    EditorRig rig;
    auto& e = rig.open();
    e.saveButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&e] { return e.presetLayer.isVisible(); }, 2000));
    auto& layer = e.presetLayer;
    EXPECT_EQ (layer.getMode(), Mode::saveDialog);
    EXPECT_EQ (layer.titleLabel.getText(), "SAVE VONDMURV PRESET");
    EXPECT_EQ (layer.nameEditor.getText(), "VondMurv Preset");
    EXPECT_EQ (status (layer), VondMurvAudioProcessorEditor::userPresetFolder().getFullPathName());
    EXPECT_EQ (layer.actionButton.getButtonText(), "SAVE");
    EXPECT_FALSE (layer.presetList.isVisible());
    EXPECT_FALSE (layer.factoryButton.isVisible());

    // Reopens the dialog on a temporary folder before anything is saved, so the test does not
    // write into the user's own presets.
    PresetFolder presets;
    layer.openSaveDialog (presets.folder);
    // A name made of blanks counts as empty and falls back to the default name.
    layer.nameEditor.setText ("   ", juce::dontSendNotification);
    layer.saveNamedPreset();
    EXPECT_FALSE (layer.isVisible());
    EXPECT_TRUE (presets.folder.getChildFile ("VondMurv Preset.vmpreset").existsAsFile());
}

TEST (PresetSaveDialog, SavingOverAFileAsksFirstAndEditingTheNameWithdrawsTheQuestion)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto& layer = rig.open().presetLayer;
    PresetFolder presets;
    const auto target = presets.folder.getChildFile ("Pad.vmpreset");
    // The short text marks the old file, so the test can tell whether it has been overwritten.
    target.replaceWithText ("old");

    layer.openSaveDialog (presets.folder);
    layer.nameEditor.setText ("Pad", juce::dontSendNotification);
    layer.saveNamedPreset();
    EXPECT_EQ (status (layer), "CONFIRM OVERWRITE:  Pad");
    EXPECT_EQ (layer.actionButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (target.loadFileAsString(), "old");

    // The part after the dot gives way to the preset extension, so the target is still
    // Pad.vmpreset. This setText does notify, unlike the one above, because the withdrawal depends
    // on the editor reporting a change.
    layer.nameEditor.setText ("Pad.Bright");   // an edit (same file) withdraws the question
    VondUiTest::pump (30);                      // the editor tells of a change asynchronously
    EXPECT_EQ (layer.actionButton.getButtonText(), "SAVE");
    EXPECT_FALSE (layer.isAwaitingOverwrite());
    // The earlier confirmation no longer counts, so this press asks again and the old text stays
    // in the file.
    layer.saveNamedPreset();
    EXPECT_TRUE (layer.isAwaitingOverwrite());
    EXPECT_EQ (target.loadFileAsString(), "old");

    layer.saveNamedPreset();   // the second press writes
    EXPECT_FALSE (layer.isVisible());
    // Loading the file into a fresh processor proves that a valid preset was written, not merely
    // that the old text is gone.
    VondMurvAudioProcessor reloaded;
    EXPECT_TRUE (VondPresets::loadUserPreset (reloaded, target));
    juce::ignoreUnused (p);
}

TEST (PresetSaveDialog, AFileWhereTheFolderShouldBeFailsAndKeepsTheDialogOpen)
{
    EditorRig rig;
    auto& layer = rig.open().presetLayer;
    PresetFolder presets;
    // This entry is a file, so no preset can be created beneath it and the save has to fail.
    const auto notAFolder = presets.add ("Presets");
    layer.openSaveDialog (notAFolder);
    layer.nameEditor.setText ("Lead", juce::dontSendNotification);
    layer.saveNamedPreset();
    EXPECT_EQ (status (layer), "Could not save preset to " + notAFolder.getChildFile ("Lead.vmpreset").getFullPathName());
    EXPECT_TRUE (layer.isVisible());
    // The name is kept so that the user can try again without typing it anew.
    EXPECT_EQ (layer.nameEditor.getText(), "Lead");
}

// The panel is centred, so x = (1220 - 760) / 2 = 230 and y = (760 - 650) / 2 = 55. For the save
// dialog (760 - 235) / 2 = 262.5 becomes 263. In a 400 x 300 layer the browser still takes 480 x
// 390 and hangs over equally on both sides, hence -40 and -45.
TEST (PresetLayer, PanelIsCentredAndSizedForTheMode)
{
    EditorRig rig;
    auto& layer = rig.open().presetLayer;
    PresetFolder presets;
    struct Case { int w, h; bool browser; juce::Rectangle<int> panel; };
    const Case cases[] = {
        { 1220, 760, true, { 230, 55, 760, 650 } },
        { 1220, 760, false, { 230, 263, 760, 235 } },
        { 400, 300, true, { -40, -45, 480, 390 } },
    };
    for (const auto& c : cases)
    {
        if (c.browser)
            layer.openBrowser (presets.folder);
        else
            layer.openSaveDialog (presets.folder);
        layer.setBounds (0, 0, c.w, c.h);
        // setBounds does not call resized when the size stays the same, as between the first two
        // cases, so the layout for the new mode is asked for directly.
        layer.resized();
        EXPECT_EQ (layer.getPanelBounds(), c.panel) << c.w << "x" << c.h << (c.browser ? " browser" : " save");
    }

    // The save dialog stacks title, hint, name field, status and buttons into its 235 pixels.
    layer.openSaveDialog (presets.folder);
    layer.setBounds (0, 0, 1220, 760);
    // With the panel at (230, 263), the name field sits 22 px in from the left and 94 px down, and
    // its width is 760 - 2 * 22 = 716.
    EXPECT_EQ (layer.nameEditor.getBounds(), juce::Rectangle<int> (252, 357, 716, 38));
    EXPECT_EQ (layer.statusLabel.getBounds(), juce::Rectangle<int> (252, 412, 716, 30));
    EXPECT_EQ (layer.cancelButton.getBounds(), juce::Rectangle<int> (871, 445, 94, 32));
}
