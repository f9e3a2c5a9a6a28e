/*
 * Runs the header's commands on a real editor and checks what each one does to the processor's
 * parameters, chain order, limiter lock, reset flag and undo history. A test builds its starting
 * state, calls startFromHere to keep that set-up out of the history, then calls a handler such as
 * onClick directly, with no mouse event. The results are read back from the processor and the
 * captions through small helpers. Where a delayed copy of the parameter tree could add an undo
 * step, the test runs the message loop before looking at the history again.
 */
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/GuardedWrite.h"
#include "ui/editor/EditorRig.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;

namespace
{
// Caption colours with a command's state off and on. They are compared exactly, so a change to
// either colour in the theme has to be repeated here.
const juce::Colour plainCaption { 0xffc6cae1 }, activeCaption { 0xff58cbfd };

// Looks a parameter up by id and returns a reference. The id must exist: the expectation logs an
// unknown one but does not stop the test, and the pointer is dereferenced next.
juce::RangedAudioParameter& parameter (VondMurvAudioProcessor& p, juce::StringRef id)
{
    auto* found = p.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << juce::String (id);
    return *found;
}

// Reads a parameter in its own units instead of the 0 to 1 position, so a matrix source written as
// 16 reads back as 16.
float plain (VondMurvAudioProcessor& p, juce::StringRef id)
{
    return VondEdits::plainOf (&parameter (p, id));
}

// Where a command starts: the edits made so far recorded, then the history cleared and no reset
// pending.
void startFromHere (VondMurvAudioProcessor& p)
{
    p.panicRequested = false;
    // copyState flushes parameter values that have not yet reached the tree. It has to come before
    // the clearing, or that flush would happen later and leave the set-up in the history as a
    // step.
    p.apvts.copyState();
    p.undoManager.clearUndoHistory();
    // A fresh transaction keeps the command's edits from joining one that the set-up opened.
    p.undoManager.beginNewTransaction();
}

// The names of the steps that can be undone. Comparing the whole list with a one-string array
// checks the name and also that there is exactly one step.
juce::StringArray steps (VondMurvAudioProcessor& p) { return p.undoManager.getUndoDescriptions(); }

// A slot's first row moved well away from its default; returns its id.
juce::String moveFirstRow (VondMurvAudioProcessor& p, int slot)
{
    // The id is built from the slot's present type, so a test that changes the type must do so
    // before it calls this.
    const auto type = p.chainSlotType (slot);
    const auto& id = VondEffects::slotParameterIdRef (slot, type, VondEffects::specsFor (type).front().id);
    auto& row = parameter (p, id);
    // The target lies at least 0.4 of the range from the default: a default of 0.2 asks for 0.9,
    // and a default of exactly 0.5 takes the other branch and asks for 0.1.
    VondEdits::writeNormalised (&row, row.getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    return id;
}

// Compares normalised values, with a small tolerance for the rounding of a conversion to plain
// units and back.
bool isAtDefault (VondMurvAudioProcessor& p, juce::StringRef id)
{
    auto& row = parameter (p, id);
    return std::abs (row.getValue() - row.getDefaultValue()) <= 1.0e-6f;
}
} // namespace

// Each knob's right click must change the bypass parameter, the caption's text and colour, and the
// knob's globalBypassed property together, and one undo must bring them all back.
TEST (HeaderCommands, InputAndOutputRightClicksToggleTheirBypassAsOneStepWithCaptionAndKnobStyle)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;

    struct Case { RightClickSlider& knob; juce::Label& caption; const char* id; const char* step; const char* offText; const char* onText; };
    const Case cases[] = {
        { editor.inputKnob, editor.inputCaption, "inputBypass", "Toggle input bypass", "INPUT", "INPUT OFF" },
        { editor.outputKnob, editor.outputCaption, "outputBypass", "Toggle output bypass", "OUTPUT", "OUTPUT OFF" },
    };
    for (const auto& c : cases)
    {
        // Clears the history for each knob, so that steps shows the present case alone.
        startFromHere (p);
        const auto knobValue = c.knob.getValue();
        c.knob.onRightClick();
        EXPECT_EQ (plain (p, c.id), 1.0f) << c.id;
        EXPECT_EQ (steps (p), juce::StringArray (c.step));
        EXPECT_EQ (c.caption.getText(), c.onText);
        EXPECT_EQ (c.caption.findColour (juce::Label::textColourId), activeCaption);
        EXPECT_TRUE ((bool) c.knob.getProperties()[VondProperty::globalBypassed]);
        EXPECT_EQ (c.knob.getValue(), knobValue);   // the gain itself is not touched

        // No messages are pumped between the undo and the checks, so the caption and the knob's
        // property must follow within the call itself.
        editor.undoStep();
        EXPECT_EQ (plain (p, c.id), 0.0f) << c.id;
        EXPECT_EQ (c.caption.getText(), c.offText);
        EXPECT_EQ (c.caption.findColour (juce::Label::textColourId), plainCaption);
        EXPECT_FALSE ((bool) c.knob.getProperties()[VondProperty::globalBypassed]);
    }
}

