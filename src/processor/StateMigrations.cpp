/*
 * Rewrites the tree of an older state document in place so that it carries the newer ids, values
 * and destination numbers. documentVersion supplies the version, and each step returns at once
 * when that is above the step's own limit. The steps build on one another: the slot step creates
 * the per-slot ids and destination numbers that the delay and tune steps look for, so it has to
 * run before them. They read through findParam and readValue and write values through setParam,
 * without an undo manager.
 */
#include "processor/StateMigrations.h"

#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "xml/Fields.h"

#include <cmath>

namespace VondStateMigrations
{
namespace
{
struct LegacyMap
{
    int slot;   // also the effect type: the fixed rack held type i in slot i
    const char* legacyId;
    const char* key;
};

// Example: { 8, "delayTimeMs", "time" } copies the flat delayTimeMs to the parameter "time" of
// effect type 8 in slot 8.
constexpr LegacyMap legacyMaps[] {
    { 0, "filterType", "type" }, { 0, "cutoff", "cutoff" }, { 0, "resonance", "resonance" }, { 0, "filterDriveDb", "drive" },
    { 0, "filterMix", "mix" }, { 0, "filterResoBias", "bias" }, { 0, "filterKeyTrack", "keyTrack" },
    { 0, "filterEnvAmount", "envelope" }, { 0, "filterSlope", "slope" },
    { 1, "combMix", "mix" }, { 1, "combTune", "tune" }, { 1, "combFeedback", "feedback" }, { 1, "combDamping", "damping" },
    { 1, "combBias", "bias" }, { 1, "combKeyTrack", "keyTrack" }, { 1, "combTuneSmoothing", "clickReduction" },
    { 2, "vowelMix", "mix" }, { 2, "vowelMorph", "morph" }, { 2, "vowelSpread", "spread" }, { 2, "vowelResonance", "resonance" },
    { 2, "vowelDriveDb", "drive" },
    { 3, "carapaceMix", "mix" }, { 3, "carapaceAmount", "amount" }, { 3, "carapaceBandLimit", "bandLimit" },
    { 3, "carapaceDownsample", "downsample" }, { 3, "carapaceClipLevel", "clipLevel" },
    { 4, "ringMix", "mix" }, { 4, "ringFrequency", "carrier" }, { 4, "ringWaveform", "waveform" }, { 4, "ringNoteTrack", "noteTrack" },
    { 4, "ringStereoOffset", "stereoPhase" },
    { 5, "resonatorMix", "mix" }, { 5, "resonatorTune", "tune" }, { 5, "resonatorDecay", "decay" },
    { 5, "resonatorDamping", "damping" }, { 5, "resonatorFeedback", "feedback" }, { 5, "resonatorTuneSmoothing", "clickReduction" },
    { 6, "shiftMix", "mix" }, { 6, "shiftHz", "shift" }, { 6, "shiftFine", "fine" }, { 6, "shiftFeedback", "feedback" },
    { 6, "shiftStereo", "stereo" },
    { 7, "ratchetMix", "mix" }, { 7, "ratchetCount", "count" }, { 7, "ratchetMode", "timing" }, { 7, "ratchetRateMs", "rate" },
    { 7, "ratchetDivision", "division" }, { 7, "ratchetCurve", "curve" }, { 7, "ratchetPitch", "pitch" }, { 7, "ratchetPan", "pan" },
    { 7, "ratchetProbability", "probability" }, { 7, "ratchetTriggerMode", "trigger" }, { 7, "ratchetThresholdDb", "threshold" },
    { 8, "delayMix", "mix" }, { 8, "delayMode", "timing" }, { 8, "delayTimeMs", "time" }, { 8, "delayDivision", "division" },
    { 8, "delayFeedback", "feedback" }, { 8, "delayTone", "tone" }, { 8, "pingPong", "pingPong" }, { 8, "delayFreeze", "freeze" },
    { 8, "delayStereoOffset", "stereoOffset" }, { 8, "delayDiffusion", "diffusion" }, { 8, "delayBbdEnabled", "bbd" },
    { 8, "delayBbdAge", "bbdAge" }, { 8, "delayBbdClock", "bbdClock" }, { 8, "delayBbdStages", "bbdStages" },
    { 8, "delayPitchSemitones", "pitch" }, { 8, "delayPitchSmoothing", "pitchWindow" }, { 8, "delayGateEnabled", "gateEnabled" },
    { 8, "delayGateMode", "gateMode" }, { 8, "delayGateRepeats", "gateRepeats" }, { 8, "delayGateTimeMs", "gateTime" },
    { 8, "delayGateReleaseMs", "gateRelease" }, { 8, "delayGateCutoff", "gateCutoff" },
    { 9, "reverbMix", "mix" }, { 9, "reverbAlgorithm", "algorithm" }, { 9, "reverbPreDelayMs", "preDelay" },
    { 9, "reverbSize", "size" }, { 9, "reverbDecay", "decay" }, { 9, "reverbDamping", "damping" }, { 9, "reverbWidth", "width" },
    { 9, "reverbLowCut", "lowCut" }, { 9, "reverbHighCut", "highCut" }, { 9, "reverbModRate", "motionRate" },
    { 9, "reverbModDepth", "motionDepth" }, { 9, "reverbPitchSemitones", "gravity" }, { 9, "reverbPitchFeedback", "gravityFeedback" },
    { 9, "reverbFreeze", "freeze" }, { 9, "reverbGateEnabled", "gateEnabled" }, { 9, "reverbGateMode", "gateTiming" },
    { 9, "reverbGateLengthMs", "gateLength" }, { 9, "reverbGateDivision", "gateDivision" }, { 9, "reverbGateHoldMs", "gateHold" },
    { 9, "reverbGateReleaseMs", "gateRelease" }, { 9, "reverbGateThresholdDb", "gateThreshold" },
    { 9, "reverbGateRetrigger", "gateRetrigger" }, { 9, "reverbGateCurve", "gateCurve" },
};
// Adding or removing a row also needs this number changed, or the build stops.
static_assert (std::size (legacyMaps) == 98);

// Indexed by slot, counted from 0.
constexpr const char* legacyBypassIds[10] { "apertureBypass", "combBypass", "vowelBypass", "carapaceBypass", "ringBypass",
                                            "resonatorBypass", "shiftBypass", "ratchetBypass", "delayBypass", "reverbBypass" };

// Slot (1-based) and target key of the fixed rack's matrix targets 3..53.
constexpr int legacyTargetSlot[51] { 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6, 7, 7, 8, 8, 8, 8, 8,
                                     9, 9, 9, 9, 9, 9, 10, 10, 10, 10, 10, 10, 5, 8, 8, 6, 6, 7, 3, 9, 9, 9, 4, 4, 4 };
// Both tables are indexed by the old target minus 3: entry 0 belongs to target 3 and entry 50 to
// target 53.
constexpr int legacyTargetKey[51] { 1, 2, 3, 4, 1, 5, 6, 7, 1, 8, 9, 3, 1, 10, 1, 14, 1, 5, 6, 1, 17, 1, 18, 19, 20, 21,
                                    1, 23, 6, 24, 20, 25, 1, 29, 16, 7, 30, 25, 15, 27, 22, 16, 7, 6, 4, 26, 27, 28, 11, 12, 13 };

// A per-slot destination is 54 + 65 x slot + key, with the slot counted from 0. The last one is 54
// + 65 x 9 + 64 = 703, the upper bound that migrateTuneDepths tests.
constexpr int firstSlotDestination = 54;
constexpr int keysPerSlot = 65;

// The fallback stands in when readNumber finds no number in the value.
double readValue (const juce::ValueTree& param, double fallback)
{
    return VondXml::readNumber (param.getProperty ("value")).value_or (fallback);
}

// Halves to even; a value far outside any index reads as the nearest end of a wide range.
int rounded (double value) { return (int) std::nearbyint (juce::jlimit (-1.0e9, 1.0e9, value)); }

// Creates the PARAM child when the id is absent, so a step can set ids that the older document did
// not have. As it may append to the tree, callers loop over slots, rows or tables and not over the
// tree's children. The value passes through float, so 0.1 is stored as about 0.1000000015.
void setParam (juce::ValueTree& tree, const juce::String& id, double value)
{
    auto param = findParam (tree, id);
    if (! param.isValid())
    {
        param = juce::ValueTree ("PARAM");
        param.setProperty ("id", id, nullptr);
        tree.appendChild (param, nullptr);
    }
    param.setProperty ("value", (double) (float) value, nullptr);
}

// Takes an optional minus and one to nine digits, so the largest value, 999999999, fits an int.
// "24.0", "+20" and a lone "-" are refused.
bool isReadableInteger (const juce::String& text)
{
    const auto trimmed = text.trim();
    const auto digits = trimmed.startsWithChar ('-') ? trimmed.substring (1) : trimmed;
    return digits.isNotEmpty() && digits.length() <= 9 && digits.containsOnly ("0123456789");
}

// Needs "slot", two digits and at least one more character: "slot03x" passes, "slot3" and "slot03"
// do not. The length test comes before the reads of characters 4 and 5.
bool isPerSlotId (const juce::String& id)
{
    return id.startsWith ("slot") && id.length() > 6 && juce::CharacterFunctions::isDigit (id[4])
           && juce::CharacterFunctions::isDigit (id[5]);
}
} // namespace

juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.getProperty ("id").toString() == id)
            return child;
    return {};
}

