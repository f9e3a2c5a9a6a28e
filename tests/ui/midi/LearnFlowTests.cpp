// MIDI learn from the interface: a MurvSlider in the real editor, controllers sent through the
// block callback, the editor's learn host and notice.

#include "ui/midi/LearnRig.h"
#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"

#include "ui/controls/ParameterToggle.h"

#include <gtest/gtest.h>

using VondMidiCc::Slot;
using VondUiTest::LearnRig;

namespace
{
// The slots that target the parameter, as "slot:cc/channel".
juce::StringArray slotsOf (LearnRig& rig, int parameter)
{
    // Listed in slot order: slot 0 holding CC 7 on channel 3 reads "0:7/3". Pitch bend appears as
    // controller 128, and channel 0 stands for any channel.
    juce::StringArray out;
    for (int i = 0; i < VondMidiCc::numSlots; ++i)
        if (const auto s = rig.processor.midiCc.getSlot (i); s.target == parameter)
            out.add (juce::String (i) + ":" + juce::String (s.cc) + "/" + juce::String (s.channel));
    return out;
}

Slot mapping (int cc, int channel, int target)
{
    // Fields not set here, such as enabled, keep the Slot defaults.
    Slot s;
    s.cc = cc;
    s.channel = channel;
    s.target = target;
    return s;
}
} // namespace

TEST (LearnFlow, RequestsArmCancelLearnUnlearnAndReport)
{
    LearnRig rig;
    auto& p = rig.processor;
    auto& s = rig.slider->slider;
    const int cutoff = rig.index (LearnRig::cutoffId);
    const auto name = p.apvts.getParameter (LearnRig::cutoffId)->getName (64);

    // Arm: the prompt, no undo step, nothing written.
    rig.rightPress (s);
    EXPECT_EQ (rig.noticeText(), "MIDI LEARN: move a controller for " + name);
    EXPECT_TRUE (rig.noticeShown());
    // Arming alone is visible here; the table is written only after a controller has moved.
    EXPECT_EQ (p.currentMidiLearnParameter(), cutoff);
    EXPECT_FALSE (p.undoManager.canUndo());

    // The same control again: cancelled.
    rig.rightPress (s);
    EXPECT_EQ (rig.noticeText(), "MIDI LEARN CANCELLED");
    EXPECT_EQ (p.currentMidiLearnParameter(), -1);
    EXPECT_TRUE (slotsOf (rig, cutoff).isEmpty());

    // Armed again, CC 7 on channel 3 moves: one undo step, the learned notice.
    rig.rightPress (s);
    rig.send ({ juce::MidiMessage::controllerEvent (3, 7, 90) });
    // The block callback only leaves a captured code behind. This call, which the editor's timer
    // otherwise makes, turns it into the slot, the undo step and the notice, so the test need not
    // wait for a tick.
    rig.editor->updateMidiLearnVisuals();
    EXPECT_EQ (slotsOf (rig, cutoff).joinIntoString (" "), "0:7/3");
    EXPECT_EQ (rig.noticeText(), "MIDI LEARNED: CC 7 (ch 3)  >  " + name);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "MIDI Learn: " + LearnRig::cutoffId);
    EXPECT_EQ (p.currentMidiLearnParameter(), -1);

    // A mapped control unlearns, and one undo brings the mapping back.
    rig.rightPress (s);
    // The same gesture now has a third meaning: with a mapping present it removes it instead of
    // arming.
    EXPECT_EQ (rig.noticeText(), "MIDI UNLEARNED: " + name + " (was CC 7) - UNDO AVAILABLE");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Unlearn MIDI: " + LearnRig::cutoffId);
    EXPECT_TRUE (slotsOf (rig, cutoff).isEmpty());
    ASSERT_TRUE (p.undoManager.undo());
    // Undo restores the state; the slot table that slotsOf reads is brought back in line with it
    // by this call.
    p.syncMidiCcMappingsFromState();
    EXPECT_EQ (slotsOf (rig, cutoff).joinIntoString (" "), "0:7/3");
}

