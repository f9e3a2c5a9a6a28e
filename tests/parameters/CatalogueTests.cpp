/*
 * Checks the effect catalogue's tables and rules against hand-written expectations, then the slot
 * parameter ids built from them. The tests reach the rows through specsFor, either walking types 0
 * to numTypes - 1 or looking up one row by type number and id. A row's kind decides which limits
 * its range must meet, and its centre decides the skew of its travel. The slot id tests join the
 * same rows to slot numbers, so a changed row count shows up there too. Nothing here modifies the
 * catalogue, so the tests can run in any order.
 */
#include "parameters/EffectCatalogue.h"
#include "parameters/SlotIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace VondEffects;

namespace
{
// There is no range check, so tests can pass numbers such as -1 or 99 straight to the catalogue's
// own handling of bad types.
Type type (int t) { return static_cast<Type> (t); }

// Matches the id exactly, including case, and returns a pointer into the catalogue's own list
// rather than a copy. An unknown id gives nullptr, which callers must rule out before reading the
// row.
const ParameterSpec* findRow (int t, const char* id)
{
    for (const auto& spec : specsFor (type (t)))
        if (std::string (spec.id) == id)
            return &spec;
    return nullptr;
}
} // namespace

TEST (EffectCatalogue, RowCountsPerTypeAndInTotal)
{
    // Indexed by type number. A type added without a count here leaves a zero at the end of the
    // array, so its row check fails instead of being skipped.
    constexpr int expected[numTypes] = { 9, 7, 5, 5, 5, 6, 5, 12, 22, 23, 9, 9, 7, 9, 7, 9, 13, 9, 41, 9, 10, 9, 14, 16 };
    int total = 0;
    for (int t = 0; t < numTypes; ++t)
    {
        EXPECT_EQ ((int) specsFor (type (t)).size(), expected[t]) << typeName (type (t));
        total += (int) specsFor (type (t)).size();
    }
    // With the bypass and lock, these 270 rows make 272 parameters per slot, the stride that the
    // layout tests rely on.
    EXPECT_EQ (total, 270);
}

TEST (EffectCatalogue, OutOfRangeTypesGiveApertureRowsButNamesClamp)
{
    // Comparing addresses proves that both bad types share type 0's list, not just an equal one.
    // Names behave differently: 24 gives the last type's name, while specsFor (24) gives the first
    // type's rows.
    EXPECT_EQ (&specsFor (type (-1)), &specsFor (type (0)));
    EXPECT_EQ (&specsFor (type (24)), &specsFor (type (0)));
    EXPECT_STREQ (typeName (type (24)), "MULTIBAND PANNER");
    EXPECT_STREQ (typeName (type (-7)), "APERTURE FILTER");
    EXPECT_STREQ (prefix (type (99)), "panner");
    EXPECT_STREQ (prefix (type (9)), "nullspace");
}

TEST (EffectCatalogue, RowIdsAreUniqueWithinEachType)
{
    for (int t = 0; t < numTypes; ++t)
    {
        std::set<std::string> ids;
        // insert reports false in second for a repeat. Sharing an id between types is allowed, as
        // with "division", because the slot id also carries the type's prefix.
        for (const auto& spec : specsFor (type (t)))
            EXPECT_TRUE (ids.insert (spec.id).second) << typeName (type (t)) << " " << spec.id;
    }
}

