/*
 * Drives the matrix commands that trade routes between rows and redraw depths, and checks their
 * effect on the parameters row by row. The fixture writes routes through setRoute, snapshots the
 * whole matrix with routes() before and after a command, then compares rows with same() or whole
 * columns with column(). Commands draw from the processor's messageRandom, so tests that need a
 * repeatable result seed it just before the call. Where the undo name matters, undo is cleared
 * after the setup writes, so that the name reports the command alone.
 */
#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "ui/modulation/MatrixCommands.h"
#include "ui/modulation/ModulationTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace VondParameters;
using VondUiTest::ModulationRig;
namespace Commands = VondMatrixCommands;

namespace
{
constexpr int murvSource = 16;
constexpr int freezeDestination = VondEffects::slotDestination (0, VondEffects::TargetKey::Freeze);
int ioOf (int slot) { return VondEffects::firstSlotIoDestination + slot; }

// Plain parameter values, not normalised ones. Fields left out of a braced list keep these
// defaults, so { 1, 3, 2, 0.5f } has curve 0 and no lock. A bare Route is enabled, yet its
// destination of 0 counts as off, so it is no scramble candidate.
struct Route
{
    float enabled = 1.0f, source = 1.0f, destination = 0.0f, amount = 0.0f, curve = 0.0f, lock = 0.0f;
};

class MatrixCommandTest : public ::testing::Test
{
protected:
    // Source and destination go in before enabled, so a row that was off comes on with its route
    // complete. Writing all six fields also clears whatever an earlier case or command left on the
    // row, its lock included.
    void setRoute (int row, const Route& r)
    {
        rig.setPlain (modSource[row], r.source);
        rig.setPlain (modDestination[row], r.destination);
        rig.setPlain (modAmount[row], r.amount);
        rig.setPlain (modCurve[row], r.curve);
        rig.setPlain (modEnabled[row], r.enabled);
        rig.setPlain (matrixLocks[row], r.lock);
    }

    // An active route on every row of the bank, each with its own values.
    void fillBank (int firstRow)
    {
        // Amounts climb from -0.8 to 0.7 and differ on every row, but sources repeat after nine
        // rows and destinations after ten. With i = 10 the row gets source 2, slot 0's I|O, amount
        // 0.2 and curve 1.
        for (int i = 0; i < 16; ++i)
            setRoute (firstRow + i, { 1.0f, (float) (1 + i % 9), (float) ioOf (i % 10), -0.8f + 0.1f * (float) i, (float) (i % 3) });
    }

    // The braces fill Route by position, so this order has to match the declaration of its fields.
    // All are floats, and a swapped pair would still compile.
    Route routeOf (int row) const
    {
        return { rig.plain (modEnabled[row]), rig.plain (modSource[row]), rig.plain (modDestination[row]),
                 rig.plain (modAmount[row]), rig.plain (modCurve[row]), rig.plain (matrixLocks[row]) };
    }

    std::vector<Route> routes() const
    {
        std::vector<Route> all;
        for (int row = 0; row < numMatrixRows; ++row)
            all.push_back (routeOf (row));
        return all;
    }

    // Collects one field over the given rows, without their order but with duplicates counted. Two
    // equal results mean that the values were only dealt out differently: { 1, 1, 5 } matches { 5,
    // 1, 1 } but not { 1, 5, 5 }.
    static std::multiset<float> column (const std::vector<Route>& all, const std::vector<int>& rows, float Route::* field)
    {
        std::multiset<float> values;
        for (const int row : rows)
            values.insert (all[(size_t) row].*field);
        return values;
    }

    // Declared before profile, which binds to an object inside this rig's processor and so needs
    // the rig built first.
    ModulationRig rig;
    VondRandom::Profile& profile = rig.processor->randomProfile;
};

// Compares floats exactly: both sides are read back from parameters, and an untouched row must not
// differ by even a small step.
bool same (const Route& a, const Route& b)
{
    return a.enabled == b.enabled && a.source == b.source && a.destination == b.destination && a.amount == b.amount
           && a.curve == b.curve && a.lock == b.lock;
}
} // namespace