// The lock is kept twice, as the processor's atomic flag and as a property of the state tree. Both
// must follow each click, and writing the property must not enter the undo history.
TEST (HeaderCommands, LimitRightClickLocksAndUnlocksWithoutAnUndoStep)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    startFromHere (p);

    editor.limitKnob.onRightClick();
    EXPECT_TRUE (p.limiterLocked.load());
    EXPECT_TRUE ((bool) p.apvts.state.getProperty ("limiterRandomLocked"));
    EXPECT_EQ (editor.limitCaption.getText(), "LIMIT LOCK");
    EXPECT_EQ (editor.limitCaption.findColour (juce::Label::textColourId), activeCaption);

    editor.limitKnob.onRightClick();
    EXPECT_FALSE (p.limiterLocked.load());
    EXPECT_FALSE ((bool) p.apvts.state.getProperty ("limiterRandomLocked"));
    EXPECT_EQ (editor.limitCaption.getText(), "LIMIT");
    EXPECT_EQ (editor.limitCaption.findColour (juce::Label::textColourId), plainCaption);
    // Checked after both clicks, so neither locking nor unlocking may have left a step.
    EXPECT_FALSE (p.undoManager.canUndo());
}

// Changes one thing of each kind that Init restores: order, slot type, a slot row, a global
// bypass, the limiter lock and the solo. One undo must then return what the history covers.
TEST (HeaderCommands, InitRestoresEverythingAsOneStepAndUndoRightAfterTakesItAllBack)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;

    // Ten slots in reverse leave no slot at its default position, so a partly restored order
    // cannot pass.
    const std::array<int, 10> reversed { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    p.setOrderProperty (reversed, &p.undoManager);
    p.setSlotType (2, VondEffects::Type (14), true);
    const auto moved = moveFirstRow (p, 5);
    VondEdits::writePlain (&parameter (p, "inputBypass"), 1.0f);
    // The value is read back after the write, because a stepped parameter may settle on something
    // other than the 0.9 or 0.1 asked for.
    const auto movedValue = parameter (p, moved).getValue();
    p.limiterLocked = true;
    p.soloSlot = 3;
    // Called after the whole set-up, so Init is the one step in the history and a single undo
    // lands exactly on the changed state.
    startFromHere (p);

    editor.initButton.onClick();
    EXPECT_EQ (steps (p), juce::StringArray ("Init"));
    EXPECT_EQ (p.chainOrder(), (std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // By default slot s holds type s, so the type 14 given to slot 2 must be back to 2.
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ ((int) p.chainSlotType (s), s);
    EXPECT_TRUE (isAtDefault (p, moved));
    EXPECT_EQ (plain (p, "inputBypass"), 0.0f);
    EXPECT_EQ (editor.inputCaption.getText(), "INPUT");
    EXPECT_FALSE (p.limiterLocked.load());
    EXPECT_EQ (editor.limitCaption.getText(), "LIMIT");
    // Solo holds a slot index, and -1 means that no slot is soloed.
    EXPECT_EQ (p.soloSlot, -1);
    EXPECT_TRUE (p.panicRequested.load());

    // Straight away, before the parameter tree's timer could copy anything late.
    editor.undoStep();
    EXPECT_EQ (p.chainOrder(), reversed);
    EXPECT_EQ ((int) p.chainSlotType (2), 14);
    EXPECT_EQ (parameter (p, moved).getValue(), movedValue);
    EXPECT_EQ (plain (p, "inputBypass"), 1.0f);
    EXPECT_EQ (editor.inputCaption.getText(), "INPUT OFF");
    EXPECT_FALSE (p.limiterLocked.load());   // the lock is outside the history
    EXPECT_FALSE (p.undoManager.canUndo());

    // Gives the parameter tree's timer time to run. A late copy of values would show up here as a
    // new undo step, and a new step would also discard the redo checked below.
    VondUiTest::pump (300);
    EXPECT_FALSE (p.undoManager.canUndo()) << steps (p).joinIntoString (", ");
    ASSERT_TRUE (p.undoManager.canRedo());
    EXPECT_EQ (p.undoManager.getRedoDescription(), "Init");
}

// With the parameters already at their defaults there is nothing to record, yet the audio reset is
// still requested. The wait lets a delayed tree copy reveal a step that the click itself did not
// show.
TEST (HeaderCommands, InitOfADefaultStateAddsNoStepButStillAsksForAReset)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    startFromHere (p);

    editor.initButton.onClick();
    VondUiTest::pump (200);
    EXPECT_FALSE (p.undoManager.canUndo()) << steps (p).joinIntoString (", ");
    EXPECT_TRUE (p.panicRequested.load());
}

TEST (HeaderCommands, InitRightClickResetsOnlyTheSelectedSlotNamedAsTheRackNamesIt)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;

    // Slot 4 given slot 1's type: it is that type's second card in the identity order.
    const auto twice = p.chainSlotType (1);
    p.setSlotType (4, twice, true);
    const auto selected = moveFirstRow (p, 4);
    // The same row is moved in slot 1, which has the same type. It acts as the control: a reset
    // that went by type instead of by slot would change it too.
    const auto other = moveFirstRow (p, 1);
    const auto typeBefore = p.chainSlotType (4);
    startFromHere (p);

    // The right click takes its target from the rack's selection, so the slot has to be selected
    // first.
    editor.effectRack.selectSlot (4);
    editor.initButton.onRightClick();
    EXPECT_EQ (steps (p), juce::StringArray ("Init " + juce::String (VondEffects::typeName (twice)) + " 2"));
    EXPECT_TRUE (isAtDefault (p, selected));
    EXPECT_FALSE (isAtDefault (p, other));
    EXPECT_EQ (p.chainSlotType (4), typeBefore);
    // The reset is requested for the one slot, not for the whole chain, so slot 1 with its equal
    // type must stay without a request.
    EXPECT_TRUE (p.effectChain.isResetRequested (4));
    EXPECT_FALSE (p.effectChain.isResetRequested (1));

    editor.undoStep();
    EXPECT_FALSE (isAtDefault (p, selected));
}

