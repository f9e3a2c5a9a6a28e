/*
 * Drives the modulation page's tabs, source tiles and header buttons through their mouse and drag
 * handlers, and judges most actions by the name of the undo step they leave. The fixture builds
 * the page on a ModulationRig at its design size, and tests clear the undo history before an
 * action so that the name read afterwards belongs to it. The last two tests work without the
 * fixture: one renders the page to a PNG through the screenshot command, the other opens it inside
 * the full editor and counts readers of the modulation source ring.
 */
#include "Screenshot.h"
#include "parameters/ParameterIds.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorRig.h"
#include "ui/modulation/LfoPage.h"
#include "ui/modulation/ModSources.h"
#include "ui/modulation/ModulationTestRig.h"
#include "ui/theme/ThemeTestSupport.h"
#include "ui/theme/VondLookAndFeel.h"

#include <gtest/gtest.h>

using namespace VondParameters;
using VondUiTest::ModulationRig;

namespace
{
class LfoPageTest : public VondUiTest::ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        page = std::make_unique<LfoPage> (rig.tree(), *rig.processor, *rig.history);
        page->setSize (1200, 594);
    }
    void TearDown() override
    {
        // The page goes before the theme is torn down, and before the rig, whose tree, processor
        // and history it was built on.
        page.reset();
        ThemeTest::TearDown();
    }

    juce::Button& tabButton (int tab) { return *page->tabs.getTabbedButtonBar().getTabButton (tab); }
    juce::Point<int> tabCentre (int tab) { return page->tabButtonArea (tab).getCentre(); }

    // Calls the page's own mouseDown with an event built for the tab button, so the button's own
    // handler does not run. Despite the name it also takes left-button modifiers, for the presses
    // that must do nothing.
    void rightPress (int tab, juce::ModifierKeys mods = VondUiTest::rightButton)
    {
        auto& button = tabButton (tab);
        page->mouseDown (VondUiTest::mouseAt (button, { 5.0f, 5.0f }, mods, { 5.0f, 5.0f }));
    }

    ModulationRig rig;
    std::unique_ptr<LfoPage> page;
};

// The source component is null, so the page has to decide from the description and position alone.
juce::DragAndDropTarget::SourceDetails dragAt (const juce::var& description, juce::Point<int> position)
{
    return { description, nullptr, position };
}
} // namespace

TEST_F (LfoPageTest, TabsHaveTheirTitlesColoursAndTooltips)
{
    EXPECT_EQ (page->tabs.getTabNames(), juce::StringArray ({ "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6", "DISPLACE",
                                                              "AFFECT", "ALTER", "SEQ 1", "SEQ 2" }));
    struct Case { int tab; juce::uint32 colour; const char* tooltipStart; };
    const Case cases[] = { { 0, 0xff58cbfd, "This LFO tab" }, { 5, 0xff58cbfd, "This LFO tab" },
                           { 6, 0xffff4fd8, "This Wander tab" }, { 8, 0xffff4fd8, "This Wander tab" },
                           { 9, 0xff8e63ff, "This Step Sequencer tab" }, { 10, 0xff8e63ff, "This Step Sequencer tab" } };
    for (const auto& c : cases)
    {
        auto& button = tabButton (c.tab);
        // A var has no unsigned 32-bit type, and 0xff58cbfd is too large for a signed int, so the
        // colour is read as int and cast back to recover the same bits.
        EXPECT_EQ ((juce::uint32) (int) button.getProperties()[VondProperty::tabColour], c.colour) << c.tab;
        EXPECT_TRUE (button.getTooltip().startsWith (c.tooltipStart)) << c.tab;
    }
    EXPECT_TRUE ((bool) page->tabs.getTabbedButtonBar().getProperties()[VondProperty::sourceTabs]);
}

TEST_F (LfoPageTest, TheSelectedTabMarksItsSourceTile)
{
    const auto selected = [this]
    {
        juce::String marks;
        for (auto& tile : page->miniDisplays)
            marks << (tile->isSelected() ? "1" : "0");
        return marks;
    };
    // One digit for each of the nine tiles, for tabs 0 to 8. The sequencer tabs 9 and 10 have no
    // tile, so choosing one clears every mark.
    EXPECT_EQ (selected(), "100000000");
    page->tabs.setCurrentTabIndex (7);
    // The tile may follow the tab change only later, so the test pumps until it does.
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return selected() == "000000010"; }, 500));
    page->tabs.setCurrentTabIndex (9);
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return selected() == "000000000"; }, 500));
}

