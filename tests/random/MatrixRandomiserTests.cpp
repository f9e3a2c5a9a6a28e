// New matrix routes: their amounts, sources and destinations, the rows they may not touch, and
// how many rows a bank re-routes.

#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace VondTest;
using VondEffects::TargetKey;
using VondEffects::Type;
using namespace VondParameters;

namespace
{
// Counts from first up to but not including first + count. Rows start disabled in a new processor,
// so after a randomiser has run this is the number of rows it re-routed.
int enabledRows (VondMurvAudioProcessor& p, int first, int count)
{
    int n = 0;
    for (int row = first; row < first + count; ++row)
        n += plain (p, modEnabled[row].get()) >= 0.5f ? 1 : 0;
    return n;
}

// Leaves modEnabled alone, so a row can be aimed somewhere without being switched on. What a row
// is aimed at is enough to protect it or to mark its source as in use.
void aim (VondMurvAudioProcessor& p, int row, int source, int destination)
{
    setPlain (p, modSource[row].get(), (float) source);
    setPlain (p, modDestination[row].get(), (float) destination);
    setPlain (p, modAmount[row].get(), 0.3f);
}
} // namespace

TEST (MatrixRandomiser, CompleteMatrixRoutesAreAudibleEnabledAndFromTheFixedSources)
{
    // Used in both directions: no route may have a source outside this set, and over all runs each
    // of the twelve must turn up.
    const std::set<int> allowed { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 18 };
    std::set<int> sourcesSeen;
    bool snappedUp = false, snappedDown = false;
    for (int run = 0; run < 60; ++run)
    {
        VondMurvAudioProcessor p;
        p.messageRandom.setSeed (run);
        p.randomizeCompleteMatrix();

        std::vector<int> offered;
        // Asked of the same processor that was randomised, because the destinations on offer
        // depend on the effects in its slots.
        p.activeDestinationIds (offered);
        for (int row = 0; row < numMatrixRows; ++row)
        {
            const float amount = plain (p, modAmount[row].get());
            const int source = juce::roundToInt (plain (p, modSource[row].get()));
            const int destination = juce::roundToInt (plain (p, modDestination[row].get()));
            // The range is half open: -0.9 can occur, 0.9 cannot. The small margin covers rounding
            // on the way through the normalised parameter value.
            EXPECT_GE (amount, -0.9f - 1.0e-6f);
            EXPECT_LT (amount, 0.9f);
            EXPECT_GE (std::abs (amount), 0.12f - 1.0e-6f) << amount;
            // A freely drawn amount would hardly ever land within a millionth of 0.12, so finding
            // both signs shows that amounts too small to hear are moved out to the limit.
            snappedUp = snappedUp || std::abs (amount - 0.12f) < 1.0e-6f;
            snappedDown = snappedDown || std::abs (amount + 0.12f) < 1.0e-6f;
            EXPECT_TRUE (allowed.count (source)) << source;
            sourcesSeen.insert (source);
            EXPECT_GT (destination, 53);
            EXPECT_NE (std::find (offered.begin(), offered.end(), destination), offered.end()) << destination;
            EXPECT_EQ (plain (p, modEnabled[row].get()), 1.0f);
        }
    }
    EXPECT_EQ (sourcesSeen, allowed);
    EXPECT_TRUE (snappedUp && snappedDown);
}

// Row 20 lies outside the bank of rows 0 to 15 and is locked, so it takes no part itself. Its
// source 16 alone makes that source available to the bank.
TEST (MatrixRandomiser, BankUsesSequencersAndMurvOnlyWhenSomeRowAlreadyDoes)
{
    for (const bool murvInUse : { false, true })
    {
        std::set<int> sourcesSeen;
        for (int run = 0; run < 40; ++run)
        {
            VondMurvAudioProcessor p;
            if (murvInUse)
            {
                aim (p, 20, 16, 0);
                lockRow (p, 20);
            }
            p.messageRandom.setSeed (run);
            // At density 1 all sixteen rows get a new source, so the 40 runs give 640 draws,
            // plenty to see each possible source.
            p.randomizeMatrixBankInternal (0, 1.0f);
            for (int row = 0; row < 16; ++row)
                sourcesSeen.insert (juce::roundToInt (plain (p, modSource[row].get())));
        }
        // No row uses 10 or 18, and source 16 being in use does not bring them in. That leaves
        // nine sources, or ten with 16.
        EXPECT_EQ (sourcesSeen.count (10) + sourcesSeen.count (18), 0u);
        EXPECT_EQ (sourcesSeen.count (16), murvInUse ? 1u : 0u);
        EXPECT_EQ (sourcesSeen.size(), murvInUse ? 10u : 9u);
    }
}

