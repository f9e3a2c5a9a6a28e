/*
 * Checks the header's own widgets: which handler a mouse press reaches, what the MURV knob's menu
 * offers, and what is painted. Presses are built with mouseAt and passed straight to a component's
 * mouse methods, so no window focus or real pointer is needed. Some tests use a bare widget with
 * counting handlers, others take the widget from an open editor because its bindings matter.
 * Painting is checked on single pixels of a snapshot, at positions that depend on the size set
 * before.
 */
#include "ui/editor/EditorRig.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;
using VondUiTest::leftButton;
using VondUiTest::mouseAt;
using VondUiTest::rightButton;

// The handlers write into one string, so each case shows which was called last. The hot spot's
// centre is (205.5, 56): x = 212 is 6.5 away and still counts, while y = 49.4 is 6.6 away and
// falls through to the ordinary right click.
TEST (LogoArea, OnlyARightClickWithin6_5PixelsOfTheHotSpotStartsATransmission)
{
    LogoSettingsArea logo;
    logo.setBounds (0, 0, 292, 150);
    juce::String last;
    logo.onLeftClick = [&last] { last = "left"; };
    logo.onRightClick = [&last] { last = "right"; };
    logo.onHotSpotClick = [&last] { last = "hot spot"; };

    struct Case { juce::Point<float> at; juce::ModifierKeys mods; const char* calls; };
    const Case cases[] = {
        { { 205.5f, 56.0f }, rightButton, "hot spot" },
        { { 212.0f, 56.0f }, rightButton, "hot spot" },   // exactly 6.5 away
        { { 205.5f, 49.4f }, rightButton, "right" },      // 6.6 away
        { { 205.5f, 56.0f }, leftButton, "left" },
        { { 20.0f, 20.0f }, rightButton, "right" },
    };
    for (const auto& c : cases)
    {
        last.clear();
        logo.mouseDown (mouseAt (logo, c.at, c.mods, c.at));
        EXPECT_EQ (last, c.calls) << c.at.toString();
    }

    // With no hot spot handler set, a right press at its very centre must still reach the ordinary
    // right click and not be lost.
    logo.onHotSpotClick = nullptr;
    last.clear();
    logo.mouseDown (mouseAt (logo, { 205.5f, 56.0f }, rightButton, { 205.5f, 56.0f }));
    EXPECT_EQ (last, "right");
}

TEST (LogoArea, ClicksOnTheLogoOpenTheSettingsLayer)
{
    EditorRig rig;
    auto& e = rig.open();
    e.logoArea.mouseDown (mouseAt (e.logoArea, { 40.0f, 40.0f }, leftButton, { 40.0f, 40.0f }));
    EXPECT_TRUE (e.settingsLayer.isVisible());
}

// The item's text depends on three things in turn: an armed learn for this parameter, then the
// first table slot mapped to it, then neither. Slots are changed one by one to walk through these
// cases.
TEST (MurvKnob, LearnItemFollowsTheMappingsAndTheArmedParameter)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& p = *rig.processor;
    const int murv = p.parameterIndexById.at ("murv");
    const int other = p.parameterIndexById.at ("inputDb");
    ASSERT_EQ (e.murvKnob.getMidiLearnParameterIndex(), murv);

    EXPECT_EQ (e.murvKnob.learnItemText(), "MIDI Learn");

    p.setMidiCcSlot (3, { 20, 0, other, false, true, true });   // another parameter's mapping
    p.setMidiCcSlot (5, { 7, 0, murv, false, true, true });
    p.setMidiCcSlot (6, { VondMidiCc::pitchBendCode, 2, murv, false, true, true });
    EXPECT_EQ (e.murvKnob.learnItemText(), "Unlearn MIDI (CC7)");   // the first in table order

    // With slot 5 emptied, the search must go on to slot 6, which holds the pitch bend mapping.
    p.setMidiCcSlot (5, {});
    EXPECT_EQ (e.murvKnob.learnItemText(), "Unlearn MIDI (Pitch Bend)");

    // Slot 6 is still mapped to the knob at this point, so this shows that an armed learn takes
    // precedence over an existing mapping.
    p.midiCc.armMidiLearn (murv, 7);
    EXPECT_EQ (e.murvKnob.learnItemText(), "Cancel MIDI Learn");
    p.cancelMidiLearn();

    // This knob was never given a parameter index. The processor still has a mapping for murv,
    // which must not be taken for this knob's own.
    MurvHeaderKnob unbound (p);
    EXPECT_EQ (unbound.learnItemText(), "MIDI Learn");
}