// Row 4 takes one route after another. Expecting exactly { 4 } from the bank's list also requires
// that the other fifteen rows are no candidates in the state the rig starts with.
TEST_F (MatrixCommandTest, CandidatesAreUnlockedActiveRoutesNotAimedAtFreeze)
{
    // Slot 2 slices: its routes take part in both scrambles but keep their depth.
    rig.processor->setSlotType (2, VondEffects::Type::timeSlicer, false);
    rig.processor->setSlotType (3, VondEffects::Type::multibandPanner, false);
    // The full share carries a depth all the way to its fresh target, which is at least 0.12 in
    // size. Each case starts at amount 0, so a nonzero amount afterwards proves that the depth
    // moved.
    profile.matrixRandomRight = 1.0f;

    struct Case
    {
        const char* what;
        Route route;
        const char* lockId;
        // Two separate flags, because a route into a time slicer or multiband panner may trade
        // places while its depth stays put.
        bool candidate, depthMoves;
    };
    const Case cases[] = {
        { "active route", { 1, 3, (float) ioOf (0), 0.0f }, nullptr, true, true },
        { "page locked", { 1, 3, (float) ioOf (0), 0.0f }, matrixPageLocks[0], false, false },
        { "other page locked", { 1, 3, (float) ioOf (0), 0.0f }, matrixPageLocks[1], true, true },
        { "row locked", { 1, 3, (float) ioOf (0), 0.0f, 0, 1 }, nullptr, false, false },
        { "disabled", { 0, 3, (float) ioOf (0), 0.0f }, nullptr, false, false },
        { "source off", { 1, 0, (float) ioOf (0), 0.0f }, nullptr, false, false },
        { "destination off", { 1, 3, 0, 0.0f }, nullptr, false, false },
        { "freeze", { 1, 3, (float) freezeDestination, 0.0f }, nullptr, false, false },
        { "global output", { 1, 3, 2, 0.0f }, nullptr, true, true },
        { "legacy target", { 1, 3, 20, 0.0f }, nullptr, true, true },
        { "time slicer", { 1, 3, (float) ioOf (2), 0.0f }, nullptr, true, false },
        { "multiband panner", { 1, 3, (float) ioOf (3), 0.0f }, nullptr, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both page locks are released first, or the lock of one case would still exclude row 4 in
        // the next.
        for (const auto* id : { matrixPageLocks[0].get(), matrixPageLocks[1].get() })
            rig.setPlain (id, 0.0f);
        if (c.lockId != nullptr)
            rig.setPlain (c.lockId, 1.0f);
        setRoute (4, c.route);
        EXPECT_EQ (Commands::isScrambleCandidate (*rig.processor, 4), c.candidate);
        EXPECT_EQ (Commands::scrambleCandidates (*rig.processor, 0), c.candidate ? std::vector<int> { 4 } : std::vector<int> {});

        Commands::randomiseDepths (*rig.processor, 0);
        EXPECT_EQ (rig.plain (modAmount[4]) != 0.0f, c.depthMoves);
    }
}

TEST_F (MatrixCommandTest, ParticipatingRowsRoundHalfToEvenWithinTwoAndAll)
{
    struct Case { float amount; int n, k; };
    const Case cases[] = { { 0.5f, 6, 3 }, { 0.5f, 5, 2 }, { 0.5f, 7, 4 }, { 0.5f, 9, 4 }, { 0.1f, 3, 2 },
                           { 1.0f, 4, 4 }, { 0.7f, 5, 4 }, { 0.01f, 16, 2 }, { 1.0f, 16, 16 }, { 0.3f, 16, 5 } };
    for (const auto& c : cases)
        EXPECT_EQ (Commands::participatingRows (c.amount, c.n), c.k) << c.amount << " of " << c.n;
}

TEST_F (MatrixCommandTest, ScramblesMoveOnlyCandidatesAndKeepEnabledAndLocks)
{
    for (const bool full : { false, true })
        for (const int firstRow : { 0, 16 })
            for (const juce::int64 seed : { 1, 7, 42 })
            {
                SCOPED_TRACE (juce::String (full ? "scramble " : "shuffle ") + juce::String (firstRow) + " seed " + juce::String (seed));
                // Both banks are refilled on each pass, since the previous pass has moved values
                // and left special rows behind.
                fillBank (0);
                fillBank (16);
                setRoute (firstRow + 1, { 1, 5, (float) ioOf (1), 0.3f, 0, 1 });            // locked
                setRoute (firstRow + 2, { 0, 6, (float) ioOf (2), 0.4f, 1 });               // disabled
                setRoute (firstRow + 3, { 1, 7, (float) freezeDestination, 0.5f, 2 });      // freeze
                setRoute (firstRow + 4, { 1, 0, (float) ioOf (4), 0.6f, 1 });               // no source
                // Both shares are set, so the shuffle and the scramble work at 0.5 whichever of
                // the two they read.
                profile.matrixScrambleLeft = profile.matrixScrambleRight = 0.5f;
                const auto candidates = Commands::scrambleCandidates (*rig.processor, firstRow);
                // Sixteen rows less the four set up above. The limit of six changed rows further
                // down rests on this count.
                ASSERT_EQ (candidates.size(), 12u);

                const auto before = routes();
                rig.clearUndo();
                rig.processor->messageRandom.setSeed (seed);
                if (full)
                    Commands::scrambleRoutes (*rig.processor, firstRow);
                else
                    Commands::shuffleSources (*rig.processor, firstRow);
                const auto after = routes();
                EXPECT_EQ (rig.undoName(), full ? "Scramble matrix routes" : "Shuffle matrix sources");

                int moved = 0;
                for (int row = 0; row < numMatrixRows; ++row)
                {
                    const bool isCandidate = std::find (candidates.begin(), candidates.end(), row) != candidates.end();
                    const auto& b = before[(size_t) row];
                    const auto& a = after[(size_t) row];
                    // This covers the four excluded rows and the whole other bank, as the
                    // candidates come from one bank.
                    if (! isCandidate)
                        EXPECT_TRUE (same (a, b)) << "row " << row + 1;
                    EXPECT_EQ (a.enabled, b.enabled) << "row " << row + 1;
                    EXPECT_EQ (a.lock, b.lock) << "row " << row + 1;
                    if (! full)
                    {
                        EXPECT_EQ (a.destination, b.destination);
                        EXPECT_EQ (a.amount, b.amount);
                        EXPECT_EQ (a.curve, b.curve);
                    }
                    // A row that takes part can be dealt a value equal to its own, as sources
                    // repeat within the bank. It then counts as unmoved, so the test can set an
                    // upper limit but no exact number.
                    moved += same (a, b) ? 0 : 1;
                }
                // At 0.5 of 12, six rows take part: at most six change.
                EXPECT_LE (moved, 6);
                // Each column is checked on its own, which lets a full scramble pair a source with
                // another row's destination but lets no value appear or vanish.
                for (auto field : { &Route::source, &Route::destination, &Route::amount, &Route::curve })
                    EXPECT_EQ (column (after, candidates, field), column (before, candidates, field));
            }
}

TEST_F (MatrixCommandTest, ScramblesWithAtMostOneCandidateOrNoAmountChangeNothing)
{
    struct Case { const char* what; int candidates; float amount; };
    const Case cases[] = { { "one candidate", 1, 1.0f }, { "no candidate", 0, 1.0f }, { "amount 0", 8, 0.0f },
                           { "negative amount", 8, -1.0f } };
    for (const auto& c : cases)
        for (const bool full : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (full ? " scramble" : " shuffle"));
            fillBank (0);
            // Switching off the rows from this index on leaves exactly that many candidates;
            // fillBank switches them on again for the next pass. With 8 candidates the amount
            // alone must stop the command, despite the minimum of two rows for small shares.
            for (int row = c.candidates; row < 16; ++row)
                rig.setPlain (modEnabled[row], 0.0f);
            profile.matrixScrambleLeft = profile.matrixScrambleRight = c.amount;
            const auto before = routes();
            rig.clearUndo();
            full ? Commands::scrambleRoutes (*rig.processor, 0) : Commands::shuffleSources (*rig.processor, 0);
            const auto after = routes();
            for (int row = 0; row < numMatrixRows; ++row)
                EXPECT_TRUE (same (after[(size_t) row], before[(size_t) row])) << "row " << row + 1;
            EXPECT_EQ (rig.undoName(), "");   // the step opened, and nothing joined it
        }
}

