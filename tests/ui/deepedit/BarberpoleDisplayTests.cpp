// The BARBERPOLE PHASER phase display: clicks flip the direction as one undo step, the label
// follows the direction and the poll repaints only past its tolerances.

#include "ui/deepedit/DeepEditRig.h"

#include "ui/deepedit/BarberpolePhaseDisplay.h"

#include <gtest/gtest.h>

using VondEffects::Type;
using VondUiTest::clickAt;
using VondUiTest::DeepEditRig;

TEST (BarberpolePhaseDisplay, LeftOrRightClickFlipsDirectionAsOneStepAndMiddleDoesNothing)
{
    DeepEditRig rig;
    rig.show (Type::barberpolePhaser);
    // Each tab has a display of its own, and both must act on the same direction parameter.
    for (const char* key : { "__phaseDisplayCore", "__phaseDisplayTiming" })
    {
        auto& display = *dynamic_cast<BarberpolePhaseDisplay*> (rig.control (key));
        struct Case { juce::ModifierKeys button; float after; };
        rig.set ("direction", 1.0f);
        // The cases form a chain from 1: left goes to 0, right returns to 1 and middle leaves it
        // there. Reordering them would change the expected values.
        for (const auto c : { Case { VondUiTest::leftButton, 0.0f }, Case { VondUiTest::rightButton, 1.0f },
                              Case { juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), 1.0f } })
        {
            // Emptied before each click, so canUndo below tells whether this click alone recorded
            // a step.
            rig.freshHistory();
            const float before = rig.get ("direction");
            display.mouseDown (clickAt (display, c.button));
            EXPECT_EQ (rig.get ("direction"), c.after) << key;
            EXPECT_EQ (rig.processor.undoManager.canUndo(), before != c.after) << key;
            if (before != c.after)
            {
                EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "Barberpole direction");
                EXPECT_EQ (display.labelText(), c.after >= 0.5f ? "PHASE ASCENDING" : "PHASE DESCENDING");
            }
        }
    }
}

TEST (BarberpolePhaseDisplay, PollRepaintsOnlyPastItsTolerances)
{
    DeepEditRig rig;
    rig.show (Type::barberpolePhaser);
    auto& display = *dynamic_cast<BarberpolePhaseDisplay*> (rig.control ("__phaseDisplayCore"));
    // The first poll may report a change left over from showing the panel, so its result is
    // ignored; the second must find nothing new.
    display.pollForChange();
    EXPECT_FALSE (display.pollForChange());
    const float feedback = rig.get ("feedback");
    // A shift of 0.0004 stays inside the 0.0005 tolerance, while the 0.01 below is well outside
    // it.
    rig.set ("feedback", feedback + 0.0004f);
    EXPECT_FALSE (display.pollForChange()) << "within 0.0005";
    rig.set ("feedback", feedback + 0.01f);
    EXPECT_TRUE (display.pollForChange());
    // The poll also has to notice the direction, with feedback left as it is.
    rig.set ("direction", 0.0f);
    EXPECT_TRUE (display.pollForChange());
    EXPECT_EQ (display.labelText(), "PHASE DESCENDING");
}
