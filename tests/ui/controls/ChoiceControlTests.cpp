// ParameterCombo, DelayTimingSelector and ParameterToggle on a real processor.

#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"

#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "ui/controls/DelayTimingSelector.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ParameterToggle.h"
#include "ui/theme/ThemeManager.h"

#include <gtest/gtest.h>

using VondEffects::Type;

namespace
{
// Returns an empty list when the id is unknown or the parameter is not a choice, since the cast
// gives null in both cases.
juce::StringArray choicesOf (VondMurvAudioProcessor& p, const juce::String& id)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (id));
    return choice != nullptr ? choice->choices : juce::StringArray();
}

// The list as "text:id" entries, section headings as "[HEADING]".
juce::StringArray listed (juce::ComboBox& box)
{
    juce::StringArray items;
    // The box's own item access by index leaves headings out, so the root menu is walked instead.
    for (juce::PopupMenu::MenuItemIterator it (*box.getRootMenu()); it.next();)
    {
        const auto& item = it.getItem();
        items.add (item.isSectionHeader ? "[" + item.text + "]" : item.text + ":" + juce::String (item.itemID));
    }
    return items;
}

const auto gateDivision = VondEffects::slotParameterIdRef (0, Type::tranceGate, "division");
const auto delayDivision = VondEffects::slotParameterIdRef (0, Type::afterimageDelay, "division");
} // namespace

// Compares display order and item ids in one string. An id is the stored index + 1 wherever the
// item is listed: 1/128 comes first but keeps id 6, because its stored index is 5.
TEST (ParameterComboList, DivisionsSortByLengthAndKeepTheirIds)
{
    VondMurvAudioProcessor p;
    // A triplet lasts 2/3 and a dotted value 3/2 of the plain length, so 1/32T (1/48) comes before
    // 1/64D (3/128), and that before 1/32. The two captions differ in case, and both must give a
    // sorted list.
    const struct
    {
        juce::String id, caption, expected;
    } cases[] {
        { gateDivision, "DIVISION",
          "1/128:6 1/64T:7 1/64:1 1/32T:8 1/64D:12 1/32:2 1/16T:9 1/32D:13 1/16:3 1/8T:10 1/16D:14 1/8:4 1/4T:11 1/8D:15 "
          "1/4:5 1/4D:16" },
        { VondEffects::slotParameterIdRef (0, Type::barberpolePhaser, "division"), "Division",
          "1/32T:2 1/32:1 1/16T:5 1/32D:3 1/16:4 1/8T:8 1/16D:6 1/8:7 1/4T:11 1/8D:9 1/4:10 1/2T:14 1/4D:12 1/2:13 "
          "1/1T:17 1/2D:15 1/1:16 1/1D:18" },
    };
    for (const auto& c : cases)
    {
        ParameterCombo combo (p.apvts, c.id.toRawUTF8(), c.caption, choicesOf (p, c.id));
        EXPECT_EQ (listed (combo.box).joinIntoString (" "), c.expected) << c.caption;
    }

    // BUFFER is no division caption: stored order, ids 1..n, even for an unsorted list.
    const juce::StringArray unsorted { "2 BARS", "1/4", "1 BAR" };
    // The box is filled from the list passed in, not from the parameter's own choices, which is
    // why three made-up entries are enough here.
    ParameterCombo buffer (p.apvts, VondEffects::slotParameterIdRef (0, Type::bufferShuffler, "division").toRawUTF8(),
                           "BUFFER", unsorted);
    EXPECT_EQ (listed (buffer.box).joinIntoString (" "), "2 BARS:1 1/4:2 1 BAR:3");
}

