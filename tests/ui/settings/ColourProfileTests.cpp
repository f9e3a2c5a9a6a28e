/*
 * Checks how colour profiles are saved, listed and loaded, first through the settings page's
 * dialog and then through the file functions alone. The dialog tests share a fixture that types
 * names, clicks the action button and looks at the files, the labels and the theme manager's
 * settings. They work in the folder the dialog itself uses, so it is deleted before and after each
 * test. Several tests change a hue between saving and loading, which shows whether a file was
 * really written or read.
 */
#include "ui/settings/SettingsTestSupport.h"

#include "theme/ColourProfile.h"

#include <sys/stat.h>

using namespace VondSettingsTest;
using Dialog = UiSettingsPage::ColourProfileDialog;

namespace
{
struct ColourProfileTest : ::testing::Test
{
    // Clears the folder here as well as in TearDown, because a run that stopped halfway may have
    // left files behind. The theme is reset so that each test starts from the same colours.
    void SetUp() override
    {
        resetTheme (*page.manager);
        folder.deleteRecursively();
        page.setBounds (0, 0, 724, 504);
    }
    void TearDown() override { folder.deleteRecursively(); }

    Dialog& dialog() { return *page.profileDialog; }

    // Sets the name without a change message, so that only the click acts. If the file already
    // exists, the dialog stays open and asks.
    void saveAs (const juce::String& typed)
    {
        dialog().showForSave();
        dialog().nameEditor.setText (typed, false);
        click (dialog().actionButton);
    }

    // Creates the folder first, since SetUp removed it and a test may write before anything was
    // saved. A failed ASSERT leaves only this helper, not the calling test.
    void writeFile (const juce::String& name, const juce::String& text)
    {
        ASSERT_TRUE (folder.createDirectory());
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText (text));
    }

    // Names in the order of the dialog's rows, so a test can check the sorting and pick a row by
    // its index.
    juce::StringArray listed()
    {
        juce::StringArray names;
        for (const auto& file : dialog().files)
            names.add (file.getFileNameWithoutExtension());
        return names;
    }

    UiSettingsPage page;
    const juce::File folder = VondTheme::Manager::colourProfileFolder();
};
} // namespace

TEST_F (ColourProfileTest, TypedNamesStayPlainFilesInTheColoursFolder)
{
    struct Case { const char* typed; const char* file; };
    // A blank name gets the default, outer spaces go, and each character unfit for a file name
    // becomes one underscore. A leading dot or tilde is replaced too. What follows the last dot
    // gives way to the extension: "Dawn.2" becomes "Dawn", and "a/../b" becomes "a_.._b" and then
    // "a_." plus ".vmcolours".
    const Case cases[] {
        { "", "VondMurv Colours.vmcolours" },
        { "   ", "VondMurv Colours.vmcolours" },
        { "  Dusk  ", "Dusk.vmcolours" },
        { "a/b:c*d?e\"f<g>h|i\\j", "a_b_c_d_e_f_g_h_i_j.vmcolours" },
        { "Dawn.2", "Dawn.vmcolours" },
        { "a__b", "a__b.vmcolours" },
        { "..", "_.vmcolours" },
        { ".", "_.vmcolours" },
        { "~", "_.vmcolours" },
        { "~root", "_root.vmcolours" },
        { ".hidden", "_hidden.vmcolours" },
        { "a/../b", "a_..vmcolours" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        // With the folder gone, the save has to create it, and the one entry found afterwards must
        // come from this case.
        folder.deleteRecursively();
        saveAs (c.typed);
        EXPECT_FALSE (dialog().isVisible());
        // Searches subfolders and counts folders too, so a name that made a directory on the way
        // would raise the count above one.
        const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, true);
        ASSERT_EQ (files.size(), 1);
        EXPECT_EQ (files[0].getParentDirectory(), folder);
        EXPECT_EQ (files[0].getFileName(), c.file);
        // The status names the file as written, not the text as typed.
        EXPECT_EQ (page.statusLabel.getText(), "SAVED COLOUR PROFILE:  " + files[0].getFileNameWithoutExtension());
    }

    folder.deleteRecursively();
    saveAs (juce::String::repeatedString ("x", 120));
    // The limit of 96 characters applies to the name before the extension is added.
    EXPECT_TRUE (folder.getChildFile (juce::String::repeatedString ("x", 96) + ".vmcolours").existsAsFile());
}