TEST (LearnFlow, ACaptureLeavesTheParameterWithOneMappingAndPitchBendIsNamed)
{
    LearnRig rig;
    auto& p = rig.processor;
    const int cutoff = rig.index (LearnRig::cutoffId);
    const auto name = p.apvts.getParameter (LearnRig::cutoffId)->getName (64);

    // Armed elsewhere (the MIDI page arms the table itself) while two slots already target it.
    p.setMidiCcSlot (4, mapping (20, 0, cutoff));
    p.setMidiCcSlot (6, mapping (21, 2, cutoff));
    // The second argument names the slot the capture will fill, here 9, away from the two slots
    // already in use.
    p.midiCc.armMidiLearn (cutoff, 9);
    rig.send ({ juce::MidiMessage::pitchWheel (5, 9000) });
    rig.editor->updateMidiLearnVisuals();
    // Slots 4 and 6 are emptied by the capture, though they listened to other controllers and
    // channels. 128 is one past the highest CC number, 127, so it cannot clash with a real
    // controller.
    EXPECT_EQ (slotsOf (rig, cutoff).joinIntoString (" "), "9:128/5");
    EXPECT_EQ (rig.noticeText(), "MIDI LEARNED: Pitch Bend (ch 5)  >  " + name);

    rig.rightPress (rig.slider->slider);
    EXPECT_EQ (rig.noticeText(), "MIDI UNLEARNED: " + name + " (was Pitch Bend) - UNDO AVAILABLE");
}

TEST (LearnFlow, AFullMapRefusesAndASecondControlTakesOverTheArm)
{
    LearnRig rig;
    auto& p = rig.processor;
    const int cutoff = rig.index (LearnRig::cutoffId);
    const auto resonanceId = VondEffects::slotParameterIdRef (0, VondEffects::Type::apertureFilter, "resonance");
    auto other = rig.addSlider (resonanceId, { 500, 300, 119, 150 });

    rig.rightPress (rig.slider->slider);
    rig.rightPress (other->slider);
    // Only one parameter can be armed at a time, so the second press moves the arm and the first
    // control gets nothing from the capture below.
    EXPECT_EQ (p.currentMidiLearnParameter(), rig.index (resonanceId));
    EXPECT_TRUE (rig.noticeText().endsWith (p.apvts.getParameter (resonanceId)->getName (64)));
    rig.send ({ juce::MidiMessage::controllerEvent (1, 30, 5) });
    rig.editor->updateMidiLearnVisuals();
    EXPECT_TRUE (slotsOf (rig, cutoff).isEmpty());
    EXPECT_EQ (slotsOf (rig, rig.index (resonanceId)).size(), 1);

    // Every slot aimed at other parameters: MAP FULL, nothing armed.
    for (int i = 0; i < VondMidiCc::numSlots; ++i)
        p.setMidiCcSlot (i, mapping (i, 0, 100 + i));
    // The capture above already left an undo step, so canUndo() could not show whether the refusal
    // added one; comparing descriptions can.
    const auto undoBefore = p.undoManager.getUndoDescription();
    rig.rightPress (rig.slider->slider);
    EXPECT_EQ (rig.noticeText(), "MIDI MAP FULL (32 ASSIGNMENTS) - delete one in Settings > MIDI");
    EXPECT_TRUE (rig.noticeShown());
    EXPECT_EQ (p.currentMidiLearnParameter(), -1);
    EXPECT_EQ (p.undoManager.getUndoDescription(), undoBefore);
}