TEST (MurvKnob, MenuOffersClearOnlyWithItsFunctionAndRunsIt)
{
    EditorRig rig;
    auto& e = rig.open();

    // Lists each item's text and enabled flag in menu order. The separator counts as an item,
    // which puts the clear item at index 3.
    const auto items = [] (const juce::PopupMenu& menu)
    {
        std::vector<std::pair<juce::String, bool>> found;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            found.emplace_back (it.getItem().text, it.getItem().isEnabled);
        return found;
    };

    EXPECT_TRUE (items (e.murvKnob.createMenu())[3].second);   // the editor fills the clear command
    e.murvKnob.onClearMurvAssignments = nullptr;
    const auto withoutClear = items (e.murvKnob.createMenu());
    ASSERT_EQ (withoutClear.size(), 4u);   // header, learn item, separator, clear item
    EXPECT_EQ (withoutClear[0].first, "MURV");
    EXPECT_EQ (withoutClear[1], std::make_pair (juce::String ("MIDI Learn"), true));
    EXPECT_EQ (withoutClear[3], std::make_pair (juce::String ("Clear all MURV assignments"), false));

    int cleared = 0;
    e.murvKnob.onClearMurvAssignments = [&cleared] { ++cleared; };
    EXPECT_TRUE (items (e.murvKnob.createMenu())[3].second);
    // The result is passed in by hand, so no menu has to be shown. JUCE reports a menu closed
    // without a choice as 0, which must not run the command: the count stays at 1.
    e.murvKnob.menuItemChosen (MurvHeaderKnob::clearItem);
    e.murvKnob.menuItemChosen (0);   // dismissed
    EXPECT_EQ (cleared, 1);
}

TEST (HeaderKnobs, ARightPressNeverTurnsTheKnobButALeftDragDoes)
{
    EditorRig rig;
    auto& e = rig.open();
    int inputRightClicks = 0;
    // Replaces the editor's own handler, so the press is counted and does not toggle the input
    // bypass.
    e.inputKnob.onRightClick = [&inputRightClicks] { ++inputRightClicks; };

    for (juce::Slider* knob : { (juce::Slider*) &e.murvKnob, (juce::Slider*) &e.inputKnob })
    {
        SCOPED_TRACE (knob->getName().toStdString());
        const auto start = knob->getValue();
        // A drag of 60 pixels straight up. Both buttons make the same movement, so the button
        // alone accounts for the different result.
        const juce::Point<float> down { 40.0f, 60.0f }, up { 40.0f, 0.0f };

        knob->mouseDown (mouseAt (*knob, down, rightButton, down));
        knob->mouseDrag (mouseAt (*knob, up, rightButton, down));
        knob->mouseUp (mouseAt (*knob, up, rightButton, down));
        EXPECT_EQ (knob->getValue(), start);

        knob->mouseDown (mouseAt (*knob, down, leftButton, down));
        knob->mouseDrag (mouseAt (*knob, up, leftButton, down));
        knob->mouseUp (mouseAt (*knob, up, leftButton, down));
        EXPECT_GT (knob->getValue(), start);
    }
    // The counter belongs to the input knob, which gets one right press in the loop. Its drag and
    // release must not count again.
    EXPECT_EQ (inputRightClicks, 1);
    VondUiTest::pump (50);
}

TEST (HeaderButtons, ARightPressRunsTheRightClickOnceAndNeverTheClick)
{
    RightClickTextButton button ("INIT");
    button.setBounds (0, 0, 80, 40);
    int clicks = 0, rightClicks = 0;
    button.onClick = [&clicks] { ++clicks; };
    button.onRightClick = [&rightClicks] { ++rightClicks; };

    const juce::Point<float> inside { 20.0f, 20.0f };
    button.mouseDown (mouseAt (button, inside, rightButton, inside));
    button.mouseUp (mouseAt (button, inside, rightButton, inside));
    // Runs queued messages, so that a click delivered late would be counted as well.
    VondUiTest::pump (20);
    EXPECT_EQ (rightClicks, 1);
    EXPECT_EQ (clicks, 0);
}

TEST (UpdateNotice, DrawsBrighterWhileTheMouseIsOver)
{
    VondUpdateNotice notice;
    notice.setBounds (0, 0, 252, 17);
    // Takes the highest alpha in the picture, since the edges of antialiased text are fainter than
    // its fully covered pixels. The expected 0xbf is 191 of 255, about 75 %, and 0xe6 is 230,
    // about 90 %.
    const auto brightestAlpha = [&notice]
    {
        const auto image = VondUiTest::snapshot (notice);
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
        return alpha;
    };
    EXPECT_EQ (brightestAlpha(), 0xbf);
    notice.setState (juce::Button::buttonOver);
    EXPECT_EQ (brightestAlpha(), 0xe6);
}

TEST (HeaderPainter, BandLineAndLogoAreDrawnBehindTheHeader)
{
    EditorRig rig;
    auto& e = rig.open();
    // The pixel positions below hold for this size, so it has to be set before the snapshot.
    e.setSize (1220, 760);
    const auto image = VondUiTest::snapshot (e);

    EXPECT_EQ (image.getPixelAt (600, 5).getARGB(), 0xff0a0e22u);     // the header band
    EXPECT_EQ (image.getPixelAt (600, 149).getARGB(), 0xff594ca1u);   // its bottom line
    EXPECT_EQ (image.getPixelAt (290, 140).getARGB(), 0xff0a0e22u);   // a transparent part of the logo
    EXPECT_GT (image.getPixelAt (205, 56).getBrightness(), 0.6f);     // the hot spot's star

    // Below the header the window's gradient runs from 0xff060918 at the top left.
    const auto below = image.getPixelAt (3, 200);
    // A few levels of tolerance, because the gradient has already moved a little from its corner
    // colour at (3, 200).
    EXPECT_LE (std::abs ((int) below.getBlue() - 0x18), 4);
    EXPECT_LE (std::abs ((int) below.getRed() - 0x06), 4);
}
