/*
 * Checks the prompts typed over the header and the hue sweep over the whole theme, both of which
 * run on a replaceable clock. Unit tests set that clock by hand and call timerCallback themselves,
 * which makes exact moments testable without waiting. Others open editors to check how the effects
 * behave among real components. The sweep's shift is shared through VondTheme, so a test that
 * starts a turn has to finish it or close its editor, or later tests would see shifted colours.
 */
#include "ui/editor/EditorRig.h"
#include "ui/editor/Transmissions.h"
#include "ui/theme/ColourModel.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

using VondUiTest::EditorRig;

TEST (Transmissions, FourHundredSixteenDistinctPlainAsciiPromptsOf8To61Bytes)
{
    std::set<std::string> seen;
    for (int i = 0; i < VondTransmissions::count; ++i)
    {
        const std::string prompt (VondTransmissions::messages[i]);
        EXPECT_GE (prompt.size(), 8u) << prompt;
        EXPECT_LE (prompt.size(), 61u) << prompt;
        for (const unsigned char c : prompt)
            EXPECT_TRUE (c >= 0x20 && c < 0x7f) << prompt;
        // The insert reports false for a text already in the set, so a duplicate is named here and
        // not merely missed in the final count.
        EXPECT_TRUE (seen.insert (prompt).second) << "twice: " << prompt;
    }
    EXPECT_EQ (seen.size(), 416u);
}

// The starting value -1 is no valid index, so the first prompt always passes. With 416 prompts, a
// plain random pick would repeat about 7 times in 3000 draws, so a missing check would almost
// certainly show.
TEST (TransmissionOverlay, NeverShowsTheSamePromptTwiceInARow)
{
    TransmissionOverlay overlay;
    int previous = -1;
    for (int i = 0; i < 3000; ++i)
    {
        overlay.showTransmission();
        ASSERT_NE (overlay.lastIndex, previous);
        ASSERT_EQ (overlay.text, VondTransmissions::messages[overlay.lastIndex]);
        previous = overlay.lastIndex;
    }
}

// Typing runs at 30 characters a second, the text then holds for 4 seconds and fades over 1. For
// 30 characters the hold ends at 1 + 4 = 5, so at 5.7 the opacity is 0.3. For 8 it ends at 8 / 30
// + 4 = 4.2667. The cursor stays on while typing, blinks with a period of 0.8 during the hold and
// is gone in the fade: 5.05 is 0.25 into a period, yet no cursor shows.
TEST (TransmissionOverlay, TypesHoldsBlinksFadesAndHidesOnItsClock)
{
    TransmissionOverlay overlay;
    double now = 1000.0;
    overlay.clock = [&now] { return now; };
    overlay.showTransmission();

    struct Case { const char* text; double t; int typed; bool cursor; float opacity; bool visible; };
    const Case cases[] = {
        { "abcdefghijklmnopqrstuvwxyz1234", 0.0, 0, true, 1.0f, true },      // 30 characters
        { "abcdefghijklmnopqrstuvwxyz1234", 0.5, 15, true, 1.0f, true },
        { "abcdefghijklmnopqrstuvwxyz1234", 0.99, 29, true, 1.0f, true },
        { "abcdefghijklmnopqrstuvwxyz1234", 2.1, 30, false, 1.0f, true },    // 2.1 mod 0.8 = 0.5
        { "abcdefghijklmnopqrstuvwxyz1234", 2.5, 30, true, 1.0f, true },     // 0.1 into the period
        { "abcdefghijklmnopqrstuvwxyz1234", 5.05, 30, false, 0.95f, true },  // the hold ended at 5
        { "abcdefghijklmnopqrstuvwxyz1234", 5.7, 30, false, 0.3f, true },    // fading, no cursor
        { "abcdefghijklmnopqrstuvwxyz1234", 5.99, 30, false, 0.01f, true },
        { "abcdefghijklmnopqrstuvwxyz1234", 6.05, 30, false, 0.0f, false },  // hidden after h + 1
        { "Eight ch", 4.25, 8, true, 1.0f, true },                          // holds until 4.2667
        { "Eight ch", 5.26, 8, false, 0.0067f, true },
        { "Eight ch", 5.27, 8, false, 0.0f, false },
    };
    for (const auto& c : cases)
    {
        overlay.showTransmission();
        // showTransmission picks a random prompt, so the known text has to replace it afterwards.
        // The clock is then set relative to the start just recorded.
        overlay.text = c.text;
        const int n = overlay.text.length();
        now = overlay.startMs + c.t * 1000.0;
        overlay.timerCallback();

        EXPECT_EQ (TransmissionOverlay::typedCount (c.t, n), c.typed) << c.text << " at " << c.t;
        EXPECT_EQ (TransmissionOverlay::cursorShown (c.t, n), c.cursor) << c.text << " at " << c.t;
        EXPECT_NEAR (TransmissionOverlay::opacity (c.t, n), c.opacity, 1.0e-3) << c.text << " at " << c.t;
        EXPECT_EQ (overlay.isVisible(), c.visible) << c.text << " at " << c.t;
        // The shown text is the typed part followed by the cursor character, if there is one.
        const auto expected = overlay.text.substring (0, c.typed) + (c.cursor ? juce::String::charToString (0x258c) : "");
        EXPECT_EQ (overlay.shownText(), expected);
    }
}

