/*
 * Builds the matrix page on a test processor and checks its geometry, its controls and what clicks
 * do to the two banks of routes. Most tests use a bare page from the fixture: they fill the
 * matrix, snapshot both banks as text, click, and see which bank changed. The last two tests go
 * through the whole editor and the screenshot command, to show that the page is reachable there
 * and displays the routes of the state.
 */
#include "Screenshot.h"
#include "parameters/ParameterIds.h"
#include "ui/UiTestSupport.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/editor/EditorRig.h"
#include "ui/modulation/MatrixPage.h"
#include "ui/modulation/ModulationTestRig.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace VondParameters;
using VondUiTest::ModulationRig;
using R = juce::Rectangle<int>;

namespace
{
class MatrixPageTest : public VondUiTest::ThemeTest
{
protected:
    // The theme is set up before the page exists and outlives it: TearDown destroys the page
    // first, then lets the base class finish.
    void SetUp() override
    {
        ThemeTest::SetUp();
        page = std::make_unique<MatrixPage> (rig.tree(), *rig.processor, *rig.history);
        page->setSize (1200, 594);
    }
    void TearDown() override
    {
        page.reset();
        ThemeTest::TearDown();
    }

    // Valid for tabs 0 and 1; for another index the bar returns a null pointer, which is
    // dereferenced here.
    juce::Button& tabButton (int tab) { return *page->tabs.getTabbedButtonBar().getTabButton (tab); }

    // A press and release on the component with those buttons, the page hearing the press as
    // the tab buttons' mouse listener.
    void click (juce::Component& c, juce::ModifierKeys mods)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        const auto e = VondUiTest::mouseAt (c, centre, mods, centre);
        c.mouseDown (e);
        // Calling mouseDown directly skips the listeners that JUCE would notify for a real press,
        // so the page is told by hand. For other components it must not be, as it hears presses
        // only from its tab buttons.
        if (&c == &tabButton (0) || &c == &tabButton (1))
            page->mouseDown (e);
        c.mouseUp (e);
    }

    // Every row of both banks an active route to a slot's I|O, each with its own depth.
    void fillRoutes()
    {
        // Depths run from 0.01 on the first row to 0.32 on the last, so no two rows are alike even
        // where source, destination and curve repeat. Locks are not written and keep their state.
        for (int row = 0; row < numMatrixRows; ++row)
        {
            rig.setPlain (modSource[row], (float) (1 + row % 9));
            rig.setPlain (modDestination[row], (float) (704 + row % 10));
            rig.setPlain (modAmount[row], 0.01f * (float) (row + 1));
            rig.setPlain (modCurve[row], (float) (row % 3));
            rig.setPlain (modEnabled[row], 1.0f);
        }
    }

    // Joins five values of each row into one string per bank; row 17 goes to the second, as 17 /
    // 16 is 1. A change to any of them makes the strings differ. Locks are left out.
    std::array<juce::String, 2> bankSnapshots()
    {
        std::array<juce::String, 2> banks;
        for (int row = 0; row < numMatrixRows; ++row)
            for (const auto* ids : { modSource, modDestination, modAmount, modCurve, modEnabled })
                banks[(size_t) row / 16] << rig.plain (ids[row]) << " ";
        return banks;
    }

    // Declared before page, which is built on the rig's tree, processor and history, so the rig is
    // destroyed after it.
    ModulationRig rig;
    std::unique_ptr<MatrixPage> page;
};
} // namespace