// The command picks rows by their source value, here 16. Rows 0 and 5 carry it and must be
// emptied, while row 9 has source 1 and must keep its settings.
TEST (HeaderCommands, ClearMurvEmptiesEveryMurvRowLockedOrNotAndLeavesOtherSources)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    using namespace VondParameters;

    // Fills the four parameters of a matrix row with non-zero values, so that a cleared row can be
    // told from one that was never touched.
    const auto route = [&p] (int row, float source)
    {
        VondEdits::writePlain (&parameter (p, modEnabled[row].get()), 1.0f);
        VondEdits::writePlain (&parameter (p, modSource[row].get()), source);
        VondEdits::writePlain (&parameter (p, modDestination[row].get()), 3.0f);
        VondEdits::writePlain (&parameter (p, modAmount[row].get()), 0.5f);
    };
    route (0, 16.0f);
    route (5, 16.0f);
    route (9, 1.0f);
    // A lock on row 5 must not shield it from the clear command.
    VondEdits::writePlain (&parameter (p, matrixLocks[5].get()), 1.0f);
    // A destination remembered for the panner link. It has to be dropped with the row, or a
    // cleared row would still hold a 7 here.
    p.pannerLinkSuspendedDestinations[5] = 7;
    startFromHere (p);

    editor.murvKnob.onClearMurvAssignments();
    EXPECT_EQ (steps (p), juce::StringArray ("Clear MURV assignments"));
    for (int row : { 0, 5 })
    {
        EXPECT_EQ (plain (p, modEnabled[row].get()), 0.0f) << row;
        EXPECT_EQ (plain (p, modSource[row].get()), 0.0f) << row;
        EXPECT_EQ (plain (p, modDestination[row].get()), 0.0f) << row;
        EXPECT_EQ (plain (p, modAmount[row].get()), 0.0f) << row;
    }
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[5], 0);
    EXPECT_EQ (plain (p, modSource[9].get()), 1.0f);
    EXPECT_NEAR (plain (p, modAmount[9].get()), 0.5f, 1.0e-5f);

    editor.undoStep();
    EXPECT_EQ (plain (p, modSource[0].get()), 16.0f);
    EXPECT_EQ (plain (p, modSource[5].get()), 16.0f);
    EXPECT_NEAR (plain (p, modAmount[5].get()), 0.5f, 1.0e-5f);
}