int documentVersion (const juce::ValueTree& tree)
{
    if (tree.hasProperty ("vondStateVersion"))
    {
        const auto text = tree.getProperty ("vondStateVersion").toString();
        // A stamp that is present but unreadable falls through to the content checks and does not
        // count as 0.
        if (isReadableInteger (text))
            return text.getIntValue();
    }

    // 24 lies above the limit of each migration step, the highest being 23, so none of them
    // changes such a document. The 0 returned at the end lies below them all.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (tree.hasProperty (VondEffects::slotTypeIdRef (slot)))
            return 24;
    for (const auto& child : tree)
        if (isPerSlotId (child.getProperty ("id").toString()))
            return 24;
    return 0;
}

void migrateLimiterCurve (juce::ValueTree& tree, int version)
{
    if (version > 11)
        return;
    const auto param = findParam (tree, "limiterAmount");
    if (! param.isValid())
        return;

    const double amount = readValue (param, 0.4);
    // Negative amounts go straight to 0, because pow of a negative base with a fractional exponent
    // is not a number. 0.4 becomes about 0.215, and 1 becomes about 0.632, as does anything
    // larger.
    const double migrated = amount < 0.0 ? 0.0 : std::pow (std::pow (std::min (amount, 1.0), 1.8) * 0.49579835, 0.6535948);
    setParam (tree, "limiterAmount", juce::jlimit (0.0, 1.0, migrated));
}