TEST_F (ColourProfileTest, OverwriteNeedsASecondClickAndAnEditDisarmsIt)
{
    saveAs ("Dawn");
    const auto target = folder.getChildFile ("Dawn.vmcolours");
    ASSERT_TRUE (target.existsAsFile());
    // The first file holds the old hue, so reading hue 0 back tells whether the overwrite has
    // happened.
    page.manager->setFamilyHue (0, 77.0f);

    saveAs ("Dawn");
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().actionButton.getButtonText(), "OVERWRITE");
    EXPECT_EQ (dialog().pathLabel.getText(), "CONFIRM OVERWRITE:  Dawn");

    // An edit cancels the question, even one that comes back to the same name.
    dialog().nameEditor.setText ("Dawn2", true);
    dialog().nameEditor.setText ("Dawn", true);
    // The editor sends its change message through the message queue, so the dialog hears of the
    // edit only once the queue runs.
    VondUiTest::pump (40);
    EXPECT_FALSE (dialog().confirmOverwrite);
    EXPECT_EQ (dialog().actionButton.getButtonText(), "SAVE");
    click (dialog().actionButton);
    EXPECT_EQ (dialog().actionButton.getButtonText(), "OVERWRITE");
    // The click after the edit only asks again; the file must still hold its old hue.
    EXPECT_NE (VondColourRecall::readColourProfileFile (target)->hues[0], 77.0f);

    // The return key does the same as the button, so here it is the confirming second step.
    dialog().nameEditor.onReturnKey();
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (VondColourRecall::readColourProfileFile (target)->hues[0], 77.0f);

    // A folder of the target's name cannot be written over.
    ASSERT_TRUE (folder.getChildFile ("Box.vmcolours").createDirectory());
    saveAs ("Box");
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().pathLabel.getText(),
               "Could not save the colour profile to " + folder.getChildFile ("Box.vmcolours").getFullPathName());
}

TEST_F (ColourProfileTest, ListsNaturallyAndLoadsTheSelection)
{
    dialog().showForLoad();
    // The folder does not exist yet; the dialog must still open and report zero.
    EXPECT_EQ (dialog().pathLabel.getText(), "0 colour profiles in  " + folder.getFullPathName());
    saveAs ("profile 10");
    dialog().showForLoad();
    EXPECT_EQ (dialog().pathLabel.getText(), "1 colour profile in  " + folder.getFullPathName());

    // "Profile 2" and "alpha" are saved with this hue, while "profile 10" was saved before it and
    // keeps the default.
    page.manager->setFamilyHue (2, 12.5f);
    saveAs ("Profile 2");
    saveAs ("alpha");
    // A folder with the right extension and a file with another one: neither may appear in the
    // list or the count.
    ASSERT_TRUE (folder.getChildFile ("sub.vmcolours").createDirectory());
    writeFile ("notes.txt", "not a profile");
    // Moves the hue away from both saved values, so a load cannot pass by leaving the theme alone.
    page.manager->setFamilyHue (2, 300.0f);

    dialog().showForLoad();
    // Numbers compare by value and case is ignored, so 2 comes before 10 and "Profile" sorts
    // beside "profile".
    EXPECT_EQ (listed(), juce::StringArray ({ "alpha", "Profile 2", "profile 10" }));
    EXPECT_EQ (dialog().pathLabel.getText(), "3 colour profiles in  " + folder.getFullPathName());
    EXPECT_EQ (dialog().actionButton.getButtonText(), "LOAD");
    EXPECT_TRUE (dialog().refreshButton.isVisible() && dialog().list.isVisible() && ! dialog().nameEditor.isVisible());

    click (dialog().actionButton);
    EXPECT_EQ (dialog().pathLabel.getText(), "Select a colour profile first.");
    EXPECT_TRUE (dialog().isVisible());

    dialog().list.selectRow (1);
    click (dialog().actionButton);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (page.manager->settings.hue[2], 12.5f);
    EXPECT_EQ (page.statusLabel.getText(), "LOADED COLOUR PROFILE:  Profile 2");

    // A double click loads the row it selected; REFRESH clears the selection.
    dialog().showForLoad();
    dialog().list.selectRow (2);
    // The handler is called directly, so the row is selected first, as the first click of a real
    // double click would do.
    dialog().listBoxItemDoubleClicked (2, mouseEvent (dialog().list, { 10.0f, 70.0f }, leftButton, 2));
    EXPECT_EQ (page.statusLabel.getText(), "LOADED COLOUR PROFILE:  profile 10");
    EXPECT_EQ (page.manager->settings.hue[2], VondTheme::Settings {}.hue[2]);
    dialog().showForLoad();
    dialog().list.selectRow (0);
    click (dialog().refreshButton);
    EXPECT_EQ (dialog().list.getSelectedRow(), -1);
}

