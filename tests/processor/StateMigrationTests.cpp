/*
 * Pins how states saved by older versions are converted while loading. Helpers build small XML
 * documents, setStateInformation loads each into a fresh processor, and the resulting values are
 * read back through plain or chainSlotType. Each conversion step has a last version it applies to
 * (11 for the limiter, 19 for the rack, 22 for divisions, 23 for tune depths), and steps
 * accumulate, so an older document passes through several. A document with no readable version is
 * placed by what it contains.
 */
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace
{
using VondTest::plain;
using VondTest::wrapState;

// The id and value go into the XML unescaped, so callers must pass text that is valid inside an
// attribute.
juce::String param (const juce::String& id, double value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + juce::String (value) + "\"/>";
}

// Loads a hand-made document the way the host restores a project.
void load (VondMurvAudioProcessor& p, const juce::String& rootAttributes, const juce::String& children)
{
    // Both arguments are pasted in as raw XML: attributes for the root element, then its child
    // elements. Either may be empty.
    const auto blob = wrapState ("<VondMurvState " + rootAttributes + ">" + children + "</VondMurvState>");
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

// Returns one root attribute without surrounding spaces, so a caller adding slot types starts its
// own text with a space.
juce::String version (int v) { return "vondStateVersion=\"" + juce::String (v) + "\""; }

// Per-slot parameter ids are built from a slot index and a type, so the tests need this type to
// name the division parameters.
const auto afterimage = static_cast<VondEffects::Type> (8);
} // namespace

TEST (StateMigration, LimiterCurveUpToVersion11)
{
    // Version 11 is the last one converted: 0.4 becomes 0.2151 there but stays 0.4 at version 12.
    // Stored values outside 0 to 1 are limited first, so -0.2 gives 0 and 1.5 gives the same
    // 0.6322 as 1.0.
    struct Case { int version; double stored; float expected; };
    // The parameter keeps steps of 0.001, hence the tolerance.
    for (const auto& c : { Case { 11, 0.4, 0.2151f }, Case { 11, -0.2, 0.0f }, Case { 11, 1.5, 0.6322f }, Case { 11, 1.0, 0.6322f },
                           Case { 12, 0.4, 0.4f } })
    {
        VondMurvAudioProcessor p;
        load (p, version (c.version) + " slot01Type=\"0\"", param ("limiterAmount", c.stored));
        EXPECT_NEAR (plain (p, "limiterAmount"), c.expected, 0.0006f) << "version " << c.version << ", " << c.stored;
    }
}

TEST (StateMigration, FixedRackBecomesTheSlotRackUpToVersion19)
{
    VondMurvAudioProcessor p;
    // The slot types and slot02Bypass do not belong to a version 19 document and must have no
    // effect: the version decides, even when newer-looking content is present.
    load (p, version (19) + " slot01Type=\"12\" slot09Type=\"3\"",
          param ("cutoff", 1234.0) + param ("combFeedback", 0.25) + param ("reverbGateCurve", 0.5)
              + param ("delayBypass", 1.0) + param ("delayLock", 1.0) + param ("slot02Bypass", 1.0)
              + param ("mod01Destination", 8) + param ("mod02Destination", 60) + param ("mod03Destination", 2)
              + param ("mod04Destination", 53));

    for (int slot = 0; slot < 10; ++slot)
    {
        // The fixed rack becomes one effect per slot, with the type number equal to the slot
        // index. The old delay switches land on index 8, the only slot expected to be bypassed and
        // locked.
        EXPECT_EQ (p.chainSlotType (slot), static_cast<VondEffects::Type> (slot)) << "slot " << slot;
        EXPECT_EQ (plain (p, VondEffects::slotBypassIdRef (slot)), slot == 8 ? 1.0f : 0.0f) << "slot " << slot;
        EXPECT_EQ (plain (p, VondEffects::slotLockIdRef (slot)), slot == 8 ? 1.0f : 0.0f) << "slot " << slot;
    }

    EXPECT_EQ (plain (p, VondEffects::slotParameterIdRef (0, VondEffects::Type (0), "cutoff")), 1234.0f);
    EXPECT_EQ (plain (p, "cutoff"), 1234.0f) << "the legacy parameter keeps its own value too";
    EXPECT_FLOAT_EQ (plain (p, VondEffects::slotParameterIdRef (1, VondEffects::Type (1), "feedback")), 0.25f);
    EXPECT_FLOAT_EQ (plain (p, VondEffects::slotParameterIdRef (9, VondEffects::Type (9), "gateCurve")), 0.5f);

    // By the slot rule below, 8 becomes 54 + 65 x 1 + 5 = 124, and 53 becomes 54 + 65 x 3 + 13 =
    // 262. Destinations below 3 keep their number, while 60 lies past the old range and is reset
    // to 0.
    EXPECT_EQ (plain (p, "mod01Destination"), 124.0f);
    EXPECT_EQ (plain (p, "mod02Destination"), 0.0f);
    EXPECT_EQ (plain (p, "mod03Destination"), 2.0f);
    EXPECT_EQ (plain (p, "mod04Destination"), 262.0f);
}

// Every destination of the older rack (3 to 53) and where it lands: slot s, target key k gives
// 54 + 65 x (s - 1) + k. Written out here as the table, not computed by the rule.
TEST (StateMigration, EveryOlderRackDestinationIsRemappedToItsSlotTarget)
{
    const std::pair<int, int> table[] {
        { 3, 55 },   { 4, 56 },   { 5, 57 },   { 6, 58 },   { 7, 120 },  { 8, 124 },  { 9, 125 },  { 10, 126 },
        { 11, 185 }, { 12, 192 }, { 13, 193 }, { 14, 187 }, { 15, 250 }, { 16, 259 }, { 17, 315 }, { 18, 328 },
        { 19, 380 }, { 20, 384 }, { 21, 385 }, { 22, 445 }, { 23, 461 }, { 24, 510 }, { 25, 527 }, { 26, 528 },
        { 27, 529 }, { 28, 530 }, { 29, 575 }, { 30, 597 }, { 31, 580 }, { 32, 598 }, { 33, 594 }, { 34, 599 },
        { 35, 640 }, { 36, 668 }, { 37, 655 }, { 38, 646 }, { 39, 669 }, { 40, 664 }, { 41, 329 }, { 42, 536 },
        { 43, 531 }, { 44, 395 }, { 45, 386 }, { 46, 450 }, { 47, 188 }, { 48, 600 }, { 49, 601 }, { 50, 602 },
        { 51, 260 }, { 52, 261 }, { 53, 262 },
    };
    // Destinations 3 to 53 make 51 entries; this catches a dropped or added row, not a wrong
    // number in one.
    static_assert (std::size (table) == 51);

    // 32 matrix rows per document, so the table goes in two documents.
    for (size_t first = 0; first < std::size (table); first += 32)
    {
        // The first document takes 32 entries and the second the remaining 19, with row names
        // starting again at mod01.
        const size_t count = std::min<size_t> (32, std::size (table) - first);
        juce::String rows;
        for (size_t r = 0; r < count; ++r)
            rows += param ("mod" + juce::String (r + 1).paddedLeft ('0', 2) + "Destination", table[first + r].first);

        VondMurvAudioProcessor p;
        load (p, version (19), rows);
        for (size_t r = 0; r < count; ++r)
            EXPECT_EQ (plain (p, "mod" + juce::String (r + 1).paddedLeft ('0', 2) + "Destination"), (float) table[first + r].second)
                << "legacy destination " << table[first + r].first;
    }
}

TEST (StateMigration, AfterimageDivisionsUpToVersion22)
{
    const auto division = [] (int slot) { return VondEffects::slotParameterIdRef (slot, afterimage, "division"); };
    const auto longDivision = [] (int slot) { return VondEffects::slotParameterIdRef (slot, afterimage, "longDivision"); };
    // Division 9 is stored twice, with and without the long flag, because the flag changes the
    // result: 16 with it, 11 without. Division 3 shows a value that keeps its number.
    const auto children = param (division (3), 9) + param (division (4), 9) + param (longDivision (4), 1)
                          + param (division (5), 10) + param (division (6), 3) + param (longDivision (7), 0);

    VondMurvAudioProcessor p;
    load (p, version (22), children);
    EXPECT_EQ (plain (p, division (3)), 11.0f);
    EXPECT_EQ (plain (p, division (4)), 16.0f);
    EXPECT_EQ (plain (p, division (5)), 14.0f);
    EXPECT_EQ (plain (p, division (6)), 3.0f);
    // The flag is folded into the division, so its own entry must be gone from the tree.
    EXPECT_FALSE (p.apvts.state.getChildWithProperty ("id", longDivision (4)).isValid());

    VondMurvAudioProcessor newer;
    // The same children at version 23 must come through unchanged; a second conversion would turn
    // 9 into 11 or 16.
    load (newer, version (23), children);
    EXPECT_EQ (plain (newer, division (3)), 9.0f);
    EXPECT_EQ (plain (newer, division (4)), 9.0f);
}

TEST (StateMigration, TuneDepthsUpToVersion23)
{
    struct Case { int version; int slot06Type; int destination; float expected; };
    // Destination 384 is 54 + 65 x 5 + 5, target key 5 of the sixth slot, so slot06Type decides
    // whether the depth is rescaled. Types 5 and 1 turn 0.5 into 0.454; type 6, the neighbouring
    // target 385 and version 24 leave it alone. Version 20 is past the rack conversion, so 384
    // already counts as a slot target there.
    for (const auto& c : { Case { 23, 5, 384, 0.454f }, Case { 23, 1, 384, 0.454f }, Case { 23, 6, 384, 0.5f },
                           Case { 23, 5, 385, 0.5f }, Case { 24, 5, 384, 0.5f }, Case { 20, 5, 384, 0.454f } })
    {
        VondMurvAudioProcessor p;
        load (p, version (c.version) + " slot06Type=\"" + juce::String (c.slot06Type) + "\"",
              param ("mod01Destination", c.destination) + param ("mod01Amount", 0.5));
        EXPECT_NEAR (plain (p, "mod01Amount"), c.expected, 1.0e-6f)
            << "version " << c.version << ", type " << c.slot06Type << ", destination " << c.destination;
    }
}

TEST (StateMigration, DocumentsWithoutAReadableVersionAreJudgedByContent)
{
    const auto division = VondEffects::slotParameterIdRef (3, afterimage, "division");
    // These values would show a step that ran by mistake: the division would become 11, the
    // limiter amount 0.2151, and 384 is no destination of the older rack.
    const auto modern = param (division, 9) + param ("mod01Destination", 384) + param ("mod01Amount", 0.5)
                        + param ("limiterAmount", 0.4);

    struct Case { const char* name; juce::String attributes; juce::String children; };
    const Case current[] {
        { "slot types, no version", "slot03Type=\"15\" slot06Type=\"5\"", modern },
        { "slot types, unreadable version", "vondStateVersion=\"new\" slot03Type=\"15\" slot06Type=\"5\"", modern },
        { "per-slot parameters only", {}, modern + param ("slot03Bypass", 1.0) },
    };
    for (const auto& c : current)
    {
        VondMurvAudioProcessor p;
        load (p, c.attributes, c.children);
        EXPECT_EQ (plain (p, division), 9.0f) << c.name;
        EXPECT_EQ (plain (p, "mod01Destination"), 384.0f) << c.name;
        EXPECT_FLOAT_EQ (plain (p, "mod01Amount"), 0.5f) << c.name;
        EXPECT_FLOAT_EQ (plain (p, "limiterAmount"), 0.4f) << c.name;
    }

    VondMurvAudioProcessor first;
    load (first, "slot03Type=\"15\"", {});
    // One slot type is enough to mark the document as current. Had the rack conversion run, index
    // 2 would hold type 2.
    EXPECT_EQ (first.chainSlotType (2), VondEffects::Type (15));

    // Neither: the oldest form, so every step runs.
    VondMurvAudioProcessor oldest;
    // No slot types or per-slot parameters here, so the rack, limiter and destination conversions
    // must all show in one load.
    load (oldest, {}, param ("cutoff", 1234.0) + param ("limiterAmount", 0.4) + param ("mod01Destination", 8));
    EXPECT_EQ (plain (oldest, VondEffects::slotParameterIdRef (0, VondEffects::Type (0), "cutoff")), 1234.0f);
    EXPECT_NEAR (plain (oldest, "limiterAmount"), 0.2151f, 0.0006f);
    EXPECT_EQ (plain (oldest, "mod01Destination"), 124.0f);
}
