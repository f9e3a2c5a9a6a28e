// How the probability profile steers the effect randomisers: presence, slot types, order bias and
// intensity, and the fixed rules of a few effect types.

#include "random/EffectRandomisation.h"
#include "random/RandomiserRig.h"

#include <gtest/gtest.h>

#include <set>

using namespace VondTest;
using VondEffects::Type;
using VondEffects::TargetKey;
using Command = VondMurvAudioProcessor::RandomiseCommand;

namespace
{
// Puts chosen probabilities into a processor's profile, runs randomisers from fixed seeds and
// checks the outcome: exact values where a rule is fixed, averages over many runs where chance
// decides. slotId builds an id from the type the slot holds at that moment, so it has to be called
// again once the type has changed. route fills a whole matrix row and amountOf reads its amount
// back, which is how the tests tell a silenced route from a kept one. Types are set before the
// parameters that depend on them.
juce::String slotId (VondMurvAudioProcessor& p, int slot, const char* key)
{
    return VondEffects::slotParameterIdRef (slot, p.chainSlotType (slot), key);
}

// The amount of 0.5 differs from the 0 a silenced row gets, so the two outcomes cannot be
// confused.
void route (VondMurvAudioProcessor& p, int row, int destination, bool enabled = true)
{
    setPlain (p, VondParameters::modSource[row].get(), 1.0f);
    setPlain (p, VondParameters::modDestination[row].get(), (float) destination);
    setPlain (p, VondParameters::modAmount[row].get(), 0.5f);
    setPlain (p, VondParameters::modEnabled[row].get(), enabled ? 1.0f : 0.0f);
}

float amountOf (VondMurvAudioProcessor& p, int row) { return plain (p, VondParameters::modAmount[row].get()); }
} // namespace

TEST (RandomiserProfile, PresenceOneKeepsEverythingAndZeroSilencesWhatMaySilence)
{
    // Slot 0 locked, slot 5 HARD TIME SLICER, slot 6 MULTIBAND PANNER, slot 8 GRANULAR TIME SLICER.
    const auto build = [] (VondMurvAudioProcessor& p, float presence)
    {
        p.randomProfile.allPresence.fill (presence);
        lockSlot (p, 0);
        p.setSlotType (5, Type::timeSlicer, false);
        p.setSlotType (6, Type::multibandPanner, false);
        p.setSlotType (8, Type::timeSlicer, false);
        // The engine value is what makes this slicer granular; slot 5 keeps its default and stays
        // a hard one.
        setPlain (p, VondEffects::slotParameterIdRef (8, Type::timeSlicer, "engine"), 1.0f);
        for (int slot = 0; slot < 10; ++slot)
            if (auto* mix = p.apvts.getParameter (slotId (p, slot, "mix")))
                mix->setValueNotifyingHost (0.7f);

        // silenced is the outcome expected at presence 0; at presence 1 no row may change.
        struct RowCase { int destination; bool enabled; bool silenced; };
        // The index in this table is also the matrix row, except for the last entry, index 12,
        // which goes to row 20 on the second page. Only the first three are silenced: enabled,
        // unlocked routes into an ordinary slot that loses its presence, whatever their target is.
        const RowCase rows[] = {
            { VondEffects::slotDestination (3, TargetKey::Io), true, true },
            { VondEffects::slotDestination (3, TargetKey::Beat), true, true },
            { VondEffects::slotDestination (3, TargetKey::Mix), true, true },
            { VondEffects::slotDestination (3, TargetKey::Mix), false, false },     // disabled
            { VondEffects::slotDestination (9, TargetKey::Freeze), true, false },   // Freeze of a silenced slot
            { VondEffects::slotDestination (0, TargetKey::Mix), true, false },      // locked slot
            { VondEffects::slotDestination (5, TargetKey::Mix), true, false },      // TIME SLICER
            { VondEffects::slotDestination (6, TargetKey::Io), true, false },       // MULTIBAND PANNER
            { 1, true, false }, { 2, true, false }, { VondEffects::murvDestinationId, true, false },
            { VondEffects::slotDestination (7, TargetKey::Mix), true, false },      // row lock
            { VondEffects::slotDestination (7, TargetKey::Mix), true, false },      // row on the locked page (row 20)
        };
        std::vector<bool> silenced;
        for (int i = 0; i < (int) std::size (rows); ++i)
        {
            const int row = i == 12 ? 20 : i;
            route (p, row, rows[i].destination, rows[i].enabled);
            silenced.push_back (rows[i].silenced && presence == 0.0f);
        }
        lockRow (p, 11);
        lockPage (p, 1);
        return silenced;
    };

    for (const float presence : { 1.0f, 0.0f })
    {
        VondMurvAudioProcessor p;
        const auto silenced = build (p, presence);
        p.messageRandom.setSeed (3);
        const auto before = stateOf (p);

        // Forced present: the locked slot, the panner and the granular slicer.
        EXPECT_EQ (drawsOf (p, [&] { p.applyRandomiseAllPresenceAndMatrixDepth(); }), 7);
        // Ten slots less the three forced ones leave seven draws, at presence 1 as at 0, so the
        // number of values used does not depend on the outcome.
        if (presence == 1.0f)
        {
            EXPECT_TRUE (stateOf (p) == before);
            continue;
        }

        for (int slot = 0; slot < 10; ++slot)
        {
            // The hard slicer in slot 5 is not in this list: its mix goes to 0 although the matrix
            // row leading to it keeps its amount.
            const bool keeps = slot == 0 || slot == 6 || slot == 8;
            EXPECT_NEAR (normalised (p, slotId (p, slot, "mix")), keeps ? 0.7f : 0.0f, 1.0e-6f) << "slot " << slot;
        }
        for (int i = 0; i < (int) silenced.size(); ++i)
        {
            const int row = i == 12 ? 20 : i;
            EXPECT_NEAR (amountOf (p, row), silenced[(size_t) i] ? 0.0f : 0.5f, 1.0e-6f) << "row " << row;
        }
    }
}

