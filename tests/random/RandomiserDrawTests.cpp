// How many values each randomiser draws, per state, against counts worked out from the draw
// rules; and one hand replay of the effect order.

#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace VondTest;
using VondEffects::Type;
using Command = VondMurvAudioProcessor::RandomiseCommand;

namespace
{
// Intensity draws per type: one per "scaled" write, plus the drive of VOWEL and the shift of
// SHIFT; none for MULTIBAND PANNER.
constexpr int intensityDraws[VondEffects::numTypes] = { 1, 1, 3, 3, 1, 1, 2, 1, 1, 1, 1, 1,
                                                        1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0 };

// One draw per randomisable parameter, TRANCE GATE's autoRandomise draw, then the intensity row.
int slotDraws (VondMurvAudioProcessor& p, int slot)
{
    const auto type = p.chainSlotType (slot);
    if (plain (p, VondEffects::slotLockIdRef (slot)) >= 0.5f || type == Type::multibandPanner)
        return 0;
    if (type == Type::timeSlicer && slotPlain (p, slot, "engine") >= 0.5f)
        return 0;
    const auto& specs = VondEffects::specsFor (type);
    const int randomisable = (int) std::count_if (specs.begin(), specs.end(), [] (const auto& s) { return s.randomisable; });
    return randomisable + (type == Type::tranceGate ? 1 : 0) + intensityDraws[static_cast<int> (type)];
}

int parameterDraws (VondMurvAudioProcessor& p)
{
    int total = 0;
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        total += slotDraws (p, slot);
    return total;
}

struct StateCase
{
    const char* name;
    std::function<void (VondMurvAudioProcessor&)> setUp;
    // order | LFOs right click | complete matrix | mods | mods keep timing | shuffle | shuffle keep
    // timing | page 1 | page 2 | presence in ALL | type draws | presence after structural ALL
    int order, lfos, matrix, mods, modsKeep, shuffle, shuffleKeep, page1, page2, presence, types, presenceAfterTypes;
};

const std::vector<StateCase>& stateCases()
{
    static const std::vector<StateCase> cases {
        // LFO 16 draws each (10 moves, picks and flips two), wander 11, sequencer 9 + 2 x 16 at
        // amount 1; the LFOs right click 12 and 7; a bank 15 shuffle draws + 4 per route.
        { "default", [] (VondMurvAudioProcessor&) {},
          10, 6 * 12 + 3 * 7, 32 * 4, 6 * 16 + 3 * 11 + 2 * 41, 6 * 14 + 3 * 11 + 2 * 39, 5 + 10 * 6, 5 + 9 * 6,
          15 + 16 * 4, 15 + 16 * 4, 10, 10, 10 },
        { "some locks",
          [] (VondMurvAudioProcessor& p)
          {
              lockSlot (p, 2);
              lockSlot (p, 7);
              lockModulator (p, 2);    // LFO 3
              lockModulator (p, 6);    // Displace
              lockModulator (p, 10);   // step sequencer 2
              lockPage (p, 1);
              lockRow (p, 0);
              lockRow (p, 3);
          },
          8, 5 * 12 + 2 * 7, 14 * 4, 5 * 16 + 2 * 11 + 41, 5 * 14 + 2 * 11 + 39, 4 + 10 * 5, 4 + 9 * 5,
          13 + 14 * 4, 0, 8, 8, 8 },
        { "TRANCE GATE, MULTIBAND PANNER and GRANULAR TIME SLICER",
          [] (VondMurvAudioProcessor& p)
          {
              p.setSlotType (3, Type::tranceGate, false);
              p.setSlotType (5, Type::multibandPanner, false);
              p.setSlotType (8, Type::timeSlicer, false);
              setPlain (p, VondEffects::slotParameterIdRef (8, Type::timeSlicer, "engine"), 1.0f);
          },
          // The panner takes part in the order but keeps its type; the granular slicer gets a new one.
          10, 6 * 12 + 3 * 7, 32 * 4, 6 * 16 + 3 * 11 + 2 * 41, 6 * 14 + 3 * 11 + 2 * 39, 5 + 10 * 6, 5 + 9 * 6,
          15 + 16 * 4, 15 + 16 * 4, 8, 9, 9 },
        { "everything locked", [] (VondMurvAudioProcessor& p) { lockEverything (p); },
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
    };
    return cases;
}
} // namespace

TEST (RandomiserDraws, EveryCommandAndOperationDrawsWhatItsRulesSay)
{
    using P = VondMurvAudioProcessor;
    for (const auto& state : stateCases())
    {
        const auto run = [&] (const char* what, const std::function<void (P&)>& call, const std::function<int (P&)>& expected)
        {
            P p;
            state.setUp (p);
            p.messageRandom.setSeed (1234);
            const int draws = drawsOf (p, [&] { call (p); });
            EXPECT_EQ (draws, expected (p)) << state.name << ": " << what;
        };
        const auto fixed = [] (int n) { return [n] (P&) { return n; }; };
        const int banks = state.page1 + state.page2;

        run ("order", [] (P& p) { p.runRandomiseCommand (Command::order); }, fixed (state.order));
        run ("parameters", [] (P& p) { p.runRandomiseCommand (Command::parameters); }, [] (P& p) { return parameterDraws (p); });
        run ("all", [] (P& p) { p.runRandomiseCommand (Command::all); },
             [&] (P& p) { return state.order + parameterDraws (p) + state.mods + banks + state.presence + 1; });
        // Counted from the types the command gave: none is a GRANULAR slicer any more.
        run ("structural all", [] (P& p) { p.runRandomiseCommand (Command::structuralAll); },
             [&] (P& p) { return state.types + state.order + parameterDraws (p) + state.mods + banks + state.presenceAfterTypes + 1; });
        run ("LFOs right click", [] (P& p) { p.randomizeInternalModulatorsFromMainGesture(); }, fixed (state.lfos));
        run ("complete matrix", [] (P& p) { p.randomizeCompleteMatrix(); }, fixed (state.matrix));
        run ("modulators", [] (P& p) { p.randomizeModulators (false); }, fixed (state.mods));
        run ("modulators keep timing", [] (P& p) { p.randomizeModulators (true); }, fixed (state.modsKeep));
        run ("shuffle LFOs", [] (P& p) { p.shuffleLfos (false); }, fixed (state.shuffle));
        run ("shuffle LFOs keep timing", [] (P& p) { p.shuffleLfos (true); }, fixed (state.shuffleKeep));
        run ("matrix page 1", [] (P& p) { p.randomizeMatrixBank (0); }, fixed (state.page1));
        run ("matrix page 2", [] (P& p) { p.randomizeMatrixBank (16); }, fixed (state.page2));
    }
}

TEST (RandomiserDraws, HeaderAndDeepEditOperations)
{
    VondMurvAudioProcessor p;
    p.setSlotType (4, Type::tranceGate, false);
    p.messageRandom.setSeed (99);

    // The header randomisers do not look at locks: the page does.
    lockModulator (p, 0);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeLfoHeader (0); }), 2 + 1 + 2 + 2 + 1);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeMotionHeader (1); }), 1 + 2 + 2 + 1);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeSequencerHeader (1); }), 16 * 2);   // headerRandom 1: every step moves
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeSequencerInternal (0, false, 1.0f); }), 9 + 16 * 2);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeSequencerInternal (0, true, 0.0f); }), 7 + 16);   // a chance passes only at a draw of exactly 0

    EXPECT_EQ (drawsOf (p, [&] { p.randomizeTranceGateDeep (4, false, false, 0.5f); }), 16);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeTranceGateDeep (4, true, true, 0.5f); }), 18);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeTranceGateDeep (3, true, true, 0.5f); }), 0);   // not a TRANCE GATE
    lockSlot (p, 4);
    EXPECT_EQ (drawsOf (p, [&] { p.randomizeTranceGateDeep (4, true, true, 0.5f); }), 0);
}