// The saved state is taken before both clicks and compared at the end, so neither the sweep nor
// the reset request may alter anything that is written to it.
TEST (HeaderCommands, PanicAsksForAResetAndNothingElseWhileItsRightClickOnlySweeps)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    startFromHere (p);
    juce::MemoryBlock before;
    p.writeState (before);

    // The right click comes first, while the reset flag is still false. After the left click the
    // flag could no longer show whether the sweep had set it.
    editor.panicButton.onRightClick();
    EXPECT_TRUE (editor.hueSweep.isRunning());
    EXPECT_FALSE (p.panicRequested.load());

    editor.panicButton.onClick();
    EXPECT_TRUE (p.panicRequested.load());
    EXPECT_FALSE (p.undoManager.canUndo());
    juce::MemoryBlock after;
    p.writeState (after);
    EXPECT_EQ (before, after);
}

TEST (HeaderCommands, RedoFlashesTheRedoArrowFor180MsAlsoWithNothingToRedo)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    startFromHere (p);
    auto& undo = *editor.undoButton;

    editor.undoButton->onClick();   // nothing to undo; the left click never flashes
    EXPECT_FALSE (undo.getToggleState());

    // The framework's timer thread may fire a new one-shot early by the time it had been idle,
    // so only the flash itself and its end are asserted, not its exact length.
    editor.undoButton->onRightClick();
    EXPECT_TRUE (undo.getToggleState());
    // The 2000 ms is an upper limit for the wait, not the expected length of the flash.
    EXPECT_TRUE (VondUiTest::pumpUntil ([&undo] { return ! undo.getToggleState(); }, 2000));
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());

    // A flash whose editor closed meanwhile does nothing.
    editor.undoButton->onRightClick();
    // Closes the editor while the flash is pending. The wait of 250 ms is longer than the flash,
    // so its end falls due with the button already gone. The references editor and undo must not
    // be used from here on.
    rig.close();
    VondUiTest::pump (250);
}

// The order is read from chainOrder straight after each step, with no messages pumped, so undoStep
// and redoStep must update the chain themselves and not leave it to a timer.
TEST (HeaderCommands, UndoAndRedoBringTheChainBackInLineWithTheRestoredState)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    startFromHere (p);

    editor.randomOrderButton->onClick();
    const auto randomised = p.chainOrder();
    editor.undoStep();
    EXPECT_EQ (p.chainOrder(), (std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    editor.redoStep();
    EXPECT_EQ (p.chainOrder(), randomised);
}

TEST (HeaderCommands, EachRandomiseControlIsOneNamedStep)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;

    // The clicks are wrapped in functions because the table mixes left and right handlers of
    // several different buttons.
    struct Case { const char* step; std::function<void()> click; };
    const Case cases[] = {
        { "Randomise effect order", [&] { editor.randomOrderButton->onClick(); } },
        { "Randomise effect parameters", [&] { editor.randomParamButton->onClick(); } },
        { "Randomise all", [&] { editor.randomAllButton->onClick(); } },
        { "Structural randomise all", [&] { editor.randomAllButton->onRightClick(); } },
        { "Randomise internal modulation sources", [&] { editor.lfoButton.onRightClick(); } },
        { "Randomise complete matrix", [&] { editor.matrixButton.onRightClick(); } },
    };
    for (const auto& c : cases)
    {
        // Only the history and the reset flag start afresh for each case. The parameters stay as
        // the previous case left them, so each control works on an already randomised state.
        startFromHere (p);
        c.click();
        VondUiTest::pump (150);   // a late copy of the tree would show up as a second step
        EXPECT_EQ (steps (p), juce::StringArray (c.step));
    }
}