TEST (RandomiserProfile, StructuralTypesAreDistinctNeverPannerAndSlicersArriveHard)
{
    int slicersSeen = 0;
    for (int run = 0; run < 40; ++run)
    {
        VondMurvAudioProcessor p;
        p.setSlotType (2, Type::multibandPanner, false);
        lockSlot (p, 0);   // APERTURE FILTER
        // Switches on the granular engine in the slicer parameters of each slot, whatever type it
        // holds now. A slot that becomes a slicer would arrive granular if the command did not set
        // the engine back to 0.
        for (int slot = 0; slot < 10; ++slot)
            setPlain (p, VondEffects::slotParameterIdRef (slot, Type::timeSlicer, "engine"), 1.0f);
        // On odd runs no type has a positive chance, so the choice cannot be weighted and still
        // has to give distinct types.
        if (run % 2 == 1)
            p.randomProfile.allPresence.fill (0.0f);   // the uniform fallback
        p.messageRandom.setSeed (run);

        p.runRandomiseCommand (Command::structuralAll);

        EXPECT_EQ (p.chainSlotType (0), Type::apertureFilter);
        EXPECT_EQ (p.chainSlotType (2), Type::multibandPanner);
        std::set<Type> types;
        for (int slot = 0; slot < 10; ++slot)
        {
            const auto type = p.chainSlotType (slot);
            // Slot 2 held the panner before the command and keeps it, so it is left out of the
            // rule that no slot is given one.
            if (slot != 2)
            {
                EXPECT_NE (type, Type::multibandPanner);
                EXPECT_TRUE (types.insert (type).second) << "run " << run << ": type " << (int) type << " twice";
            }
            if (type == Type::timeSlicer)
            {
                ++slicersSeen;
                EXPECT_EQ (slotPlain (p, slot, "engine"), 0.0f) << "run " << run;
            }
        }
    }
    // Had no run produced a slicer, the engine check above would never have been reached and the
    // test would pass emptily.
    EXPECT_GT (slicersSeen, 0);
}

TEST (RandomiserProfile, StructuralWithThreePositiveTypesGivesThemToTheFirstThreeUnlockedSlots)
{
    VondMurvAudioProcessor p;
    lockSlot (p, 0);   // APERTURE FILTER
    lockSlot (p, 2);   // VOWEL
    // With zero everywhere else, types 4, 11 and 19 have to be used up before any other type is
    // taken.
    p.randomProfile.allPresence.fill (0.0f);
    p.randomProfile.allPresence[4] = 0.3f;
    p.randomProfile.allPresence[11] = 1.0f;
    p.randomProfile.allPresence[19] = 0.6f;
    p.messageRandom.setSeed (8);

    p.randomizeSlotTypes();

    const std::set<Type> favoured { Type (4), Type (11), Type (19) };
    // Slots 1, 3 and 4 are the first three without a lock. Which of them gets which type is left
    // to chance, so sets are compared.
    EXPECT_EQ ((std::set<Type> { p.chainSlotType (1), p.chainSlotType (3), p.chainSlotType (4) }), favoured);
    std::set<Type> all { Type::apertureFilter, Type::vowel };
    for (int slot = 0; slot < 10; ++slot)
        all.insert (p.chainSlotType (slot));
    // With the locked types in place, ten entries mean that no two slots hold the same type.
    EXPECT_EQ (all.size(), 10u);
}