TEST (EffectCatalogue, RowsAreConsistentWithTheirKind)
{
    for (int t = 0; t < numTypes; ++t)
    {
        for (const auto& spec : specsFor (type (t)))
        {
            // Adds the type and row id to any failure below, since the checks themselves print
            // only numbers.
            SCOPED_TRACE (std::string (typeName (type (t))) + " " + spec.id);
            EXPECT_LE (spec.minimum, spec.defaultValue);
            EXPECT_GE (spec.maximum, spec.defaultValue);
            EXPECT_GE (spec.tab, 0);
            // The tab is an index into the type's own tab names, so a type with only "CORE" allows
            // just 0.
            EXPECT_LT (spec.tab, tabNames (type (t)).size());
            EXPECT_GE (spec.decimals, 0);
            EXPECT_LE (spec.decimals, 2);

            const auto key = static_cast<int> (spec.targetKey);
            // Keys run from 0 to 73, and no row may claim 50 or 65. A row may use 0, the lowest
            // key.
            EXPECT_TRUE (key >= 0 && key <= 73 && key != 65 && key != 50) << key;

            switch (spec.kind)
            {
                case ParameterKind::Choice:
                    EXPECT_EQ (spec.minimum, 0.0f);
                    // A choice's maximum is its last index, not its item count: a maximum of 15
                    // needs 16 items.
                    EXPECT_EQ ((int) spec.maximum + 1, choiceItems (spec).size());
                    EXPECT_EQ (spec.defaultValue, std::round (spec.defaultValue));
                    break;
                case ParameterKind::Bool:
                    EXPECT_EQ (spec.minimum, 0.0f);
                    EXPECT_EQ (spec.maximum, 1.0f);
                    break;
                case ParameterKind::Int:
                    EXPECT_EQ (spec.defaultValue, std::round (spec.defaultValue));
                    break;
                case ParameterKind::Float:
                {
                    // Defaults sit on the row's grid.
                    const auto steps = (spec.defaultValue - spec.minimum) / spec.interval;
                    // The default must lie a whole number of intervals above the minimum, or
                    // snapping would move it. For example, 15000 in a range starting at 20 with
                    // interval 0.01 is 1498000 steps. A zero interval fails too, as the division
                    // gives no finite number.
                    EXPECT_NEAR (steps, std::round (steps), 1.0e-3);
                    break;
                }
            }
        }
    }
}

TEST (EffectCatalogue, ChoiceMaximaTheTablesName)
{
    struct Case { int type; const char* id; float maximum; float defaultValue; };
    // Fields are type number, row id, last choice index and default index.
    const Case cases[] = {
        { 0, "type", 3, 0 }, { 18, "division", 15, 2 }, { 18, "patternLength", 6, 6 },
        { 7, "division", 5, 3 }, { 8, "division", 16, 5 }, { 9, "algorithm", 7, 3 }, { 9, "gateDivision", 7, 3 },
        { 16, "division", 23, 4 }, { 19, "division", 17, 9 }, { 19, "direction", 1, 1 },
    };
    for (const auto& c : cases)
    {
        const auto* row = findRow (c.type, c.id);
        ASSERT_NE (row, nullptr) << c.id;
        EXPECT_EQ (row->maximum, c.maximum) << typeName (type (c.type)) << " " << c.id;
        EXPECT_EQ (row->defaultValue, c.defaultValue) << typeName (type (c.type)) << " " << c.id;
    }
    // The results are dereferenced unchecked because the loop above has already asserted that both
    // rows exist; a missing one ends the test there.
    EXPECT_EQ (choiceItems (*findRow (8, "division"))[4], "1/16.");
    EXPECT_EQ (choiceItems (*findRow (18, "division"))[5], "1/128");
}