TEST (TransmissionOverlay, TheHotSpotShowsAPromptOverTheButtonsWhichStayClickable)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.logoArea.onHotSpotClick();
    ASSERT_TRUE (editor.transmissionOverlay.isVisible());
    // Establishes that the prompt really covers a button; otherwise the hit test below would prove
    // nothing.
    EXPECT_TRUE (editor.transmissionOverlay.getBounds().intersects (editor.initButton.getBounds()));

    for (juce::Component* button : { (juce::Component*) &editor.initButton, (juce::Component*) editor.randomAllButton.get() })
    {
        const auto centre = button->getBounds().getCentre();
        // The hit test must return the button itself, which means the visible overlay lets mouse
        // clicks through.
        EXPECT_EQ (editor.root.getComponentAt (centre), button);
    }
}

namespace
{
// A hand-set clock in milliseconds. The sweep keeps a pointer to this object, so it must stay
// alive and in place for as long as the sweep reads the time.
struct SweepClock
{
    double now = 0.0;
    void attach (HyperspaceSweep& sweep) { sweep.clock = [this] { return now; }; }
};
} // namespace

TEST (HyperspaceSweep, TurnsOnceEasingOutAndEndsWithNoShiftLeft)
{
    HyperspaceSweep sweep;
    SweepClock clock;
    clock.attach (sweep);
    int frames = 0;
    sweep.onFrame = [&frames] { ++frames; };

    sweep.start();
    ASSERT_TRUE (sweep.isRunning());
    // Half of the 2600 ms turn.
    clock.now = 1300.0;
    sweep.timerCallback();
    EXPECT_NEAR (VondTheme::transientShift(), 0.875f, 1.0e-5f);   // 1 - 0.5^3
    EXPECT_TRUE (VondTheme::anyOffset());

    // Had the second start restarted the turn at 200, the callback at 1300 would be 1100 / 2600
    // through and give about 0.81 instead of 0.875.
    clock.now = 200.0;   // a second PANIC right click does not restart the turn
    sweep.start();
    clock.now = 1300.0;
    sweep.timerCallback();
    EXPECT_NEAR (VondTheme::transientShift(), 0.875f, 1.0e-5f);

    clock.now = 2600.0;
    sweep.timerCallback();
    EXPECT_FALSE (sweep.isRunning());
    EXPECT_EQ (VondTheme::transientShift(), 0.0f);
    EXPECT_FALSE (VondTheme::anyOffset());
    // One frame for each of the three callbacks, the final one included, which lets the listener
    // repaint with the shift gone.
    EXPECT_EQ (frames, 3);

    clock.now = 5000.0;   // after the end a click starts a new full turn
    sweep.start();
    EXPECT_TRUE (sweep.isRunning());
    EXPECT_EQ (sweep.startMs, 5000.0);
    // Runs the second turn to its end, so that no shift is left for the tests that follow.
    clock.now = 7600.0;
    sweep.timerCallback();
}

// The shift is shared, so the sweep of one editor recolours the other as well. Closing the editor
// that drives it must reset the shift, since nothing else would finish the turn.
TEST (HyperspaceSweep, ClosingTheEditorMidSweepLeavesNoShiftInAnotherOpenEditor)
{
    EditorRig first;
    EditorRig second;
    first.open();
    auto& other = second.open();
    const auto plainCaption = other.midiNotice.findColour (juce::Label::textColourId);

    first.editor->panicButton.onRightClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([] { return VondTheme::transientShift() > 0.05f; }, 2000));
    EXPECT_NE (other.midiNotice.findColour (juce::Label::textColourId), plainCaption);

    first.close();
    EXPECT_EQ (VondTheme::transientShift(), 0.0f);
    EXPECT_FALSE (VondTheme::anyOffset());
    // The shift is zero at once, but the other editor gets time to process messages before its
    // caption colour is checked.
    VondUiTest::pump (50);
    EXPECT_EQ (other.midiNotice.findColour (juce::Label::textColourId), plainCaption);
}

TEST (HyperspaceSweep, TouchesNoParameterTransactionOrResetFlag)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();
    p.panicRequested = false;
    juce::MemoryBlock before;
    p.writeState (before);

    SweepClock clock;
    clock.attach (editor.hueSweep);
    editor.hueSweep.start();
    // Steps through the turn in frames of 16 ms. The last callback comes at 2608, the first
    // multiple of 16 past 2600.
    for (clock.now = 0.0; editor.hueSweep.isRunning(); clock.now += 16.0)
        editor.hueSweep.timerCallback();
    // Leaves the parameter tree's timer time to copy anything the sweep might have changed, before
    // the state is written again.
    VondUiTest::pump (100);

    juce::MemoryBlock after;
    p.writeState (after);
    EXPECT_EQ (before, after);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.panicRequested.load());
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_FALSE (p.effectChain.isResetRequested (slot));
}