TEST (RandomiserProfile, OrderBiasPullsTowardTheEndOrTheStart)
{
    VondMurvAudioProcessor p;
    // Clears the default biases, which would otherwise shift the averages.
    p.randomProfile.orderBias.fill (0.0f);
    p.randomProfile.orderBias[0] = 1.0f;    // slot 0 holds APERTURE FILTER
    p.randomProfile.orderBias[9] = -1.0f;   // slot 9 holds NULLSPACE REVERB
    p.messageRandom.setSeed (42);

    constexpr int runs = 2000;
    double late = 0, early = 0, neutral = 0;
    for (int run = 0; run < runs; ++run)
    {
        // Each run starts from the order the last one left. That does not skew the averages,
        // because every slot gets a new key each time and the keys decide the order.
        p.randomizeEffectOrderInternal();
        const auto order = p.chainOrder();
        for (int position = 0; position < 10; ++position)
        {
            // Adds the position at which slot 0 sits and 0 for the other positions, so each sum
            // divided by the runs is a mean position from 0 to 9.
            late += order[(size_t) position] == 0 ? position : 0;
            early += order[(size_t) position] == 9 ? position : 0;
            neutral += order[(size_t) position] == 4 ? position : 0;
        }
    }
    // Expected mean ranks: about 7.6, 1.3 and 4.5.
    EXPECT_GT (late / runs, 7.0);
    EXPECT_LT (early / runs, 2.0);
    // A bias of 1 turns the draw u into u to the power 1/5, whose mean is 5/6. Slot 0 thus has 8 x
    // 5/6 = 6.7 neutral slots before it, plus nearly always slot 9. A neutral slot has 7 x 1/2
    // neutral ones, 5/6 for slot 9 and 1/6 for slot 0, in all 4.5.
    EXPECT_NEAR (neutral / runs, 4.5, 0.3);
}

TEST (RandomiserProfile, IntensityZeroSilencesTheMixAndNonFiniteProfileValuesReadAsZero)
{
    VondMurvAudioProcessor p;
    p.randomProfile.allAmount.fill (0.0f);
    // Writing the fields directly goes round the check made when a tree is read, so the
    // randomisers themselves have to cope with such values.
    p.randomProfile.allAmount[4] = std::numeric_limits<float>::quiet_NaN();
    p.randomProfile.allAmount[5] = std::numeric_limits<float>::infinity();
    p.randomProfile.orderBias[1] = std::numeric_limits<float>::quiet_NaN();
    p.messageRandom.setSeed (11);

    p.runRandomiseCommand (Command::order);
    // A NaN key compares false with everything and would break the sort, so the bias must be
    // replaced before the key is computed.
    EXPECT_TRUE (VondMurvAudioProcessor::isPermutation (p.chainOrder()));
    p.runRandomiseCommand (Command::parameters);

    for (int slot = 1; slot <= 7; ++slot)   // the types whose intensity row writes the mix
        EXPECT_EQ (slotPlain (p, slot, "mix"), 0.0f) << "slot " << slot;
    // The shift and the vowel drive have intensity draws of their own, and these also end at 0.
    EXPECT_EQ (slotPlain (p, 6, "shift"), 0.0f);
    EXPECT_EQ (slotPlain (p, 2, "drive"), 0.0f);
    for (auto* parameter : p.parameterList)
        EXPECT_TRUE (std::isfinite (parameter->getValue())) << parameter->getParameterID();
}

