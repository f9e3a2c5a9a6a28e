// Locked slots, modulators, matrix rows and pages stay exactly as they were, whatever command runs.

#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace VondTest;

namespace
{
// Sets locks on a processor, runs the randomisers and compares parameter values before and after
// to show what a lock holds still. A LockKind pairs the action that sets a lock with a test for
// the parameter ids it must protect, and the first test crosses each parameter with each kind for
// every command. The second test locks everything and names what may still move. Values are
// recorded after the locks are set, because setting up a row also writes parameters.
struct LockKind
{
    const char* name;
    std::function<void (VondMurvAudioProcessor&)> lock;
    std::function<bool (const juce::String&)> protects;   // parameter ids the lock holds still
};

// The two digits count from 1 and the result from 0, so "mod17" plus a suffix gives 16, the first
// row of page 2. The digit check keeps ids that merely begin with "mod" from being taken for rows.
int rowOf (const juce::String& id)   // "mod06Amount" -> 5; -1 for any other id
{
    return id.startsWith ("mod") && id.substring (3, 5).containsOnly ("0123456789") ? id.substring (3, 5).getIntValue() - 1 : -1;
}

const std::vector<LockKind>& lockKinds()
{
    // Names count from 1 as the ids do, while the lock calls count from 0: "slot 5" locks index 4
    // and protects "slot05_". The prefix "stepSeq" also fits the second sequencer, which is not
    // locked here and has to be excluded.
    static const std::vector<LockKind> kinds {
        { "slot 5", [] (VondMurvAudioProcessor& p) { lockSlot (p, 4); }, [] (const juce::String& id) { return id.startsWith ("slot05_"); } },
        { "LFO 3", [] (VondMurvAudioProcessor& p) { lockModulator (p, 2); }, [] (const juce::String& id) { return id.startsWith ("lfo3"); } },
        { "Affect", [] (VondMurvAudioProcessor& p) { lockModulator (p, 7); }, [] (const juce::String& id) { return id.startsWith ("affect"); } },
        { "step sequencer 1", [] (VondMurvAudioProcessor& p) { lockModulator (p, 9); },
          [] (const juce::String& id) { return id.startsWith ("stepSeq") && ! id.startsWith ("stepSeq2"); } },
        { "row 6", [] (VondMurvAudioProcessor& p)
          {
              lockRow (p, 5);
              // A live route, so that a change would show.
              setPlain (p, VondParameters::modSource[5].get(), 3.0f);
              // The route leads to slot 0, which has no lock in this list, so the row's own lock
              // is what has to keep it.
              setPlain (p, VondParameters::modDestination[5].get(), (float) VondEffects::slotDestination (0, VondEffects::TargetKey::Mix));
              setPlain (p, VondParameters::modAmount[5].get(), 0.4f);
              setPlain (p, VondParameters::modEnabled[5].get(), 1.0f);
          },
          [] (const juce::String& id) { return rowOf (id) == 5; } },
        { "page 2", [] (VondMurvAudioProcessor& p) { lockPage (p, 1); }, [] (const juce::String& id) { return rowOf (id) >= 16; } },
    };
    return kinds;
}
} // namespace

TEST (RandomiserLocks, LockedItemsStayExactlyAsTheyWereUnderEveryCommand)
{
    for (const auto& name : randomiseCommandNames())
    {
        VondMurvAudioProcessor p;
        for (const auto& kind : lockKinds())
            kind.lock (p);
        p.messageRandom.setSeed (77);
        // The setup above wrote parameters. Flushing them before the history is cleared keeps them
        // from turning up later as an undo step and passing for a change by the command.
        p.apvts.copyState();
        p.undoManager.clearUndoHistory();

        std::map<juce::String, float> before;
        for (auto* parameter : p.parameterList)
            before[parameter->getParameterID()] = parameter->getValue();
        const auto order = p.chainOrder();
        const int positionOfSlot5 = (int) (std::find (order.begin(), order.end(), 4) - order.begin());

        ASSERT_TRUE (runNamedRandomiser (p, name));
        // Brings the command's parameter changes into the tree, so that the undo check sees them.
        p.apvts.copyState();
        if (name != "matrix-page-2")   // the whole page is locked
        {
            EXPECT_TRUE (p.undoManager.canUndo()) << name << " changed nothing that is unlocked";
        }

        for (auto* parameter : p.parameterList)
        {
            const auto id = parameter->getParameterID();
            for (const auto& kind : lockKinds())
            {
                if (kind.protects (id))
                {
                    // Exact equality is meant: a locked value may not even be rewritten with a
                    // rounding error.
                    EXPECT_EQ (parameter->getValue(), before[id]) << name << " moved " << id << " under the " << kind.name << " lock";
                }
            }
        }
        // The loop over ids does not look at chain position or slot type, so both are checked for
        // the locked slot here.
        EXPECT_EQ (p.chainOrder()[(size_t) positionOfSlot5], 4) << name;
        EXPECT_EQ (p.chainSlotType (4), VondEffects::Type::ring) << name;
    }
}

TEST (RandomiserLocks, EverythingLockedLeavesOnlyTheMacroAndTheLimiter)
{
    for (const bool limiterLock : { false, true })
    {
        VondMurvAudioProcessor p;
        lockEverything (p);
        // Set after lockEverything so that the value under test is the one that stands.
        p.limiterLocked.store (limiterLock);
        // Well away from 0.215, the value the command gives an unlocked limiter, so that a write
        // would show.
        setPlain (p, "limiterAmount", 0.6f);
        p.messageRandom.setSeed (987654321);   // a small seed's first draw would round MURV to 0

        std::map<juce::String, float> before;
        for (auto* parameter : p.parameterList)
            before[parameter->getParameterID()] = parameter->getValue();

        p.runRandomiseCommand (VondMurvAudioProcessor::RandomiseCommand::structuralAll);

        juce::StringArray changed;
        for (auto* parameter : p.parameterList)
            if (parameter->getValue() != before[parameter->getParameterID()])
                changed.add (parameter->getParameterID());
        // Sorting makes the joined text independent of the order of the parameter list.
        changed.sort (false);
        EXPECT_EQ (changed.joinIntoString (","), limiterLock ? "murv" : "limiterAmount,murv");
        EXPECT_NEAR (plain (p, "limiterAmount"), limiterLock ? 0.6f : 0.215f, 1.0e-6f);
        EXPECT_EQ (p.chainOrder(), (std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    }
}