TEST_F (LfoPageTest, RightPressOnATabRandomisesItsHeaderUnlessLocked)
{
    struct Case { int tab; bool locked; const char* undoName; };
    const Case cases[] = {
        { 2, false, "Randomise LFO 3 header" },
        { 2, true, "" },
        { 7, false, "Randomise Affect header" },
        { 7, true, "" },
        { 10, false, "Randomise Step Sequencer 2 pattern header" },
        { 10, true, "" },   // its transaction opens before the lock is seen, and stays empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tab) + (c.locked ? " locked" : ""));
        rig.setPlain (modulatorLocks[(size_t) c.tab], c.locked ? 1.0f : 0.0f);
        // Another tab is selected on purpose: the press must act on the tab under the mouse and
        // leave the selection at 4.
        page->tabs.setCurrentTabIndex (4);
        // Cleared after the lock and tab are set, so a name found below can only come from the
        // press.
        rig.clearUndo();
        const auto otherShape = rig.plain (lfoShape[0]);
        rightPress (c.tab);
        EXPECT_EQ (rig.undoName(), c.undoName);
        EXPECT_EQ (page->tabs.getCurrentTabIndex(), 4);
        EXPECT_EQ (rig.plain (lfoShape[0]), otherShape);
    }

    // A left press, with or without ctrl, randomises nothing.
    rig.clearUndo();
    rightPress (2, VondUiTest::leftButton.withFlags (juce::ModifierKeys::ctrlModifier));
    rightPress (2, VondUiTest::leftButton);
    EXPECT_EQ (rig.undoName(), "");
}

TEST_F (LfoPageTest, SourceTabsTakeDropsToCopyOrSwap)
{
    using namespace VondModSources;
    struct Case
    {
        juce::var description;
        juce::Point<int> position;
        int target;
        const char* undoName;
    };
    // Source 1 is LFO 2. A target of -1 means the drop is refused: on the source's own tab, away
    // from the tabs, on a sequencer tab for a copy, or on a Wander tab for a swap. A copy from an
    // LFO to a Wander tab is named as timing only.
    const Case cases[] = {
        { dragDescription (sourcePrefix, 1), tabCentre (4), 4, "Copy LFO 2 to LFO 5" },
        { dragDescription (sourcePrefix, 1), tabCentre (8), 8, "Copy LFO 2 timing to Alter" },
        { dragDescription (sourcePrefix, 1), tabCentre (9), -1, "" },
        { dragDescription (sourcePrefix, 1), tabCentre (1), -1, "" },
        { dragDescription (sourcePrefix, 1), { 600, 300 }, -1, "" },
        { dragDescription (swapPrefix, 1), tabCentre (3), 3, "Swap LFO 2 / LFO 4" },
        { dragDescription (swapPrefix, 1), tabCentre (6), -1, "" },
        { dragDescription (swapPrefix, 1), tabCentre (1), -1, "" },
    };
    EXPECT_FALSE (page->isInterestedInDragSource (dragAt ("vondmurv-slot:2", tabCentre (4))));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description.toString() + " at " + c.position.toString());
        rig.clearUndo();
        // Interest depends on the kind of drag and not on the position, so it is true even where
        // the drop will be refused.
        EXPECT_TRUE (page->isInterestedInDragSource (dragAt (c.description, c.position)));
        page->itemDragEnter (dragAt (c.description, { 1, 1 }));
        page->itemDragMove (dragAt (c.description, c.position));
        EXPECT_EQ (page->getCopyHoverTab(), c.target);
        page->itemDropped (dragAt (c.description, c.position));
        EXPECT_EQ (page->getCopyHoverTab(), -1);
        EXPECT_EQ (rig.undoName(), c.undoName);
    }
    // Sets the hover on a valid tab again, so that leaving the page without a drop has something
    // to clear.
    page->itemDragMove (dragAt (dragDescription (sourcePrefix, 1), tabCentre (4)));
    page->itemDragExit (dragAt (dragDescription (sourcePrefix, 1), tabCentre (4)));
    EXPECT_EQ (page->getCopyHoverTab(), -1);
}