TEST_F (MatrixPageTest, LayoutAtTheCompactAndRelaxedSizes)
{
    struct Case
    {
        int w, h;
        // Each rectangle is relative to its own parent: buttons, tiles and tabs to the page, a
        // bank to the tabs, header and rows to the bank.
        R scramble, randomise, page1Lock, page2Lock, firstTile, lastTile, tabs, bank, header, firstRow, lastRow;
    };
    // Tiles are 4 px apart, so the ninth starts at 356 + 8 * 72 = 932 on the compact page and at
    // 356 + 8 * 109 = 1228 on the relaxed one. Rows share what a bank has left below its header,
    // less 6 px at the bottom: 509 - 34 = 475 gives 29 px each, and 689 - 34 = 655 gives 40.
    const Case cases[] = {
        { 1200, 594, { 10, 10, 166, 32 }, { 180, 10, 166, 32 }, { 1010, 10, 88, 32 }, { 1102, 10, 88, 32 },
          { 356, 10, 68, 32 }, { 932, 10, 68, 32 }, { 8, 48, 1184, 538 }, { 1, 29, 1182, 509 }, { 6, 6, 1170, 22 },
          { 6, 28, 1170, 29 }, { 6, 28 + 15 * 29, 1170, 29 } },
        { 1540, 774, { 10, 10, 166, 32 }, { 180, 10, 166, 32 }, { 1350, 10, 88, 32 }, { 1442, 10, 88, 32 },
          { 356, 10, 105, 32 }, { 1228, 10, 105, 32 }, { 8, 48, 1524, 718 }, { 1, 29, 1522, 689 }, { 6, 6, 1510, 22 },
          { 6, 28, 1510, 40 }, { 6, 28 + 15 * 40, 1510, 40 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + "x" + juce::String (c.h));
        page->setSize (c.w, c.h);
        EXPECT_EQ (page->scrambleButton->getBounds(), c.scramble);
        EXPECT_EQ (page->randomiseButton->getBounds(), c.randomise);
        EXPECT_EQ (page->page1LockButton->getBounds(), c.page1Lock);
        EXPECT_EQ (page->page2LockButton->getBounds(), c.page2Lock);
        EXPECT_EQ (page->miniDisplays[0]->getBounds(), c.firstTile);
        EXPECT_EQ (page->miniDisplays[8]->getBounds(), c.lastTile);
        EXPECT_EQ (page->tabs.getBounds(), c.tabs);
        for (auto& bank : page->banks)
        {
            bank->setBounds (c.bank);   // the hidden bank is laid out when its tab is chosen
            EXPECT_EQ (bank->getHeaderArea(), c.header);
            EXPECT_EQ (bank->rows[0]->getBounds(), c.firstRow);
            EXPECT_EQ (bank->rows[15]->getBounds(), c.lastRow);
        }
        EXPECT_EQ (page->banks[0]->getBounds(), c.bank);
    }

    // Too small for its sixteen rows: 22 px each, the last ones cut to what is left.
    auto& bank = *page->banks[0];
    // An even share would be 166 / 16, about 10 px, so the minimum of 22 applies. Row 7 starts at
    // 182 and the usable area ends at 194, which leaves it 12 px; from row 8 on nothing is left.
    bank.setSize (600, 200);
    EXPECT_EQ (bank.rows[0]->getBounds(), R (6, 28, 588, 22));
    EXPECT_EQ (bank.rows[7]->getBounds(), R (6, 28 + 7 * 22, 588, 12));
    EXPECT_EQ (bank.rows[8]->getHeight(), 0);
}

TEST_F (MatrixPageTest, ColumnHeadersSitAcrossTheHeaderArea)
{
    auto& bank = *page->banks[0];
    struct Case { int width; std::array<R, 7> columns; };
    // At width 1182 the usable area ends at 1176, and SIGNED DEPTH stretches between DESTINATION
    // and CURVE with 12 px on either side. At 300 it ends at 294: DESTINATION is cut to 22 px, and
    // SIGNED DEPTH starts at 306 with no width. CURVE keeps its 109 px against the right edge, so
    // it overlaps the columns before it.
    const Case cases[] = {
        { 1182, { R (6, 6, 32, 22), R (38, 6, 30, 22), R (68, 6, 28, 22), R (96, 6, 176, 22), R (272, 6, 280, 22),
                  R (564, 6, 491, 22), R (1067, 6, 109, 22) } },
        // Narrow: each column takes what is left; SIGNED DEPTH has no room.
        { 300, { R (6, 6, 32, 22), R (38, 6, 30, 22), R (68, 6, 28, 22), R (96, 6, 176, 22), R (272, 6, 22, 22),
                 R (306, 6, 0, 22), R (185, 6, 109, 22) } },
    };
    const char* names[] = { "SLOT", "ON", "LOCK", "SOURCE", "DESTINATION", "SIGNED DEPTH", "CURVE" };
    for (const auto& c : cases)
    {
        bank.setSize (c.width, 509);
        const auto columns = bank.columns();
        for (size_t i = 0; i < columns.size(); ++i)
        {
            EXPECT_STREQ (columns[i].text, names[i]);
            EXPECT_EQ (columns[i].bounds, c.columns[i]) << c.width << " " << names[i];
        }
    }
}

TEST_F (MatrixPageTest, TabsButtonsAndLocksAreBuiltAsDescribed)
{
    EXPECT_EQ (page->tabs.getTabNames(), juce::StringArray ({ "MATRIX 1-16", "MATRIX 17-32" }));
    EXPECT_EQ (page->tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (page->tabs.getTabContentComponent (0), page->banks[0].get());
    EXPECT_EQ (page->tabs.getTabContentComponent (1), page->banks[1].get());
    for (int bank = 0; bank < 2; ++bank)
    {
        EXPECT_TRUE (tabButton (bank).getTooltip().startsWith ("The Matrix bank tab selects"));
        // Rows are numbered through both banks, so row 3 of the second bank is matrix row 19.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (page->banks[(size_t) bank]->rows[(size_t) i]->getRowIndex(), 16 * bank + i);
    }
    EXPECT_EQ (page->tabs.getTabBackgroundColour (1), juce::Colour (0xff090b18));

    // The page locks carry a second icon for their on state; the two command buttons have none, as
    // they hold no state to show.
    struct Case { SvgIconButton* button; const char* name; const char* tooltipStart; bool onIcon; };
    const Case cases[] = {
        { page->scrambleButton.get(), "Scramble Routes", "SCRAMBLE ROUTES rearranges", false },
        { page->randomiseButton.get(), "Randomise Matrix Page", "RANDOMISE PAGE generates", false },
        { page->page1LockButton.get(), "Lock Matrix Page 1-16", "The Matrix 1-16 page lock", true },
        { page->page2LockButton.get(), "Lock Matrix Page 17-32", "The Matrix 17-32 page lock", true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.button->getButtonText(), c.name);
        EXPECT_TRUE (c.button->getTooltip().startsWith (c.tooltipStart)) << c.name;
        EXPECT_EQ (c.button->getOnIcon() != nullptr, c.onIcon) << c.name;
    }

    // The page locks toggle their parameters and follow them.
    click (*page->page2LockButton, VondUiTest::leftButton);
    EXPECT_EQ (rig.plain (matrixPageLocks[1]), 1.0f);
    EXPECT_EQ (rig.plain (matrixPageLocks[0]), 0.0f);
    rig.setPlain (matrixPageLocks[0], 1.0f);
    // The parameter change need not reach the button at once, so the test waits for it, up to a
    // limit, instead of reading the state straight away.
    EXPECT_TRUE (VondUiTest::pumpUntil ([this] { return page->page1LockButton->getToggleState(); }, 500));
    for (auto& tile : page->miniDisplays)
        EXPECT_FALSE (tile->isSelected());
}

TEST_F (MatrixPageTest, HeaderCommandsActOnTheVisibleBankUnderTheirUndoNames)
{
    struct Case { SvgIconButton* button; bool right; const char* undoName; };
    // Each button holds two commands, one on the left mouse button and one on the right, and the
    // undo name tells which of them ran.
    const Case cases[] = { { page->scrambleButton.get(), false, "Shuffle matrix sources" },
                           { page->scrambleButton.get(), true, "Scramble matrix routes" },
                           { page->randomiseButton.get(), false, "Randomise matrix page" },
                           { page->randomiseButton.get(), true, "Randomise matrix amounts" } };
    for (const int tab : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.undoName) + " on tab " + juce::String (tab));
            page->tabs.setCurrentTabIndex (tab);
            // Each case starts from the same full matrix, since the command before it has changed
            // one bank.
            fillRoutes();
            const auto before = bankSnapshots();
            rig.clearUndo();
            // A fixed seed makes the outcome repeatable, so the check for a changed bank cannot
            // fail now and then on a draw that alters nothing.
            rig.processor->messageRandom.setSeed (5);
            click (*c.button, c.right ? VondUiTest::rightButton : VondUiTest::leftButton);
            EXPECT_EQ (rig.undoName(), c.undoName);
            const auto after = bankSnapshots();
            EXPECT_NE (after[(size_t) tab], before[(size_t) tab]);
            EXPECT_EQ (after[(size_t) (1 - tab)], before[(size_t) (1 - tab)]);
            EXPECT_EQ (page->tabs.getCurrentTabIndex(), tab);
        }
}