TEST (LearnFlow, CapturesThatNameNoSlotOrArrivedUnarmedAreNotWritten)
{
    LearnRig rig;
    auto& p = rig.processor;
    auto& table = p.midiCc;
    const int cutoff = rig.index (LearnRig::cutoffId);

    // A code left over with nothing armed.
    table.midiLearnCaptured.store ((2 << 13 | 3 << 8 | 7) + 1);
    rig.editor->updateMidiLearnVisuals();
    // Looks straight at the slot the code names, where a wrong write would land.
    EXPECT_FALSE (VondMidiCc::isAssigned (table.midiCcTable[2].load()));

    // Armed, but the code names channel 0: refused, and the learn ends.
    table.armMidiLearn (cutoff, 0);
    table.midiLearnAudioSlot.store (-1);
    // MIDI channels run from 1 to 16, so 0 cannot come from a received message.
    table.midiLearnCaptured.store ((0 << 13 | 0 << 8 | 7) + 1);
    rig.editor->updateMidiLearnVisuals();
    EXPECT_TRUE (slotsOf (rig, cutoff).isEmpty());
    // A refused capture also disarms, so the control does not stay waiting.
    EXPECT_EQ (p.currentMidiLearnParameter(), -1);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (LearnFlow, ATogglePressArmsLearnWithoutToggling)
{
    LearnRig rig;
    const auto freezeId = VondEffects::slotParameterIdRef (0, VondEffects::Type::afterimageDelay, "freeze");
    // freezeId is a named variable because toRawUTF8() points into it; a temporary would leave the
    // pointer dangling. The toggle is declared after the rig, so it is destroyed first, while its
    // parent and the parameters still exist.
    ParameterToggle toggle (rig.processor.apvts, freezeId.toRawUTF8(), "FREEZE", &rig.processor);
    rig.editor->root.addAndMakeVisible (toggle);
    toggle.setBounds (100, 400, 100, 24);
    auto& button = toggle.getButton();

    rig.rightPress (button);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (rig.processor.currentMidiLearnParameter(), rig.index (freezeId));
    EXPECT_TRUE (rig.noticeText().startsWith ("MIDI LEARN: move a controller for "));
}

TEST (LearnNotice, PlacementStaysInsideTheWindow)
{
    LearnRig rig;
    auto& root = rig.editor->root;
    // A fixed size makes the expected positions independent of the editor's own start-up size.
    root.setBounds (0, 0, 800, 600);
    auto& notice = rig.editor->midiNotice;

    // Centred 2 px below the control.
    rig.slider->setBounds (300, 300, 119, 150);
    rig.editor->showMidiLearnNotice ("MIDI LEARN CANCELLED", rig.slider.get());
    EXPECT_EQ (notice.getBounds().getCentreX(), rig.slider->getBounds().getCentreX());
    // The control ends at 300 + 150 = 450, plus the 2 px gap.
    EXPECT_EQ (notice.getY(), 452);
    EXPECT_EQ (notice.getHeight(), 26);

    // At the right edge: ends at least 4 px inside.
    rig.slider->setBounds (770, 100, 30, 30);
    rig.editor->showMidiLearnNotice ("MIDI LEARN CANCELLED", rig.slider.get());
    // Centred on the control, at x 785, the notice would run past the edge, so it is pushed left
    // to end at 800 - 4 or before.
    EXPECT_LE (notice.getRight(), 796);
    EXPECT_GE (notice.getX(), 4);

    // A window 30 px high: at y 4. No anchor: the middle.
    root.setBounds (0, 0, 800, 30);
    rig.editor->showMidiLearnNotice ("MIDI LEARN CANCELLED", rig.slider.get());
    // Below the control would be y 132, outside the window. Keeping 4 px free at the bottom would
    // give 30 - 26 - 4 = 0, so the top margin wins.
    EXPECT_EQ (notice.getY(), 4);
    root.setBounds (0, 0, 800, 600);
    rig.editor->showMidiLearnNotice ("MIDI LEARN CANCELLED", nullptr);
    EXPECT_EQ (notice.getBounds().getCentreX(), 400);
    // Without an anchor the window's centre acts as one: the notice starts 2 px below y 300 and is
    // not itself centred vertically.
    EXPECT_EQ (notice.getY(), 302);
}

TEST (LearnNotice, HidesAfterThreeSecondsButThePromptStaysWhileArmed)
{
    LearnRig rig;
    auto& p = rig.processor;

    // The armed prompt outlives the 3 s, until the capture replaces it.
    rig.rightPress (rig.slider->slider);
    VondUiTest::pump (3300);
    EXPECT_TRUE (rig.noticeShown());
    EXPECT_TRUE (rig.noticeText().startsWith ("MIDI LEARN:"));

    rig.send ({ juce::MidiMessage::controllerEvent (1, 12, 64) });
    // No direct update call here: the editor's own timer has to pick up the capture.
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return rig.noticeText().startsWith ("MIDI LEARNED:"); }, 2000));
    const auto shownAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return ! rig.noticeShown(); }, 6000));
    const auto shownFor = juce::Time::getMillisecondCounter() - shownAt;
    // The clock starts when the notice is seen, which can be a little after it appeared, so the
    // bound lies 200 ms under the full three seconds.
    EXPECT_GE (shownFor, 2800u);

    // A prompt whose learn ends elsewhere goes at the next tick (the slider is mapped now, so
    // another control asks).
    auto other = rig.addSlider (VondEffects::slotParameterIdRef (0, VondEffects::Type::apertureFilter, "resonance"),
                                { 500, 300, 119, 150 });
    rig.rightPress (other->slider);
    ASSERT_TRUE (rig.noticeText().startsWith ("MIDI LEARN:"));
    // Cancelled at the processor, past the editor, so no cancel notice replaces the prompt; the
    // next update has to notice that the learn is over.
    p.cancelMidiLearn();
    rig.editor->updateMidiLearnVisuals();
    EXPECT_FALSE (rig.noticeShown());
}