void migrateLegacyStateToSlots (juce::ValueTree& tree, int version)
{
    if (version > 19)
        return;

    // The base values come first: type i in slot i, not bypassed, not locked. The old bypasses and
    // locks are copied over them further down; the other way round they would be lost.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        tree.setProperty (VondEffects::slotTypeIdRef (slot), slot, nullptr);
        setParam (tree, VondEffects::slotBypassIdRef (slot), 0.0);
        setParam (tree, VondEffects::slotLockIdRef (slot), 0.0);
    }

    for (const auto& row : legacyMaps)
    {
        const auto legacy = findParam (tree, row.legacyId);
        // An old parameter missing from the document creates no target, so the new one is not
        // forced to 0 and applyStateXml leaves it at its default.
        if (! legacy.isValid())
            continue;
        const auto& target = VondEffects::slotParameterIdRef (row.slot, static_cast<VondEffects::Type> (row.slot), row.key);
        jassert (target.isNotEmpty());
        if (target.isNotEmpty())
            setParam (tree, target, readValue (legacy, 0.0));
    }

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        if (const auto bypass = findParam (tree, legacyBypassIds[slot]); bypass.isValid())
            setParam (tree, VondEffects::slotBypassIdRef (slot), readValue (bypass, 0.0));
        if (const auto lock = findParam (tree, VondParameters::effectLocks[slot].get()); lock.isValid())
            setParam (tree, VondEffects::slotLockIdRef (slot), readValue (lock, 0.0));
    }

    for (int row = 0; row < VondParameters::numMatrixRows; ++row)
    {
        const juce::String id (VondParameters::modDestination[row].get());
        const auto param = findParam (tree, id);
        if (! param.isValid())
            continue;
        const int destination = rounded (readValue (param, 0.0));
        // Destinations below 3 keep their number, 3 to 53 go through the tables, and anything
        // above 53 becomes 0.
        if (destination < 3)
            continue;
        int migrated = 0;
        // Old target 7 reads entry 4, slot 2 and key 1, which gives 54 + 65 x 1 + 1 = 120. The
        // table counts slots from 1, hence the - 1.
        if (destination <= 53)
            migrated = firstSlotDestination + keysPerSlot * (legacyTargetSlot[destination - 3] - 1) + legacyTargetKey[destination - 3];
        setParam (tree, id, migrated);
    }

    // The later steps still run, as they are given the version read before this stamp.
    tree.setProperty ("vondStateVersion", 20, nullptr);
}