TEST_F (MatrixCommandTest, ScrambleRoutesAppliesNoPairingRule)
{
    // Two routes: Murv to the output, LFO 1 to the MURV macro. Some deal makes Murv drive MURV.
    bool paired = false;
    // Searches for one seed that produces the pair, as no single seed is sure to. The routes are
    // set again on each try, so every seed starts from the same deal.
    for (juce::int64 seed = 1; seed <= 64 && ! paired; ++seed)
    {
        setRoute (0, { 1, (float) murvSource, 2, 0.5f });
        setRoute (1, { 1, 1, (float) VondEffects::murvDestinationId, 0.5f });
        rig.processor->messageRandom.setSeed (seed);
        Commands::scrambleRoutes (*rig.processor, 0);
        // The pair may land on either row, so both are looked at.
        for (const int row : { 0, 1 })
            paired = paired || (rig.plain (modSource[row]) == murvSource && rig.plain (modDestination[row]) == VondEffects::murvDestinationId);
    }
    EXPECT_TRUE (paired);
}

TEST_F (MatrixCommandTest, AScrambleOntoALinkedPannerBandSwitchesTheMurvRouteOff)
{
    constexpr int slot = 5;
    const auto panner = VondEffects::Type::multibandPanner;
    rig.processor->setSlotType (slot, panner, false);
    rig.setPlain (VondEffects::slotParameterIdRef (slot, panner, "mode").toRawUTF8(), 1.0f);
    rig.setPlain (VondEffects::slotParameterIdRef (slot, panner, "linkLowMid").toRawUTF8(), 1.0f);
    const int lowPan = VondEffects::slotDestination (slot, 70);
    // Without this the test would prove nothing: the mode and link settings above must already bar
    // Murv from this destination.
    ASSERT_FALSE (rig.processor->isMurvAssignmentAllowed (lowPan));
    profile.matrixScrambleLeft = 1.0f;

    bool swapped = false;
    // With two candidates, a shuffle either swaps their sources or leaves them. Trying seeds until
    // row 16 holds Murv gives the one outcome the checks below need.
    for (juce::int64 seed = 1; seed <= 64 && ! swapped; ++seed)
    {
        setRoute (16, { 1, 1, (float) lowPan, 0.5f });
        setRoute (17, { 1, (float) murvSource, 1, 0.5f });
        rig.processor->messageRandom.setSeed (seed);
        Commands::shuffleSources (*rig.processor, 16);
        swapped = rig.plain (modSource[16]) == murvSource;
    }
    ASSERT_TRUE (swapped);
    // The swap itself stands, but the row that now joins Murv to the barred destination is
    // switched off, and that destination is recorded under its row index. Row 17 received source 1
    // and stays on.
    EXPECT_EQ (rig.plain (modEnabled[16]), 0.0f);
    EXPECT_EQ (rig.processor->pannerLinkSuspendedDestinations[16], lowPan);
    EXPECT_EQ (rig.plain (modEnabled[17]), 1.0f);
}