TEST (ParameterComboList, ASelectionWritesItsStoredIndexAsItsOwnUndoStep)
{
    VondMurvAudioProcessor p;
    ParameterCombo combo (p.apvts, gateDivision.toRawUTF8(), "DIVISION", choicesOf (p, gateDivision));
    const auto mixId = VondEffects::slotParameterIdRef (0, Type::tranceGate, "mix");
    // Read rather than assumed, so the undo checks below hold whatever the default division is.
    const float before = VondTest::plain (p, gateDivision);

    // A named command, then a list selection.
    p.beginUndoTransaction ("Some command");
    VondTest::setPlain (p, mixId, 0.7f);
    p.endUndoTransaction();
    // Id 6 stands for stored index 5, so the parameter must become 5 and not 0, the item's
    // position in the sorted list.
    combo.box.setSelectedId (6, juce::sendNotificationSync);   // "1/128", listed first
    EXPECT_EQ (VondTest::plain (p, gateDivision), 5.0f);

    // One undo takes back the selection only; the next takes back the command.
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (VondTest::plain (p, gateDivision), before);
    EXPECT_NEAR (VondTest::plain (p, mixId), 0.7f, 1.0e-6f);
    // No pump comes between the undo and this check, so the box has to follow the parameter at
    // once.
    EXPECT_EQ (combo.box.getSelectedId(), juce::roundToInt (before) + 1);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_NEAR (VondTest::plain (p, mixId), 0.0f, 1.0e-6f);
}

TEST (DelayTimingList, ItemsFollowTheMaskTheOrderAndTheSelection)
{
    VondMurvAudioProcessor p;
    // All holders of this pointer share one manager, so a view set here is the one the selectors
    // show.
    juce::SharedResourcePointer<VondTheme::Manager> theme;
    theme->setDelayTimingView (DelayTimingSelector::triplet, true);
    VondTest::setPlain (p, delayDivision, 5.0f);   // "1/8", a regular timing
    DelayTimingSelector selector (p.apvts, delayDivision.toRawUTF8(), "DIVISION");

    // Only triplets are ticked, yet 1/8 is listed: the selected timing stays in the list even when
    // its kind is off, so the box can still show it.
    EXPECT_EQ (listed (selector.box).joinIntoString (" "), "1/16T:2 1/8T:4 1/8:6 1/4T:7 1/2T:10 1 BarT:13");
    EXPECT_EQ (selector.orderButton.getButtonText(), "ORDER: BY LENGTH");
    EXPECT_EQ (selector.box.getSelectedId(), 6);

    // Calling the handler directly flips the order without a mouse event. Grouped, the kept 1/8
    // gets a REGULAR heading of its own.
    selector.orderButton.onClick();
    EXPECT_EQ (listed (selector.box).joinIntoString (" "), "[REGULAR] 1/8:6 [TRIPLET] 1/16T:2 1/8T:4 1/4T:7 1/2T:10 1 BarT:13");
    EXPECT_EQ (selector.orderButton.getButtonText(), "ORDER: GROUPED");

    // Mask 7 ticks all three kinds and false asks for groups. Inside each group the items still
    // run from short to long, with unchanged ids.
    theme->setDelayTimingView (7, false);
    EXPECT_EQ (listed (selector.box).joinIntoString (" "),
               "[REGULAR] 1/32:1 1/16:3 1/8:6 1/4:9 1/2:12 1 Bar:15 2 Bars:17 [TRIPLET] 1/16T:2 1/8T:4 1/4T:7 1/2T:10 "
               "1 BarT:13 [DOTTED] 1/16.:5 1/8.:8 1/4.:11 1/2.:14 1 Bar.:16");
    theme->setDelayTimingView (7, true);

    // A selection writes the index and is one undo step.
    selector.box.setSelectedId (9, juce::sendNotificationSync);
    // Id 9 is 1/4, stored at index 8.
    EXPECT_EQ (VondTest::plain (p, delayDivision), 8.0f);
    ASSERT_TRUE (p.undoManager.undo());
    EXPECT_EQ (VondTest::plain (p, delayDivision), 5.0f);
    EXPECT_EQ (selector.box.getSelectedId(), 6);
}