TEST (RandomiserDraws, OrderReplayWithTwoLockedSlotsPredictsTheExactOrder)
{
    constexpr juce::int64 seed = 20261219;
    VondMurvAudioProcessor p;
    const std::array<int, 10> start { 7, 0, 1, 3, 2, 4, 5, 6, 8, 9 };   // slot 7 at position 0, slot 2 at 4
    p.setOrderProperty (start, nullptr);
    lockSlot (p, 2);
    lockSlot (p, 7);
    p.randomProfile.orderBias[3] = -1.0f;   // slot 3 holds CORRODE
    p.randomProfile.orderBias[9] = 0.5f;    // slot 9 holds NULLSPACE REVERB
    p.messageRandom.setSeed (seed);

    juce::Random replay (seed);
    std::vector<std::pair<float, int>> keys;   // key, slot
    std::vector<int> freePositions;
    for (int position = 0; position < 10; ++position)
    {
        const int slot = start[(size_t) position];
        if (slot == 2 || slot == 7)
            continue;
        freePositions.push_back (position);
        const float u = juce::jlimit (1.0e-6f, 0.999999f, replay.nextFloat());
        const float b = slot == 3 ? -1.0f : (slot == 9 ? 0.5f : 0.0f);
        const float key = b < 0 ? 1.0f - std::pow (1.0f - u, 1.0f / (1.0f - 4.0f * b))
                                : (b > 0 ? std::pow (u, 1.0f / (1.0f + 4.0f * b)) : u);
        keys.emplace_back (key, slot);
    }
    std::sort (keys.begin(), keys.end());
    auto expected = start;
    for (size_t i = 0; i < keys.size(); ++i)
        expected[(size_t) freePositions[i]] = keys[i].second;

    p.runRandomiseCommand (Command::order);
    EXPECT_EQ (p.chainOrder(), expected);
    EXPECT_EQ (p.chainOrder()[0], 7);
    EXPECT_EQ (p.chainOrder()[4], 2);
    EXPECT_EQ (p.apvts.state["effectOrder"].toString(), VondMurvAudioProcessor::orderToString (expected));
    EXPECT_EQ (p.messageRandom.getSeed(), replay.getSeed());
}