void migrateDelayDivisions (juce::ValueTree& tree, int version)
{
    if (version > 22)
        return;

    const auto afterimage = static_cast<VondEffects::Type> (8);
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        // The ids are looked up in each slot whatever type it holds, so values kept for a delay
        // that is not loaded at present are migrated too.
        const auto& divisionId = VondEffects::slotParameterIdRef (slot, afterimage, "division");
        auto longDivision = findParam (tree, VondEffects::slotParameterIdRef (slot, afterimage, "longDivision"));
        const bool longOn = longDivision.isValid() && rounded (readValue (longDivision, 0.0)) > 0;

        if (const auto division = findParam (tree, divisionId); division.isValid())
        {
            const int d = rounded (readValue (division, 5.0));
            // A set longDivision wins and gives 16. Otherwise 9 becomes 11, 10 becomes 14 and
            // other indices stay; an unreadable division counts as 5.
            setParam (tree, divisionId, longOn ? 16 : d == 9 ? 11 : d == 10 ? 14 : d);
        }
        // Removed only now, after its value has been used for the division.
        if (longDivision.isValid())
            tree.removeChild (longDivision, nullptr);
    }
}

void migrateTuneDepths (juce::ValueTree& tree, int version, const std::array<VondEffects::Type, 10>& slotTypes)
{
    if (version > 23)
        return;

    for (int row = 0; row < VondParameters::numMatrixRows; ++row)
    {
        const auto destinationParam = findParam (tree, VondParameters::modDestination[row].get());
        const juce::String amountId (VondParameters::modAmount[row].get());
        const auto amountParam = findParam (tree, amountId);
        if (! destinationParam.isValid() || ! amountParam.isValid())
            continue;

        const int d = rounded (readValue (destinationParam, 0.0));
        // Picks key 5 of a slot: for 124, 124 - 54 = 70, 70 % 65 = 5 and 70 / 65 = slot 1. The
        // lower bound is tested first so that the remainder and division work on numbers from 0
        // up.
        if (d < firstSlotDestination || d > 703 || (d - firstSlotDestination) % keysPerSlot != 5)
            continue;
        const int slot = (d - firstSlotDestination) / keysPerSlot;
        if (slot >= 10)
            continue;
        // The same key in a slot of another type keeps its depth; only types 1 and 5 are scaled.
        const int type = static_cast<int> (slotTypes[(size_t) slot]);
        if (type != 1 && type != 5)
            continue;
        // Over the extended tune range an unchanged depth would sweep further, so it is scaled
        // down: 0.5 becomes 0.454, and the sign is kept.
        setParam (tree, amountId, (float) readValue (amountParam, 0.0) * 0.908f);
    }
}
} // namespace VondStateMigrations