// Two rules are checked together: rows already aimed at such a destination keep all four of their
// values, and the rows that do change are not sent to one.
TEST (MatrixRandomiser, RowsAimedAtFreezeSlicersAndPannersAreNeverTouchedNorTargeted)
{
    VondMurvAudioProcessor p;
    p.setSlotType (5, Type::timeSlicer, false);
    p.setSlotType (6, Type::multibandPanner, false);
    // Row 0 is protected by its key, whichever effect is in slot 8. Rows 1 to 3 are protected by
    // the effect type in slots 5 and 6.
    aim (p, 0, 3, VondEffects::slotDestination (8, TargetKey::Freeze));
    aim (p, 1, 3, VondEffects::slotDestination (5, TargetKey::Mix));
    aim (p, 2, 3, VondEffects::slotDestination (6, TargetKey::Io));
    aim (p, 3, 3, VondEffects::slotDestination (6, TargetKey::LowPan));
    aim (p, 4, 3, VondEffects::murvDestinationId);   // eligible, as is Off
    const auto keep = [&] (int row) { return std::make_tuple (plain (p, modSource[row].get()), plain (p, modDestination[row].get()),
                                                              plain (p, modAmount[row].get()), plain (p, modEnabled[row].get())); };
    const auto kept = std::vector { keep (0), keep (1), keep (2), keep (3) };
    p.messageRandom.setSeed (4);

    // Four of the 32 rows are protected, and each of the other 28 costs four draws. A different
    // total would mean that a row was wrongly skipped or included.
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeCompleteMatrix(); }), 28 * 4);

    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (keep (row), kept[(size_t) row]) << "row " << row;
    for (int row = 4; row < numMatrixRows; ++row)
    {
        int slot = -1, key = -1;
        // Decoding has to succeed, so a new route leads to a slot; slot and key are filled in by
        // the call.
        ASSERT_TRUE (VondEffects::decodeSlotDestination (juce::roundToInt (plain (p, modDestination[row].get())), slot, key));
        EXPECT_TRUE (slot != 5 && slot != 6 && key != static_cast<int> (TargetKey::Freeze)) << "row " << row;
    }
}

TEST (MatrixRandomiser, ABankReRoutesItsShareOfEligibleRowsRoundingHalfToEven)
{
    struct Case { int eligible; float density; int rerouted; };
    const Case cases[] = {
        { 5, 0.5f, 2 },      // 2.5 goes to 2
        { 7, 0.5f, 4 },      // 3.5 goes to 4
        { 3, 0.5f, 2 },      // 1.5 goes to 2
        { 16, 1.0e-6f, 1 },  // a tiny share still re-routes one row
        { 16, 0.0f, 0 },
        { 16, 1.0f, 16 },
        { 1, 1.0f, 1 },
    };
    for (const auto& c : cases)
    {
        VondMurvAudioProcessor p;
        // Locks the rest of the bank, leaving exactly the wanted number of eligible rows at its
        // start.
        for (int row = c.eligible; row < 16; ++row)
            lockRow (p, row);
        p.messageRandom.setSeed (10);

        const int draws = drawsOf (p, [&] { p.randomizeMatrixBankInternal (0, c.density); });
        EXPECT_EQ (enabledRows (p, 0, 16), c.rerouted) << c.eligible << " rows at " << c.density;
        // Rows are picked by shuffling the eligible ones, which takes one draw fewer than there
        // are rows and none at density 0. Five rows at 0.5 cost 4 + 2 * 4 = 12 draws; a single row
        // needs no shuffle and costs 4.
        const int shuffleDraws = c.density > 0.0f && c.eligible >= 2 ? c.eligible - 1 : 0;
        EXPECT_EQ (draws, shuffleDraws + 4 * c.rerouted) << c.eligible << " rows at " << c.density;
        // The second bank must stay as it was.
        EXPECT_EQ (enabledRows (p, 16, 16), 0);
    }
}

// With slicers and panners in all ten slots nothing can be targeted. The randomisers must then
// give up before the first draw, so the random sequence does not advance either.
TEST (MatrixRandomiser, NoDestinationLeftMeansNoChange)
{
    VondMurvAudioProcessor p;
    for (int slot = 0; slot < 10; ++slot)
        p.setSlotType (slot, slot % 2 == 0 ? Type::timeSlicer : Type::multibandPanner, false);
    p.messageRandom.setSeed (1);
    const auto before = stateOf (p);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeCompleteMatrix(); p.randomizeMatrixBank (0); }), 0);
    EXPECT_TRUE (stateOf (p) == before);
}