TEST_F (LfoPageTest, HeaderButtonsKeepTimingOnLeftClickAndNotOnRightPress)
{
    struct Case { SvgIconButton* button; bool right; const char* undoName; };
    const Case cases[] = { { page->shuffleButton.get(), false, "Shuffle LFOs - keep timing" },
                           { page->shuffleButton.get(), true, "Shuffle LFOs" },
                           { page->randomiseButton.get(), false, "Randomise modulators - keep timing" },
                           { page->randomiseButton.get(), true, "Randomise modulators" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.undoName);
        rig.clearUndo();
        const auto mods = c.right ? VondUiTest::rightButton : VondUiTest::leftButton;
        const auto centre = c.button->getLocalBounds().getCentre().toFloat();
        c.button->mouseDown (VondUiTest::mouseAt (*c.button, centre, mods, centre));
        // A right press acts at once, while a left click acts on release, so only the right case
        // has a name to check between the two events.
        if (c.right)
            EXPECT_EQ (rig.undoName(), c.undoName);   // at the press
        c.button->mouseUp (VondUiTest::mouseAt (*c.button, centre, mods, centre));
        EXPECT_EQ (rig.undoName(), c.undoName);
        // Had the release run the action a second time, one undo would leave another step with the
        // same name on top.
        rig.processor->undoManager.undo();
        EXPECT_NE (rig.processor->undoManager.getUndoDescription(), c.undoName);   // the release ran nothing more
    }
}

TEST_F (LfoPageTest, LayoutAtTheDesignSizeAndWhenNarrow)
{
    using R = juce::Rectangle<int>;
    EXPECT_EQ (page->shuffleButton->getBounds(), R (10, 10, 144, 34));
    EXPECT_EQ (page->randomiseButton->getBounds(), R (158, 10, 162, 34));
    EXPECT_EQ (page->miniDisplays[0]->getBounds(), R (330, 11, 92, 32));
    // Tiles repeat every 96 pixels, 92 wide with a gap of 4. The ninth starts at 330 + 768 = 1098
    // and ends at 1190, 10 short of the page's right edge.
    EXPECT_EQ (page->miniDisplays[8]->getBounds(), R (330 + 8 * 96, 11, 92, 32));
    EXPECT_EQ (page->tabs.getBounds(), R (8, 50, 1184, 536));

    // Randomise ends at 320 and the tiles would start at 330, which leaves too little of 338
    // pixels for nine of them.
    page->setSize (338, 594);
    EXPECT_EQ (page->randomiseButton->getBounds(), R (158, 10, 162, 34));
    for (auto& tile : page->miniDisplays)
        EXPECT_EQ (tile->getWidth(), 0);
    page->setSize (160, 594);
    // What is left of 160 pixels after a margin of 10 on both sides; nothing remains for the
    // second button.
    EXPECT_EQ (page->shuffleButton->getWidth(), 140);
    EXPECT_EQ (page->randomiseButton->getWidth(), 0);
}

TEST (LfoPageScreenshot, DrawsTheSequencerTabAfterProcessedSilence)
{
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-modulation.png");
    // The page argument counts tabs from 1, so 10 is SEQ 1, and both 0 and 12 fall outside the
    // eleven tabs.
    ASSERT_EQ (screenshotCommand ({ "--out", out.getFullPathName(), "--page", "modulation:10", "--size", "1540x972" }), 0);
    juce::FileInputStream stream (out);
    const auto image = juce::PNGImageFormat().decodeImage (stream);
    EXPECT_EQ (image.getWidth(), 1540);
    EXPECT_EQ (image.getHeight(), 972);
    // Removed here so that the file check below can show that a rejected page writes nothing.
    out.deleteFile();

    for (const auto* bad : { "modulation:0", "modulation:12", "modulation:x" })
    {
        EXPECT_EQ (screenshotCommand ({ "--out", out.getFullPathName(), "--page", bad }), 2) << bad;
        EXPECT_FALSE (out.exists());
    }
}

TEST (LfoPageInEditor, TheEditorsHistoryReadsTheRingWhileItIsOpen)
{
    VondUiTest::EditorRig rig;
    auto& editor = rig.open();
    EXPECT_EQ (rig.processor->modSourceRingReaders.load(), 1);
    editor.showPage (1);
    EXPECT_TRUE (editor.lfoPage.isVisible());
    EXPECT_EQ (editor.lfoPage.tabs.getNumTabs(), 11);
    rig.close();
    // The count must fall back to 0 on a processor that outlives its editor.
    EXPECT_EQ (rig.processor->modSourceRingReaders.load(), 0);
}