TEST_F (MatrixCommandTest, RandomiseDepthsLandsOutsideTheFaintBandAndMovesByTheProfileShare)
{
    for (const juce::int64 seed : { 3, 11, 2024 })
    {
        SCOPED_TRACE (seed);
        fillBank (16);
        for (int row = 16; row < 32; ++row)
            rig.setPlain (modAmount[row], 0.0f);
        // Row 31 is the control: a disabled row must keep its 0 while its fifteen neighbours get
        // new depths.
        rig.setPlain (modEnabled[31], 0.0f);
        profile.matrixRandomRight = 1.0f;
        const auto before = routes();
        rig.clearUndo();
        rig.processor->messageRandom.setSeed (seed);
        Commands::randomiseDepths (*rig.processor, 16);
        EXPECT_EQ (rig.undoName(), "Randomise matrix amounts");
        for (int row = 16; row < 31; ++row)
        {
            const auto depth = std::abs (rig.plain (modAmount[row]));
            EXPECT_GE (depth, 0.12f - 1.0e-6f) << "row " << row + 1;
            EXPECT_LE (depth, 0.9f + 1.0e-6f) << "row " << row + 1;
        }
        EXPECT_EQ (rig.plain (modAmount[31]), 0.0f);
        const auto after = routes();
        for (int row = 0; row < 16; ++row)
            EXPECT_TRUE (same (after[(size_t) row], before[(size_t) row])) << "row " << row + 1;   // the other bank

        // Half way: every depth moves half the way from where it was toward its fresh target.
        const auto full = routes();
        // Starting again from 0 with the same seed and the same active rows repeats the draws, so
        // each target equals the amount kept in full. A target of 0.6 must now give about 0.3.
        for (int row = 16; row < 32; ++row)
            rig.setPlain (modAmount[row], 0.0f);
        profile.matrixRandomRight = 0.5f;
        rig.processor->messageRandom.setSeed (seed);
        Commands::randomiseDepths (*rig.processor, 16);
        for (int row = 16; row < 31; ++row)
            EXPECT_NEAR (rig.plain (modAmount[row]), 0.5f * full[(size_t) row].amount, 0.0011f) << "row " << row + 1;
    }
}

// A share of zero must not change how many random numbers a command uses, so that whatever draws
// next from the same seed gets the same values as at any other share.
TEST_F (MatrixCommandTest, RandomiseDepthsAtZeroChangesNothingButStillDraws)
{
    fillBank (0);
    rig.setPlain (modEnabled[3], 0.0f);   // 15 active routes draw
    profile.matrixRandomRight = 0.0f;
    const auto before = routes();
    rig.clearUndo();
    rig.processor->messageRandom.setSeed (99);
    Commands::randomiseDepths (*rig.processor, 0);
    const auto after = routes();
    for (int row = 0; row < numMatrixRows; ++row)
        EXPECT_TRUE (same (after[(size_t) row], before[(size_t) row])) << "row " << row + 1;
    EXPECT_EQ (rig.undoName(), "");

    // A second generator with the same seed takes one float for each active route. If the command
    // had drawn for the disabled row, or skipped a draw, the next integers would come from
    // different places in the sequence. The wide range makes a chance match very unlikely.
    juce::Random expected (99);
    for (int i = 0; i < 15; ++i)
        expected.nextFloat();
    EXPECT_EQ (rig.processor->messageRandom.nextInt (1 << 30), expected.nextInt (1 << 30));
}
