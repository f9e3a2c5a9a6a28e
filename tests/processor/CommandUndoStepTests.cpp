#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using VondTest::plain;
using VondTest::setPlain;

// The commands of the rack and the source displays that write parameters, each as one undo step.
// The parameter tree records a write only when it flushes, and a knob's attachment opens its
// step without flushing: the command has to flush on both sides of its own step.
struct Command
{
    const char* step;
    std::function<void (VondMurvAudioProcessor&)> prepare;   // so that the command changes something
    std::function<void (VondMurvAudioProcessor&)> run;
    std::vector<juce::String> watched;                        // parameters the command writes
};

std::vector<float> values (VondMurvAudioProcessor& p, const std::vector<juce::String>& ids)
{
    std::vector<float> result;
    for (const auto& id : ids)
        result.push_back (plain (p, id));
    return result;
}

// A knob drag as the framework's attachment does it: a new unnamed step, then the value.
void dragKnob (VondMurvAudioProcessor& p, const juce::String& id, float normalised)
{
    p.undoManager.beginNewTransaction();
    p.apvts.getParameter (id)->setValueNotifyingHost (normalised);
}

constexpr int delaySlot = 8;   // AFTERIMAGE DELAY in the default rack

// The slot's type as the state holds it (undo moves the state; the editor then syncs the chain).
int storedType (VondMurvAudioProcessor& p)
{
    return (int) p.apvts.state.getProperty (VondEffects::slotTypeIdRef (delaySlot), delaySlot);
}
} // namespace

TEST (CommandUndoSteps, KnobsMovedJustBeforeAndAfterACommandStayOutOfItsStep)
{
    const Command commands[] = {
        { "Swap slot effect",
          [] (VondMurvAudioProcessor& p)
          {
              // A routing to the delay's time, which the reverb does not have: the swap switches it off.
              setPlain (p, VondParameters::modDestination[0].get(),
                        (float) VondEffects::slotDestination (delaySlot, VondEffects::TargetKey::Time));
              setPlain (p, VondParameters::modEnabled[0].get(), 1.0f);
          },
          [] (VondMurvAudioProcessor& p) { p.setSlotType (delaySlot, VondEffects::Type::nullspaceReverb, true); },
          { VondParameters::modEnabled[0].get() } },
        { "Copy LFO 2 to LFO 5",
          [] (VondMurvAudioProcessor& p) { p.apvts.getParameter ("lfo2Rate")->setValueNotifyingHost (0.83f); },
          [] (VondMurvAudioProcessor& p) { p.copyModSourceTiming (1, 4); },
          { "lfo5Rate" } },
        { "Copy Displace timing to LFO 1",
          [] (VondMurvAudioProcessor& p) { p.apvts.getParameter ("displaceRate")->setValueNotifyingHost (0.37f); },
          [] (VondMurvAudioProcessor& p) { p.copyModSourceTiming (6, 0); },
          { "lfo1Rate" } },
        { "Swap Affect / Alter",
          [] (VondMurvAudioProcessor& p) { p.apvts.getParameter ("affectRate")->setValueNotifyingHost (0.91f); },
          [] (VondMurvAudioProcessor& p) { p.swapModSourceSettings (7, 8); },
          { "affectRate", "alterRate" } },
    };

    for (const auto& command : commands)
    {
        SCOPED_TRACE (command.step);
        VondMurvAudioProcessor p;
        command.prepare (p);
        p.apvts.copyState();
        p.undoManager.clearUndoHistory();
        const auto typeBefore = storedType (p);
        const auto before = values (p, command.watched);
        const float inputBefore = plain (p, "inputDb"), outputBefore = plain (p, "outputDb");

        dragKnob (p, "inputDb", 0.9f);   // not yet in the tree when the command starts
        command.run (p);
        const auto typeAfter = storedType (p);
        const auto after = values (p, command.watched);
        ASSERT_NE (after, before);
        const float inputMoved = plain (p, "inputDb");
        dragKnob (p, "outputDb", 0.1f);  // straight after, before the tree's timer could flush
        const float outputMoved = plain (p, "outputDb");
        p.apvts.copyState();

        const auto steps = p.undoManager.getUndoDescriptions();
        EXPECT_EQ (steps, juce::StringArray ({ "", command.step, "" })) << "steps: [" << steps.joinIntoString ("], [") << "]";

        p.undoManager.undo();   // the second knob only
        EXPECT_EQ (plain (p, "outputDb"), outputBefore);
        EXPECT_EQ (values (p, command.watched), after);
        EXPECT_EQ (storedType (p), typeAfter);
        EXPECT_EQ (plain (p, "inputDb"), inputMoved);

        p.undoManager.undo();   // the command, whole
        EXPECT_EQ (values (p, command.watched), before);
        EXPECT_EQ (storedType (p), typeBefore);
        EXPECT_EQ (plain (p, "inputDb"), inputMoved);

        p.undoManager.undo();   // the first knob
        EXPECT_EQ (plain (p, "inputDb"), inputBefore);
        EXPECT_FALSE (p.undoManager.canUndo());

        p.undoManager.redo();
        p.undoManager.redo();
        p.undoManager.redo();
        EXPECT_EQ (values (p, command.watched), after);
        EXPECT_EQ (plain (p, "outputDb"), outputMoved);
    }
}