TEST (EffectCatalogue, TranceGateGeneratedRows)
{
    const auto& rows = specsFor (Type::tranceGate);
    // An assertion rather than an expectation, because the fixed indices below would read past a
    // shorter list.
    ASSERT_EQ (rows.size(), 41u);
    // Step n sits at index 6 + n, so step01 is row 7 and step16 is row 22. Row 11 is therefore
    // step05, which starts on like step01.
    EXPECT_STREQ (rows[7].id, "step01");
    EXPECT_EQ (rows[7].defaultValue, 1.0f);
    EXPECT_STREQ (rows[8].id, "step02");
    EXPECT_EQ (rows[8].defaultValue, 0.0f);
    EXPECT_EQ (rows[11].defaultValue, 1.0f);
    EXPECT_STREQ (rows[22].id, "step16");
    EXPECT_EQ (rows[22].defaultValue, 0.0f);
    EXPECT_EQ (rows[22].tab, 1);
    EXPECT_STREQ (rows[23].id, "autoRandomiseBinary");
    // The probability rows follow autoRandomiseBinary at index 23 + n, which puts prob16 at 39 and
    // leaves row 40 for the last entry.
    EXPECT_STREQ (rows[39].id, "prob16");
    EXPECT_STREQ (rows[39].name, "STEP 16 PROBABILITY");
    EXPECT_FALSE (rows[39].randomisable);
    EXPECT_STREQ (rows[40].id, "gateLengthMode");
}

TEST (EffectCatalogue, RandomisableFlagsOfTheExceptions)
{
    struct Case { int type; const char* id; bool randomisable; };
    // The final three cases are randomisable, so a catalogue that cleared the flag everywhere
    // would still fail.
    const Case cases[] = {
        { 1, "clickReduction", false }, { 5, "clickReduction", false }, { 7, "countMultiplier", false },
        { 7, "trigger", false }, { 7, "threshold", false }, { 8, "freeze", false }, { 8, "bbd", false },
        { 9, "freeze", false }, { 14, "algorithm", false }, { 15, "gainReduction", false },
        { 16, "timing", false }, { 16, "freeze", false }, { 22, "engine", false }, { 22, "window", false },
        { 23, "mix", false }, { 0, "cutoff", true }, { 8, "pingPong", true }, { 16, "division", true },
    };
    for (const auto& c : cases)
    {
        const auto* row = findRow (c.type, c.id);
        ASSERT_NE (row, nullptr) << c.id;
        EXPECT_EQ (row->randomisable, c.randomisable) << typeName (type (c.type)) << " " << c.id;
    }
}

TEST (EffectCatalogue, TabAndTargetNames)
{
    EXPECT_EQ (tabNames (Type::afterimageDelay), juce::StringArray ({ "CORE", "CHARACTER", "GATE" }));
    EXPECT_EQ (tabNames (Type::flange), juce::StringArray ({ "CORE" }));
    // A type past the end gets the plain single tab here, not the last type's tabs.
    EXPECT_EQ (tabNames (type (99)), juce::StringArray ({ "CORE" }));

    EXPECT_EQ (targetName (TargetKey::None), "Off");
    // Keys outside the range on either side read as "Off", the same text as TargetKey::None.
    EXPECT_EQ (targetName (static_cast<TargetKey> (74)), "Off");
    EXPECT_EQ (targetName (static_cast<TargetKey> (-5)), "Off");
    EXPECT_EQ (targetName (TargetKey::MsBalance), "M/S Balance");
    EXPECT_EQ (targetName (TargetKey::Io), "I|O");
    EXPECT_EQ (targetName (TargetKey::GateOnOff), "Gate On/Off");
    EXPECT_EQ (targetName (TargetKey::Delay), "Delay");
}

