/*
 * Checks which of the editor's two tooltip windows answers for a component as Help is switched on
 * and off. The persistent window exists from the start and serves marked components while Help is
 * off. Switching Help on creates a second window and silences the first, so that two tips do not
 * appear for one component.
 */
#include "ui/editor/EditorRig.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;

namespace
{
// Counts direct children only, which is where the editor keeps its tooltip windows.
int tooltipWindowsIn (juce::Component& editor)
{
    int count = 0;
    for (auto* child : editor.getChildren())
        count += dynamic_cast<juce::TooltipWindow*> (child) != nullptr ? 1 : 0;
    return count;
}
} // namespace

TEST (Tooltips, WithHelpOffOnlyMarkedComponentsShowTipsAndWithHelpOnThePersistentWindowIsSilent)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& persistent = *e.persistentTooltipWindow;
    // What the framework's own window gives (it also checks that the program is in front, which
    // a test without a window manager never is).
    juce::TooltipWindow plain;

    EXPECT_TRUE (e.logoArea.getProperties()[VondProperty::alwaysTooltip]);
    EXPECT_EQ (persistent.getTipFor (e.logoArea), plain.getTipFor (e.logoArea));
    EXPECT_EQ (persistent.getTipFor (e.limitKnob), "");
    EXPECT_EQ (persistent.getTipFor (*e.helpButton), "");

    e.setHelpTooltipsEnabled (true);
    ASSERT_NE (e.helpTooltipWindow, nullptr);
    EXPECT_TRUE (persistent.isSuppressed());
    EXPECT_EQ (persistent.getTipFor (e.logoArea), "");
    e.setHelpTooltipsEnabled (false);
    EXPECT_FALSE (persistent.isSuppressed());
}

TEST (Tooltips, TheHelpButtonMakesAndDeletesExactlyOneHelpWindow)
{
    EditorRig rig;
    auto& e = rig.open();
    ASSERT_EQ (tooltipWindowsIn (e), 1);

    for (const bool expectOn : { true, false, true })
    {
        // triggerClick delivers the click through the message queue, so the result has to be
        // waited for.
        e.helpButton->triggerClick();
        ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return (e.helpTooltipWindow != nullptr) == expectOn; }, 2000));
        EXPECT_EQ (e.helpButton->getToggleState(), expectOn);
        EXPECT_EQ (tooltipWindowsIn (e), expectOn ? 2 : 1);
    }
    EXPECT_EQ (e.helpTooltipWindow->getParentComponent(), &e);
    // Help is already on here, so asking again must not add a second help window.
    e.setHelpTooltipsEnabled (true);
    EXPECT_EQ (tooltipWindowsIn (e), 2);

    // A new editor starts with Help off.
    auto& reopened = rig.open();
    // Opening again destroys the first editor, so e must not be used from here on.
    EXPECT_EQ (reopened.helpTooltipWindow, nullptr);
    EXPECT_FALSE (reopened.helpButton->getToggleState());
}