namespace
{
// Counts the calls that tell a control to redraw its badge.
struct CountingClient : MidiLearnClient
{
    using MidiLearnClient::MidiLearnClient;
    void midiLearnVisualChanged() override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (LearnBadge, ReDrawsAndDimsWhenOnlyTheEnabledFlagChanges)
{
    LearnRig rig;
    auto& p = rig.processor;
    const int cutoff = rig.index (LearnRig::cutoffId);
    CountingClient client (p);
    client.setMidiLearnParameter (LearnRig::cutoffId);

    p.setMidiCcSlot (3, mapping (74, 1, cutoff));
    rig.editor->updateMidiLearnVisuals();
    // The baseline is taken after the mapping has been picked up, so the next update over an
    // unchanged table must add nothing.
    const int afterMapping = client.changes;
    rig.editor->updateMidiLearnVisuals();
    EXPECT_EQ (client.changes, afterMapping);   // nothing changed: no redraw

    // The badge's outline: alpha 0xEB while enabled, 0x63 once disabled.
    const auto outlineAlpha = [&client]
    {
        // The image starts fully transparent, so any alpha read back comes from the overlay.
        juce::Image image (juce::Image::ARGB, 60, 20, true);
        juce::Graphics g (image);
        client.paintMidiLearnOverlay (g, { 0.0f, 0.0f, 60.0f, 20.0f }, false);
        return image.getPixelAt (59 - 1, 7).getAlpha();   // the right edge of the badge
    };
    const auto litAlpha = outlineAlpha();

    auto disabled = mapping (74, 1, cutoff);
    // Controller, channel and target stay the same, so a comparison that left out this flag would
    // miss the change.
    disabled.enabled = false;
    p.setMidiCcSlot (3, disabled);
    rig.editor->updateMidiLearnVisuals();
    EXPECT_GT (client.changes, afterMapping);
    // Compared with the lit value and not with a fixed one, so the check does not hang on exact
    // blending.
    EXPECT_LT (outlineAlpha(), litAlpha);

    EXPECT_EQ (MidiLearnClient::describeController (128, 0), "Pitch Bend (omni)");
    EXPECT_EQ (MidiLearnClient::describeController (7, 16), "CC 7 (ch 16)");
    // A number outside the controller range is printed as it stands, not refused.
    EXPECT_EQ (MidiLearnClient::describeController (-3, 2), "CC -3 (ch 2)");
}

TEST (LearnFlow, TheMurvKnobMenuAsksTheEditor)
{
    LearnRig rig;
    auto& knob = rig.editor->murvKnob;
    // Calls the handler directly, so no popup menu has to open.
    knob.menuItemChosen (MurvHeaderKnob::learnItem);
    EXPECT_EQ (rig.processor.currentMidiLearnParameter(), rig.index ("murv"));
    // The item's text follows the armed state, so it has to be read before the second choice
    // cancels the learn.
    EXPECT_EQ (knob.learnItemText(), "Cancel MIDI Learn");
    knob.menuItemChosen (MurvHeaderKnob::learnItem);
    EXPECT_EQ (rig.noticeText(), "MIDI LEARN CANCELLED");
}