// The skew each row's centre gives, as printed beside the tables; every other Float row is linear.
TEST (EffectCatalogue, SkewFactorsOfEveryFloatRow)
{
    struct Case { int type; const char* id; float skew; };
    // Only rows with a skew other than 1 are listed. A Float row missing from this table is
    // expected to be linear, so giving a row a centre means adding it here.
    const Case skewed[] = {
        { 0, "cutoff", 0.29985f }, { 3, "bandLimit", 0.55329f }, { 4, "carrier", 0.15445f }, { 5, "decay", 0.27525f },
        { 8, "tone", 0.58808f }, { 8, "pitchWindow", 0.46964f }, { 8, "gateRelease", 0.087105f },
        { 9, "preDelay", 0.10767f }, { 9, "decay", 0.13557f }, { 9, "lowCut", 0.23701f }, { 9, "highCut", 0.69417f },
        { 9, "motionRate", 0.20505f }, { 9, "gateHold", 0.080126f }, { 10, "rate", 0.21372f }, { 10, "tone", 0.542f },
        { 11, "rate", 0.21372f }, { 11, "centre", 0.30564f }, { 12, "rate", 0.33279f }, { 13, "rate", 0.070886f },
        { 14, "window", 0.43858f }, { 15, "drive", 0.31546f }, { 15, "tone", 0.63093f }, { 16, "attack", 0.38595f },
        { 16, "grainHold", 0.34142f }, { 16, "grainSpacing", 0.32237f }, { 17, "rate", 0.16466f }, { 19, "rate", 0.22128f },
        { 23, "mid", 7.2725f }, { 23, "side", 7.2725f }, { 23, "output", 1.7095f }, { 23, "lowMidX", 0.42096f },
        { 23, "midHighX", 0.46784f },
    };

    for (int t = 0; t < numTypes; ++t)
    {
        for (const auto& spec : specsFor (type (t)))
        {
            // Extended tune rows are left out because their travel follows a two-piece curve that
            // a single skew factor can't describe.
            if (spec.kind != ParameterKind::Float || usesExtendedTuneRange (type (t), spec))
                continue;

            float expected = 1.0f;
            for (const auto& c : skewed)
                if (c.type == t && std::string (c.id) == spec.id)
                    expected = c.skew;

            const auto skew = floatRangeFor (spec).skew;
            // The tolerance scales with the value because the skews run from about 0.07 to 7.27. A
            // fixed margin loose enough for the largest would hardly test the smallest.
            EXPECT_NEAR (skew, expected, expected * 5.0e-5f) << typeName (type (t)) << " " << spec.id;
        }
    }
}

TEST (EffectCatalogue, SkewRuleEdges)
{
    // The skew is log (0.5) / log (p), where p is the centre's share of the range. Here p = 1980 /
    // 19980 = 0.0991, which gives 0.29985 and puts 2000 at half travel.
    EXPECT_FLOAT_EQ (skewFactorFor (20.0f, 20000.0f, 2000.0f), 0.29985148f);
    EXPECT_EQ (skewFactorFor (-1.0f, 1.0f, 0.0f), 1.0f);      // the centre is already at mid-travel
    EXPECT_EQ (skewFactorFor (5.0f, 500.0f, 0.35f), 1.0f);    // centre below the range: linear
    EXPECT_EQ (skewFactorFor (0.0f, 1.0f, 0.0f), 1.0f);       // centre on the minimum: linear
    // A centre above the midpoint gives a skew over 1: p = 60 / 66 = 0.909, so the result is
    // 7.2725.
    EXPECT_NEAR (skewFactorFor (-60.0f, 6.0f, 0.0f), 7.2725f, 1.0e-3f);
}