TEST (RandomiserProfile, TypeRulesAfterParameterRandomisation)
{
    VondMurvAudioProcessor p;
    p.setSlotType (3, Type::tranceGate, false);
    p.setSlotType (4, Type::spectralDoppler, false);
    p.messageRandom.setSeed (8);
    // Both flags must be clear at the start, or the checks at the end could pass on a request that
    // was already there.
    ASSERT_FALSE (p.effectChain.isResetRequested (8) || p.effectChain.isResetRequested (4));

    int autoRandomiseOn = 0;
    constexpr int runs = 300;
    for (int run = 0; run < runs; ++run)
    {
        // Switched on again before each run, so that finding them off afterwards is the work of
        // that run.
        setPlain (p, slotId (p, 3, "autoRandomiseBinary"), 1.0f);
        setPlain (p, slotId (p, 8, "bbd"), 1.0f);   // AFTERIMAGE DELAY
        p.runRandomiseCommand (Command::parameters);

        EXPECT_GE (slotPlain (p, 7, "count"), 2.0f);                 // RATCHET
        // For type 18 the default amount is 0.65, so the limit here is 0.5; a lower amount in the
        // profile would lower it further.
        EXPECT_LE (normalised (p, slotId (p, 3, "mix")), std::min (p.randomProfile.allAmount[18], 0.5f) + 1.0e-6f);
        EXPECT_LE (slotPlain (p, 3, "depth"), 0.8f + 1.0e-6f);
        EXPECT_EQ (slotPlain (p, 3, "autoRandomiseBinary"), 0.0f);
        autoRandomiseOn += slotPlain (p, 3, "autoRandomise") >= 0.5f ? 1 : 0;
        EXPECT_EQ (slotPlain (p, 8, "bbd"), 0.0f);
    }
    // The switch comes on with a chance of 0.2. Over 300 runs the standard deviation is about
    // 0.023, so the margin is some 2.6 of them, and the fixed seed makes the result repeatable.
    EXPECT_NEAR ((double) autoRandomiseOn / runs, 0.2, 0.06);
    EXPECT_TRUE (p.effectChain.isResetRequested (8));
    EXPECT_TRUE (p.effectChain.isResetRequested (4));
    EXPECT_FALSE (p.effectChain.isResetRequested (3));
}

TEST (RandomiserProfile, GranularSlicerAndPannerAreLeftAloneAndHardSlicerFollowsItsIntensity)
{
    VondMurvAudioProcessor p;
    p.setSlotType (1, Type::timeSlicer, false);
    p.setSlotType (2, Type::timeSlicer, false);
    p.setSlotType (3, Type::multibandPanner, false);
    setPlain (p, slotId (p, 1, "engine"), 1.0f);
    p.randomProfile.allAmount[22] = 0.0f;
    setPlain (p, slotId (p, 2, "mix"), 0.8f);
    p.messageRandom.setSeed (2);

    EXPECT_EQ (effectParameterIds (p.apvts, 1, Type::timeSlicer, false).size(), 0);
    EXPECT_EQ (effectParameterIds (p.apvts, 2, Type::timeSlicer, true),
               juce::StringArray ({ "slot03_timeslicer_decelAccel", "slot03_timeslicer_pitch", "slot03_timeslicer_jitter", "slot03_timeslicer_probability" }))
        << effectParameterIds (p.apvts, 2, Type::timeSlicer, true).joinIntoString (",");
    EXPECT_EQ (effectParameterIds (p.apvts, 4, Type::ring, true), effectParameterIds (p.apvts, 4, Type::ring, false));

    // Captures the parameters of the type the slot holds as text, so that a whole slot can be
    // compared at once.
    const auto valuesOf = [&] (int slot)
    {
        juce::StringArray values;
        for (const auto& id : VondEffects::slotParameterIds (slot, p.chainSlotType (slot)))
            values.add (juce::String (normalised (p, id)));
        return values;
    };
    const auto granular = valuesOf (1), panner = valuesOf (3);
    // Both steps on both slots share one count, so 0 means that none of the four calls drew a
    // value.
    const int draws = drawsOf (p, [&] { p.randomizeEffectInternal (1); p.applyTopEffectIntensity (1);
                                        p.randomizeEffectInternal (3); p.applyTopEffectIntensity (3); });
    EXPECT_EQ (draws, 0);
    EXPECT_EQ (valuesOf (1), granular);
    EXPECT_EQ (valuesOf (3), panner);

    // The amount for type 22 is 0, so the mix set to 0.8 above has to fall to 0, which shows that
    // the hard slicer does follow the profile.
    p.applyTopEffectIntensity (2);
    EXPECT_EQ (slotPlain (p, 2, "mix"), 0.0f);
}