// Two selectors on one parameter share the view through the manager, so a change made in the first
// must show in the second without a pump.
TEST (DelayTimingList, TheLastKindStaysTickedAndEveryInstanceFollows)
{
    VondMurvAudioProcessor p;
    juce::SharedResourcePointer<VondTheme::Manager> theme;
    theme->setDelayTimingView (DelayTimingSelector::regular, true);
    DelayTimingSelector first (p.apvts, delayDivision.toRawUTF8(), "DIVISION");
    DelayTimingSelector second (p.apvts, delayDivision.toRawUTF8(), "DIVISION");

    // Regular is the only kind ticked, so clearing it is refused: the box ticks itself again and
    // the mask keeps its value.
    first.regularBox.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (first.regularBox.getToggleState());
    EXPECT_EQ (theme->settings.delayTimingCategories, (int) DelayTimingSelector::regular);

    first.dottedBox.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (second.dottedBox.getToggleState());
    first.orderButton.onClick();
    EXPECT_EQ (second.orderButton.getButtonText(), "ORDER: GROUPED");
    EXPECT_EQ (listed (second.box)[0], "[REGULAR]");

    // The shared view reaches the settings file after the manager's save delay.
    const auto file = VondTheme::Manager::settingsFile();
    // Polls because the file is written later from the message loop. A file that is absent or not
    // yet readable parses to null and the wait goes on. The mask 5 is regular plus dotted; the
    // fallback of 1 makes a missing order attribute count as a mismatch.
    EXPECT_TRUE (VondUiTest::pumpUntil ([&file]
    {
        const auto xml = juce::parseXML (file);
        return xml != nullptr && xml->getIntAttribute ("delayTimingCategories") == 5
               && xml->getIntAttribute ("delayTimingByLength", 1) == 0;
    }, 2000));
    // Puts back the full, length-sorted view, since it belongs to the shared manager and not to
    // the selectors that end with this test.
    theme->setDelayTimingView (7, true);
}

// The box and order button keep 1 pixel free on each side (119 - 2 = 117), the tick boxes 4 (119 -
// 8 = 111). The tick boxes are 20 high with gaps of 2, so they start at 52, 74 and 96.
TEST (DelayTimingList, LayoutAt119By150)
{
    VondMurvAudioProcessor p;
    DelayTimingSelector selector (p.apvts, delayDivision.toRawUTF8(), "DIVISION");
    selector.setSize (119, 150);
    EXPECT_EQ (selector.box.getBounds(), juce::Rectangle<int> (1, 18, 117, 26));
    EXPECT_EQ (selector.regularBox.getBounds(), juce::Rectangle<int> (4, 52, 111, 20));
    EXPECT_EQ (selector.tripletBox.getBounds(), juce::Rectangle<int> (4, 74, 111, 20));
    EXPECT_EQ (selector.dottedBox.getBounds(), juce::Rectangle<int> (4, 96, 111, 20));
    EXPECT_EQ (selector.orderButton.getBounds(), juce::Rectangle<int> (1, 123, 117, 22));
}

TEST (ParameterToggleLayout, BoundsForEachCase)
{
    VondMurvAudioProcessor p;
    const auto id = VondEffects::slotParameterIdRef (0, Type::afterimageDelay, "freeze");
    const struct
    {
        // Worked from 100 x 24: a learnable toggle gives up 8 pixels at the top, leaving { 0, 8,
        // 100, 16 }. Without fill, 1 more pixel goes on every side, giving { 1, 9, 98, 14 }.
        bool learnable, fill;
        juce::Rectangle<int> bounds;
    } cases[] { { true, false, { 1, 9, 98, 14 } }, { true, true, { 0, 8, 100, 16 } }, { false, false, { 1, 1, 98, 22 } },
                { false, true, { 0, 0, 100, 24 } } };
    for (const auto& c : cases)
    {
        // Passing the processor is what makes the toggle learnable; with null the MIDI Learn hint
        // must be missing from the tooltip.
        ParameterToggle toggle (p.apvts, id.toRawUTF8(), "FREEZE", c.learnable ? &p : nullptr);
        // Set before the layout runs, because the button's bounds depend on it.
        toggle.fillBounds = c.fill;
        toggle.setSize (100, 24);
        toggle.resized();
        EXPECT_EQ (toggle.getButton().getBounds(), c.bounds) << c.learnable << c.fill;
        EXPECT_TRUE (toggle.getButton().getTooltip().startsWith ("Freeze holds the current delay")) << c.learnable;
        EXPECT_EQ (toggle.getButton().getTooltip().contains ("Right-click: MIDI Learn"), c.learnable);
    }
}