TEST_F (ColourProfileTest, CraftedFilesAreRefusedAndChangeNothing)
{
    const auto before = page.manager->settings;
    const juce::String invalid ("That file is not a valid VondMurv colour profile: ");
    // The leading letters fix the order of the rows, which the loop below goes through by index.
    writeFile ("a other tag.vmcolours", "<VondMurvUiSettings hueCyan=\"10\"/>");
    // The document type names /dev/zero, a device that never ends; a parser that followed it would
    // not come back.
    writeFile ("b doctype.vmcolours", "<?xml version=\"1.0\"?>\n<!DOCTYPE VondMurvColours SYSTEM \"/dev/zero\">\n<VondMurvColours hueCyan=\"10\"/>");
    writeFile ("c empty.vmcolours", "");
    // Opening a pipe for reading normally waits for a writer, and there is none here. The file's
    // kind must therefore be checked before it is opened, or the test would hang.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("d pipe.vmcolours").getFullPathName().toRawUTF8(), 0600), 0);

    dialog().showForLoad();
    // The pipe is no regular file, so it is not listed; were it chosen it would still be refused.
    EXPECT_EQ (listed(), juce::StringArray ({ "a other tag", "b doctype", "c empty" }));
    for (int row = 0; row < 3; ++row)
    {
        dialog().list.selectRow (row);
        click (dialog().actionButton);
        EXPECT_EQ (dialog().pathLabel.getText(), invalid + dialog().files[(size_t) row].getFileName());
        EXPECT_TRUE (dialog().isVisible());
    }
    // Puts the pipe into the dialog's files by hand, as it is never listed. The list box has to be
    // told of the new row before row 3 can be selected.
    dialog().files.push_back (folder.getChildFile ("d pipe.vmcolours"));
    dialog().list.updateContent();
    dialog().list.selectRow (3);
    click (dialog().actionButton);
    EXPECT_EQ (dialog().pathLabel.getText(), invalid + "d pipe.vmcolours");
    // After four refused loads hues and brightness must equal the copy taken at the start, so no
    // part of a refused file may be applied.
    EXPECT_EQ (page.manager->settings.hue, before.hue);
    EXPECT_EQ (page.manager->settings.bright, before.bright);
}

TEST (ColourProfileFile, ReadsWhatItWritesAndFillsTheGaps)
{
    const juce::TemporaryFile temporary (".vmcolours");
    const auto& file = temporary.getFile();

    VondColourRecall::Colours colours { VondColourRecall::designHues(), { 1.0f, 0.5f, 1.4999f, 0.0f } };
    // 0.1 has no exact binary form, and the comparison below is exact, so the file must carry
    // enough digits to give back the same float.
    colours.hues[2] = 0.1f;
    ASSERT_TRUE (VondColourRecall::writeColourProfileFile (colours, file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<VondMurvColours version=\"1\" hueCyan=\"198.1818389892578\""));
    EXPECT_TRUE (text.contains ("brightCyan=\"1.0\""));
    const auto read = VondColourRecall::readColourProfileFile (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->hues, colours.hues);
    EXPECT_EQ (read->gains, colours.gains);

    struct Case { const char* text; std::array<float, 4> hues, gains; };
    const auto design = VondColourRecall::designHues();
    // A hue that is missing or not finite takes its design value, a gain takes 1; 1e39 counts as
    // infinite because it is beyond the range of a float. Finite hues are limited to 0 to 360, so
    // -20 gives 0 and 400 gives 360, while gains of 7 and -3 pass unchanged. Text such as "x"
    // reads as 0. The tag may differ in case, the attribute names may not.
    const Case cases[] {
        { "<vondMURVcolours/>", design, { 1, 1, 1, 1 } },
        { "<VondMurvColours hueCyan=\"nan\" huePurple=\"inf\" hueMagenta=\"-inf\" brightCyan=\"nan\" brightPurple=\"inf\" brightBackground=\"1e39\"/>",
          design, { 1, 1, 1, 1 } },
        { "<VondMurvColours hueCyan=\"-20\" huePurple=\"400\" hueMagenta=\"x\" hueBackground=\"12.5\" brightCyan=\"7\" brightMagenta=\"-3\"/>",
          { 0.0f, 360.0f, 0.0f, 12.5f }, { 7, 1, -3, 1 } },
        { "<VondMurvColours HUECYAN=\"50\"/>", design, { 1, 1, 1, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        ASSERT_TRUE (file.replaceWithText (c.text));
        const auto loaded = VondColourRecall::readColourProfileFile (file);
        ASSERT_TRUE (loaded.has_value());
        EXPECT_EQ (loaded->hues, c.hues);
        EXPECT_EQ (loaded->gains, c.gains);
    }
    // The tag has to match as a whole; a longer name that merely starts with it is refused.
    ASSERT_TRUE (file.replaceWithText ("<VondMurvColoursX/>"));
    EXPECT_FALSE (VondColourRecall::readColourProfileFile (file).has_value());
}