TEST_F (MatrixPageTest, RightPressOnABankTabRandomisesThatBankAndKeepsTheTab)
{
    fillRoutes();
    auto before = bankSnapshots();
    rig.clearUndo();
    // The second tab is pressed while the first is showing, so acting on the visible bank instead
    // of the pressed one would change the wrong snapshot.
    click (tabButton (1), VondUiTest::rightButton);
    EXPECT_EQ (rig.undoName(), "Randomise matrix page");
    auto after = bankSnapshots();
    EXPECT_NE (after[1], before[1]);
    EXPECT_EQ (after[0], before[0]);
    EXPECT_EQ (page->tabs.getCurrentTabIndex(), 0);
    EXPECT_TRUE (page->banks[0]->isVisible());

    // A left click switches banks and randomises nothing; ctrl+left is a left click here.
    before = after;
    rig.clearUndo();
    // On macOS, JUCE's isPopupMenu() is also true for ctrl with the left button. This click must
    // still choose the tab on each platform, so the page has to tell the two buttons apart by the
    // right button itself.
    click (tabButton (1), VondUiTest::leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (page->tabs.getCurrentTabIndex(), 1);
    click (tabButton (0), VondUiTest::leftButton);
    EXPECT_EQ (page->tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ (rig.undoName(), "");
    EXPECT_EQ (bankSnapshots(), before);

    // With the first bank's page locked, its tab's right click changes nothing.
    rig.setPlain (matrixPageLocks[0], 1.0f);
    // The snapshot in before is still current here, because the clicks since then only switched
    // tabs.
    click (tabButton (0), VondUiTest::rightButton);
    EXPECT_EQ (bankSnapshots(), before);
}

TEST (MatrixPageInEditor, TheMatrixButtonShowsThePage)
{
    VondUiTest::EditorRig rig;
    auto& editor = rig.open();
    EXPECT_FALSE (editor.matrixPage.isVisible());
    const auto centre = editor.matrixButton.getLocalBounds().getCentre().toFloat();
    const auto e = VondUiTest::mouseAt (editor.matrixButton, centre, VondUiTest::leftButton, centre);
    // Press and release go straight to the button, and the checks follow without pumping messages,
    // so the page has to be shown within the click.
    editor.matrixButton.mouseDown (e);
    editor.matrixButton.mouseUp (e);
    EXPECT_TRUE (editor.matrixPage.isVisible());
    EXPECT_FALSE (editor.lfoPage.isVisible());
    EXPECT_GT (editor.matrixPage.getWidth(), 0);
    EXPECT_TRUE (editor.matrixPage.banks[0]->isVisible());
    // The last row has a height, so all sixteen fit at the size the editor gives the page.
    EXPECT_GT (editor.matrixPage.banks[0]->rows[15]->getHeight(), 0);
}

TEST (MatrixPageScreenshot, DrawsTheSecondBankWithTheRoutesOfTheState)
{
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-matrix.png");
    const std::vector<juce::String> sets { "--set", "mod17Source=3", "--set", "mod17Destination=2", "--set", "mod17Enabled=1" };
    auto args = std::vector<juce::String> { "--out", out.getFullPathName(), "--page", "matrix:2", "--size", "1540x972" };
    args.insert (args.end(), sets.begin(), sets.end());
    // Runs the command inside the test process. A failure ends the test here, as the decoding
    // below needs the file.
    ASSERT_EQ (screenshotCommand (args), 0);
    juce::FileInputStream stream (out);
    const auto image = juce::PNGImageFormat().decodeImage (stream);
    EXPECT_EQ (image.getWidth(), 1540);
    EXPECT_EQ (image.getHeight(), 972);
    out.deleteFile();

    // The page the command opens: the second bank on screen, row 17 showing its route.
    const ScreenshotPage* matrix2 = nullptr;
    for (const auto& page : screenshotPages())
        if (juce::String (page.name) == "matrix:2")
            matrix2 = &page;
    ASSERT_NE (matrix2, nullptr);
    VondUiTest::EditorRig rig;
    // The route is set before the editor opens, so the row has to take it from the existing state
    // and not from a later change.
    for (const auto& [id, value] : { std::pair { "mod17Source", 3.0f }, std::pair { "mod17Destination", 2.0f } })
    {
        auto* parameter = rig.processor->apvts.getParameter (id);
        // The host call takes a value from 0 to 1, so the plain value, such as source 3, is
        // converted by the parameter's own range.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
    auto& editor = rig.open();
    matrix2->open (editor);
    EXPECT_TRUE (editor.matrixPage.isVisible());
    EXPECT_EQ (editor.matrixPage.tabs.getCurrentTabIndex(), 1);
    // The second bank starts at matrix row 17, so its first row shows the mod17 parameters.
    auto& row = *editor.matrixPage.banks[1]->rows[0];
    EXPECT_TRUE (editor.matrixPage.banks[1]->isVisible());
    EXPECT_FALSE (editor.matrixPage.banks[0]->isVisible());
    EXPECT_GT (row.getHeight(), 0);
    EXPECT_EQ (row.sourceCombo.getText(), "LFO 3");
    EXPECT_TRUE (row.destinationCombo.fullText.contains ("Output")) << row.destinationCombo.fullText;
}
