// Each randomise command is one named undo step that gives back the whole state, order and slot
// types included; only real changes are gestures; a seed repeats a run exactly.

#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

using namespace VondTest;
using Command = VondMurvAudioProcessor::RandomiseCommand;

namespace
{
// Runs randomiser operations on a real processor and compares whole-state snapshots to show that
// each is a single undo step, that neighbouring edits keep their own steps and that equal seeds
// give equal results. GestureCounter supports the gesture test: it adds itself to the listed
// parameters, notes the id of each one whose gesture starts, and removes itself when destroyed. It
// holds a reference, so it must be declared after the processor it watches and go before it.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (VondMurvAudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.parameterList)
            parameter->addListener (this);
    }
    ~GestureCounter() override
    {
        for (auto* parameter : processor.parameterList)
            parameter->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int index, bool starting) override
    {
        // A gesture reports its start and its end; counting the start alone gives one entry per
        // gesture.
        if (starting)
            if (auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]))
                started.add (parameter->getParameterID());
    }

    VondMurvAudioProcessor& processor;
    // Kept in order of arrival and without merging repeats, so a second gesture on the same
    // parameter would show as a second entry.
    juce::StringArray started;
};
} // namespace

TEST (RandomiseUndo, EveryOperationIsOneNamedStepThatUndoesAndRedoesTheWholeState)
{
    using P = VondMurvAudioProcessor;
    // Each name must equal the undo description exactly. The 16 in the last entry is the first row
    // of the second matrix page, counted from 0.
    const std::pair<const char*, std::function<void (P&)>> operations[] = {
        { "Randomise effect order", [] (P& p) { p.runRandomiseCommand (Command::order); } },
        { "Randomise effect parameters", [] (P& p) { p.runRandomiseCommand (Command::parameters); } },
        { "Randomise all", [] (P& p) { p.runRandomiseCommand (Command::all); } },
        { "Structural randomise all", [] (P& p) { p.runRandomiseCommand (Command::structuralAll); } },
        { "Randomise internal modulation sources", [] (P& p) { p.randomizeInternalModulatorsFromMainGesture(); } },
        { "Randomise complete matrix", [] (P& p) { p.randomizeCompleteMatrix(); } },
        { "Randomise modulators", [] (P& p) { p.randomizeModulators (false); } },
        { "Randomise modulators - keep timing", [] (P& p) { p.randomizeModulators (true); } },
        { "Shuffle LFOs", [] (P& p) { p.shuffleLfos (false); } },
        { "Shuffle LFOs - keep timing", [] (P& p) { p.shuffleLfos (true); } },
        { "Randomise matrix page", [] (P& p) { p.randomizeMatrixBank (16); } },
    };

    for (const auto& [name, operation] : operations)
    {
        P p;
        p.messageRandom.setSeed (31);
        // With an empty history, being unable to undo again after one undo proves that the
        // operation made exactly one step.
        p.undoManager.clearUndoHistory();
        const auto before = stateOf (p);

        operation (p);
        const auto after = stateOf (p);
        // Without a visible change, the undo and redo checks below would pass while proving
        // nothing.
        ASSERT_FALSE (after == before) << name;
        EXPECT_EQ (p.undoManager.getUndoDescription(), name);

        ASSERT_TRUE (p.undoManager.undo());
        EXPECT_TRUE (stateOf (p) == before) << name << ": undo";
        EXPECT_FALSE (p.undoManager.canUndo()) << name << ": more than one step";
        ASSERT_TRUE (p.undoManager.redo());
        EXPECT_TRUE (stateOf (p) == after) << name << ": redo";
        if (juce::String (name) == "Structural randomise all")
        {
            // The redo above left the command applied, so it is undone once more. A new processor
            // holds type n in slot n, which is what must come back.
            p.undoManager.undo();
            for (int slot = 0; slot < 10; ++slot)
                EXPECT_EQ (static_cast<int> (p.chainSlotType (slot)), slot);
        }
    }
}

TEST (RandomiseUndo, EditsJustBeforeAndAfterACommandStayTheirOwnSteps)
{
    VondMurvAudioProcessor p;
    p.undoManager.clearUndoHistory();
    // The pending output edit belongs to this step. The command has to flush it before opening its
    // own step, or undoing the command would take the -6 dB back too.
    p.undoManager.beginNewTransaction ("Hand edit");
    setPlain (p, "outputDb", -6.0f);   // not yet in the tree: it flushes on a timer

    p.messageRandom.setSeed (2);
    p.runRandomiseCommand (Command::order);
    const auto order = p.chainOrder();
    setPlain (p, "inputDb", 3.0f);
    // copyState pushes the waiting input edit into the tree, where the undo manager sees it,
    // without waiting for the timer.
    p.apvts.copyState();

    // Newest first. The edit after the command sits in a step without a name, so the three undos
    // below take back the input level, then the order, then the output level.
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "", "Randomise effect order", "Hand edit" }));
    p.undoManager.undo();
    EXPECT_NE (plain (p, "inputDb"), 3.0f);
    EXPECT_EQ (p.chainOrder(), order);
    p.undoManager.undo();
    EXPECT_EQ (plain (p, "outputDb"), -6.0f);
    EXPECT_EQ (p.chainOrder(), (std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    p.undoManager.undo();
    EXPECT_NE (plain (p, "outputDb"), -6.0f);
}

TEST (RandomiseUndo, OnlyParametersThatMoveGetAGesture)
{
    VondMurvAudioProcessor p;
    lockEverything (p);
    p.limiterLocked.store (false);   // limiterAmount already sits at 0.215
    GestureCounter gestures (p);
    p.messageRandom.setSeed (9);

    p.runRandomiseCommand (Command::all);
    // The limiter is given the value it already has and starts no gesture; the macro is covered by
    // no lock and is the one that moves.
    EXPECT_EQ (gestures.started, juce::StringArray ({ "murv" }));

    // Amount 0: every mix target is 0, where the mixes already are.
    VondMurvAudioProcessor q;
    for (int slot = 0; slot < 10; ++slot)
        if (slot != 4)
            lockSlot (q, slot);
    q.randomProfile.allAmount[4] = 0.0f;   // RING MOD
    // Done before the counter is attached, so that this write is not counted as a gesture.
    setPlain (q, VondEffects::slotParameterIdRef (4, VondEffects::Type::ring, "mix"), 0.0f);
    GestureCounter ringGestures (q);
    q.applyTopEffectIntensity (4);
    EXPECT_TRUE (ringGestures.started.isEmpty()) << ringGestures.started.joinIntoString (",");
}

TEST (RandomiseUndo, SameStateAndSeedGiveTheSameResult)
{
    // The operations run in a chain on one generator, so a difference in an early one would carry
    // over into the later ones.
    const auto runOn = [] (VondMurvAudioProcessor& p)
    {
        lockSlot (p, 3);
        p.messageRandom.setSeed (-123456789012345LL);
        p.runRandomiseCommand (Command::structuralAll);
        p.runRandomiseCommand (Command::all);
        p.shuffleLfos (false);
        p.randomizeCompleteMatrix();
        return stateOf (p);
    };
    VondMurvAudioProcessor a, b;
    EXPECT_TRUE (runOn (a) == runOn (b));
    // The seed advances with each draw, so equal seeds at the end show that both runs also
    // consumed the same random sequence.
    EXPECT_EQ (a.messageRandom.getSeed(), b.messageRandom.getSeed());
}