TEST (EffectCatalogue, ExtendedTuneRange)
{
    const auto range = extendedTuneRange();
    EXPECT_EQ (range.start, 22.0f);
    EXPECT_EQ (range.end, 8000.0f);

    struct ToFrequency { float x; float hz; float tolerance; };
    // Below x = 0.092 the pitch rises evenly in ratio, so 0.046 gives the square root of 22 * 35,
    // about 27.75. Above it, a skewed curve runs from 35 to 8000. Positions outside 0 to 1 clamp
    // to the ends.
    const ToFrequency forward[] = { { 0.0f, 22.0f, 1e-3f }, { 0.046f, 27.75f, 0.01f }, { 0.092f, 35.0f, 1e-3f },
                                    { 0.5f, 290.9f, 0.1f }, { 1.0f, 8000.0f, 0.01f }, { -0.5f, 22.0f, 1e-3f },
                                    { 1.5f, 8000.0f, 0.01f } };
    for (const auto& c : forward)
        EXPECT_NEAR (ExtendedTune::toFrequency (c.x), c.hz, c.tolerance) << c.x;

    struct ToNormalised { float hz; float x; };
    // 440 is the centre of the upper piece, so it lands halfway between 0.092 and 1, at 0.546.
    const ToNormalised backward[] = { { 30.0f, 0.06146f }, { 440.0f, 0.546f }, { 1000.0f, 0.6476f } };
    for (const auto& c : backward)
        EXPECT_NEAR (ExtendedTune::toNormalised (c.hz), c.x, 2e-4f) << c.hz;

    // Snapping rounds to hundredths and holds the result within 22 to 8000, so 21.5 rises to the
    // lower limit.
    EXPECT_EQ (ExtendedTune::snap (439.996f), 440.0f);
    EXPECT_EQ (ExtendedTune::snap (21.5f), 22.0f);
    EXPECT_EQ (ExtendedTune::snap (8000.004f), 8000.0f);

    // The two pieces meet at 35 Hz, and the conversions invert each other.
    for (float x = 0.0f; x <= 1.0f; x += 0.01f)
        EXPECT_NEAR (ExtendedTune::toNormalised (ExtendedTune::toFrequency (x)), x, 1e-4f) << x;

    // Half travel means 440 Hz in the previous range but about 290.9 Hz in the extended one, so a
    // normalised value can't be carried between them without conversion.
    EXPECT_NEAR (previousTuneRange().convertFrom0to1 (0.5f), 440.0f, 0.05f);
}

TEST (SlotIds, TheExamples)
{
    // Slots count from 0 in code but from 1 in ids, padded to two digits.
    EXPECT_EQ (slotParameterIdRef (0, Type::apertureFilter, "cutoff"), "slot01_aperture_cutoff");
    EXPECT_EQ (slotParameterIdRef (9, Type::tranceGate, "prob16"), "slot10_trancegate_prob16");
    // Slot and type both clamp to the nearest valid value: slot 12 becomes the tenth slot and type
    // 30 becomes the panner. This differs from specsFor, which would fall back to type 0.
    EXPECT_EQ (slotParameterIdRef (12, type (30), "mix"), "slot10_panner_mix");
    EXPECT_EQ (slotParameterIdRef (-1, type (-5), "type"), "slot01_aperture_type");
    EXPECT_EQ (slotParameterIdRef (2, type (24), "mix"), "slot03_panner_mix");
    EXPECT_EQ (slotParameterIdRef (3, Type::afterimageDelay, "longDivision"), "slot04_afterimage_longDivision");
    // An id that the type doesn't have, or one in the wrong case, gives an empty string instead of
    // a made-up id.
    EXPECT_EQ (slotParameterIdRef (3, Type::nullspaceReverb, "longDivision"), "");
    EXPECT_EQ (slotParameterIdRef (0, Type::apertureFilter, "Cutoff"), "");
    EXPECT_EQ (slotTypeIdRef (-3), "slot01Type");
    EXPECT_EQ (slotBypassIdRef (10), "slot10Bypass");
    EXPECT_EQ (slotLockIdRef (4), "slot05Lock");

    // The same text object on every call: callers keep references.
    EXPECT_EQ (&slotParameterIdRef (4, Type::comb, "tune"), &slotParameterIdRef (4, Type::comb, "tune"));
}

TEST (SlotIds, AllSlotIdsAreDistinct)
{
    std::set<juce::String> ids;
    for (int s = 0; s < numSlots; ++s)
    {
        ids.insert (slotBypassIdRef (s));
        ids.insert (slotLockIdRef (s));
        for (int t = 0; t < numTypes; ++t)
            for (const auto& spec : specsFor (type (t)))
                ids.insert (slotParameterIdRef (s, type (t), spec.id));
    }
    // 10 slots times 270 rows plus a bypass and a lock makes 2720. Two ids that collided, or
    // lookups that came back empty, would lower the count.
    EXPECT_EQ (ids.size(), 2720u);
}
