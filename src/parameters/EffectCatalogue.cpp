/*
 * Describes the parameters of each effect type as rows of data and turns those rows into names,
 * choice lists and JUCE ranges. buildTables fills one vector of rows per type through small row
 * helpers; allTables runs it on first use and keeps the result, which specsFor hands out by
 * reference. Type names, prefixes and tables share one index, the number behind Type, while
 * targetNames is indexed by TargetKey, so reordering them changes what a number means. Ordinary
 * floats get a single skewed range from floatRangeFor, whereas extendedTuneRange joins two curves
 * to reach below the 35 Hz start of previousTuneRange.
 */
#include "parameters/EffectCatalogue.h"

#include <array>
#include <cmath>
#include <cstring>

namespace VondEffects
{
namespace
{
using TK = TargetKey;

// The position is the number behind Type, so 8 gives AFTERIMAGE DELAY. A new type needs an entry
// at the same position here, in typePrefixes and in the tables. The array's size comes from
// numTypes, so a forgotten last entry would compile and leave a null pointer.
constexpr const char* typeNames[numTypes] = {
    "APERTURE FILTER", "COMB", "VOWEL", "CORRODE", "RING", "RESONATOR", "SHIFT", "RATCHET",
    "AFTERIMAGE DELAY", "NULLSPACE REVERB", "FLANGE", "PHASER", "DOUBLER", "HYPERPRISM CHORUS",
    "PITCH SHIFTER", "WAVEFOLDER", "GRANULAR DELAY", "SPECTRAL DOPPLER", "TRANCE GATE",
    "BARBERPOLE PHASER", "BEAT REPEATER", "BUFFER SHUFFLER", "TIME SLICER", "MULTIBAND PANNER"
};

// Runs parallel to typeNames but can't be derived from it: entry 8 is afterimage, without the
// second word, and entry 14 is just pitch.
constexpr const char* typePrefixes[numTypes] = {
    "aperture", "comb", "vowel", "corrode", "ring", "resonator", "shift", "ratchet",
    "afterimage", "nullspace", "flange", "phaser", "doubler", "hyperprism", "pitch", "wavefolder",
    "granular", "doppler", "trancegate", "barberpole", "repeater", "shuffler", "timeslicer", "panner"
};

// Laid out ten to a line, so a key's number can be read off: the third entry of the sixth line is
// 52, Repeat Length. Inserting a key in the middle would shift the later names and, through
// slotDestination, their destination numbers. Entry 0 stands for no target; the destination list
// writes Reserved in its place.
constexpr const char* targetNames[numTargetKeys] = {
    "Off", "Mix", "Cutoff", "Resonance", "Drive", "Tune", "Feedback", "Damping", "Morph", "Spread",
    "Amount", "Band Limit", "Downsample", "Clip Level", "Carrier", "Waveform", "Decay", "Shift Amount", "Count", "Rate",
    "Pitch", "Curve", "Pan", "Time", "Tone", "Gate Length", "Gate On/Off", "Division", "Gate Repeats", "Size",
    "Gravity", "Width", "Depth", "Smooth", "Centre", "Stages", "Detune", "Prism", "Window", "Folds",
    "Symmetry", "Bias", "Attack", "Grain Hold", "Grain Spacing", "Wave Spacing", "Density", "Freeze", "Doppler", "Spectral Focus",
    "Step Length", "Auto Randomise", "Repeat Length", "Repeats", "Reverse Chance", "Probability", "Slices", "Shuffle", "Jitter", "Hold",
    "Delay", "Threshold", "Direction", "Voices", "Stereo", "I|O", "Beat", "Decel / Accel", "Mid", "Side",
    "Low Pan", "Mid Pan", "High Pan", "M/S Balance"
};

// Index n holds the text for step n + 1, zero-padded in the id and unpadded in the name, and
// buildTables pairs ids with names by the same n. The texts are literals because floatRow takes
// plain character pointers, and literals live as long as the program, as the tables do.
constexpr const char* tranceGateStepIds[16] = { "step01", "step02", "step03", "step04", "step05", "step06", "step07", "step08", "step09", "step10", "step11", "step12", "step13", "step14", "step15", "step16" };
constexpr const char* tranceGateStepNames[16] = { "STEP 1", "STEP 2", "STEP 3", "STEP 4", "STEP 5", "STEP 6", "STEP 7", "STEP 8", "STEP 9", "STEP 10", "STEP 11", "STEP 12", "STEP 13", "STEP 14", "STEP 15", "STEP 16" };
constexpr const char* tranceGateProbIds[16] = { "prob01", "prob02", "prob03", "prob04", "prob05", "prob06", "prob07", "prob08", "prob09", "prob10", "prob11", "prob12", "prob13", "prob14", "prob15", "prob16" };
constexpr const char* tranceGateProbNames[16] = { "STEP 1 PROBABILITY", "STEP 2 PROBABILITY", "STEP 3 PROBABILITY", "STEP 4 PROBABILITY", "STEP 5 PROBABILITY", "STEP 6 PROBABILITY", "STEP 7 PROBABILITY", "STEP 8 PROBABILITY", "STEP 9 PROBABILITY", "STEP 10 PROBABILITY", "STEP 11 PROBABILITY", "STEP 12 PROBABILITY", "STEP 13 PROBABILITY", "STEP 14 PROBABILITY", "STEP 15 PROBABILITY", "STEP 16 PROBABILITY" };

// Fills the row by position, so the values must stay in ParameterSpec's member order, with the
// choices text following skewCentre. Nothing is checked here: the caller has to keep the default
// between minimum and maximum. skewFactorFor reads skewCentre as the plain value wanted at
// mid-travel.
ParameterSpec floatRow (const char* id, const char* name, float minimum, float maximum, float interval,
                        float defaultValue, float skewCentre, TargetKey key, const char* unit,
                        int decimals, int tab, bool randomisable)
{
    return { id, name, ParameterKind::Float, minimum, maximum, interval, defaultValue, skewCentre,
             "", key, unit, decimals, tab, randomisable };
}

// Whole numbers are stored as floats with a step of 1, so one row type serves all kinds. The casts
// are required because braces reject a narrowing conversion from an int variable to float. Both
// bounds belong to the range: count in table 7 has 16 values, 1 to 16.
ParameterSpec intRow (const char* id, const char* name, int minimum, int maximum, int defaultValue,
                      TargetKey key, int tab, bool randomisable)
{
    return { id, name, ParameterKind::Int, (float) minimum, (float) maximum, 1.0f, (float) defaultValue, 0.0f,
             "", key, "", 0, tab, randomisable };
}

// defaultIndex counts from 0 in the order of the text and isn't checked against it: 5 in the
// division list of table 8 is 1/8. Inserting an item ahead of it would change both the default and
// the meaning of the later indices.
ParameterSpec choiceRow (const char* id, const char* name, const char* choices, int defaultIndex,
                         TargetKey key, int tab, bool randomisable)
{
    // Counting separators keeps the maximum in step with the text, so adding an item needs no
    // second edit. FREE|SYNC has one separator and gives 0..1; the 24-item division list of table
    // 16 has 23 and gives 0..23. The text must not be null.
    int separators = 0;
    for (auto* c = choices; *c != 0; ++c)
        separators += (*c == '|') ? 1 : 0;

    // The item count is 1 + the number of separators; the maximum is the last index.
    return { id, name, ParameterKind::Choice, 0.0f, (float) separators, 1.0f, (float) defaultIndex, 0.0f,
             choices, key, "", 0, tab, randomisable };
}

// A switch is a 0..1 range with a step of 1, so off and on are the plain values 0 and 1.
ParameterSpec boolRow (const char* id, const char* name, bool defaultOn, TargetKey key, int tab, bool randomisable)
{
    return { id, name, ParameterKind::Bool, 0.0f, 1.0f, 1.0f, defaultOn ? 1.0f : 0.0f, 0.0f,
             "", key, "", 0, tab, randomisable };
}

using Tables = std::array<std::vector<ParameterSpec>, numTypes>;

// Each table has a mix row of 0..1 with a default of 0, but table 0 puts it fifth and the others
// first, so rows should be found by id and not by position. Ids are unique within a table but
// repeat between types with other ranges: drive is 0..24 dB in table 0 and 0.25..16 x in table 15.
Tables buildTables()
{
    // TK::None marks a row without a modulation destination. A key need not match the id beside
    // it: fine in table 14 uses Detune, and diffusion in table 8 uses Depth. Two rows can also
    // share a key: delay and division in table 16 both use Delay, so within a slot they have the
    // same destination number. The last argument is the randomisable flag, which is false
    // throughout table 23.
    Tables tables;

    // 0 APERTURE FILTER
    tables[0] = {
        choiceRow ("type", "TYPE", "LOW PASS|BAND PASS|HIGH PASS|NOTCH", 0, TK::None, 0, true),
        floatRow ("cutoff", "CUTOFF", 20.0f, 20000.0f, 0.01f, 15000.0f, 2000.0f, TK::Cutoff, " Hz", 0, 0, true),
        floatRow ("resonance", "RESONANCE", 0.1f, 1.0f, 0.001f, 0.25f, 0.0f, TK::Resonance, "", 2, 0, true),
        floatRow ("drive", "DRIVE", 0.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Drive, " dB", 1, 0, true),
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("bias", "RESONANCE BIAS", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Bias, "", 2, 0, true),
        floatRow ("keyTrack", "KEY TRACK", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::None, "", 2, 0, true),
        floatRow ("envelope", "ENVELOPE", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::None, "", 2, 0, true),
        choiceRow ("slope", "SLOPE", "12 dB|24 dB", 0, TK::None, 0, true),
    };

    // 1 COMB
    tables[1] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("tune", "TUNE", 22.0f, 8000.0f, 0.01f, 440.0f, 440.0f, TK::Tune, " Hz", 1, 0, true),
        floatRow ("feedback", "FEEDBACK", -0.985f, 0.985f, 0.001f, 0.55f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("damping", "DAMPING", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Damping, "", 2, 0, true),
        floatRow ("bias", "BIAS", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Bias, "", 2, 0, true),
        floatRow ("keyTrack", "KEY TRACK", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::None, "", 2, 0, true),
        floatRow ("clickReduction", "CLICK REDUCTION", 0.0f, 100.0f, 0.1f, 50.0f, 0.0f, TK::None, " %", 0, 0, false),
    };

    // 2 VOWEL
    tables[2] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("morph", "MORPH", 0.0f, 1.0f, 0.001f, 0.25f, 0.0f, TK::Morph, "", 2, 0, true),
        floatRow ("spread", "SPREAD", 0.5f, 2.0f, 0.001f, 1.0f, 0.0f, TK::Spread, "", 2, 0, true),
        floatRow ("resonance", "RESONANCE", 0.1f, 1.0f, 0.001f, 0.55f, 0.0f, TK::Resonance, "", 2, 0, true),
        floatRow ("drive", "DRIVE", 0.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Drive, " dB", 1, 0, true),
    };

    // 3 CORRODE
    tables[3] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("amount", "BIT DEPTH", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Amount, "", 2, 0, true),
        floatRow ("downsample", "DOWNSAMPLE", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Downsample, "", 2, 0, true),
        floatRow ("bandLimit", "BAND LIMIT", 400.0f, 20000.0f, 1.0f, 20000.0f, 6000.0f, TK::BandLimit, " Hz", 0, 0, true),
        floatRow ("clipLevel", "CLIP LEVEL", 0.05f, 1.0f, 0.001f, 1.0f, 0.0f, TK::ClipLevel, "", 2, 0, true),
    };

    // 4 RING
    tables[4] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("carrier", "CARRIER", 0.1f, 16000.0f, 0.01f, 180.0f, 180.0f, TK::Carrier, " Hz", 1, 0, true),
        choiceRow ("waveform", "WAVEFORM", "SINE|TRIANGLE|SQUARE|SAW UP|SAW DOWN|PULSE 25|PULSE 75|RECTIFIED SINE|NOISE|SAMPLE & HOLD", 0, TK::Waveform, 0, true),
        floatRow ("noteTrack", "NOTE TRACK", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::None, "", 2, 0, true),
        floatRow ("stereoPhase", "STEREO PHASE", -180.0f, 180.0f, 0.1f, 45.0f, 0.0f, TK::Stereo, " deg", 0, 0, true),
    };

    // 5 RESONATOR
    tables[5] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("tune", "TUNE", 22.0f, 8000.0f, 0.01f, 440.0f, 440.0f, TK::Tune, " Hz", 1, 0, true),
        floatRow ("decay", "DECAY", 0.03f, 4.0f, 0.001f, 0.8f, 0.35f, TK::Decay, " s", 2, 0, true),
        floatRow ("damping", "DAMPING", 0.0f, 1.0f, 0.001f, 0.4f, 0.0f, TK::Damping, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.985f, 0.001f, 0.65f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("clickReduction", "CLICK REDUCTION", 0.0f, 100.0f, 0.1f, 50.0f, 0.0f, TK::None, " %", 0, 0, false),
    };

    // 6 SHIFT
    tables[6] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("shift", "SHIFT AMOUNT", -4000.0f, 4000.0f, 0.01f, 0.0f, 0.0f, TK::ShiftAmount, " Hz", 1, 0, true),
        floatRow ("fine", "FINE", -50.0f, 50.0f, 0.01f, 0.0f, 0.0f, TK::None, " Hz", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.95f, 0.001f, 0.0f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("stereo", "STEREO DIVERGENCE", -1.0f, 1.0f, 0.001f, 0.25f, 0.0f, TK::Stereo, "", 2, 0, true),
    };

    // 7 RATCHET
    tables[7] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        intRow ("count", "COUNT", 1, 16, 4, TK::Count, 0, true),
        choiceRow ("countMultiplier", "COUNT MULT", "1x|2x|4x|8x", 0, TK::None, 0, false),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 1, TK::None, 0, true),
        choiceRow ("division", "DIVISION", "1/64|1/32|1/16T|1/16|1/8T|1/8", 3, TK::Division, 0, true),
        floatRow ("rate", "FREE RATE", 5.0f, 500.0f, 0.01f, 55.0f, 0.35f, TK::Rate, " ms", 1, 0, true),
        floatRow ("probability", "PROBABILITY", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TK::Probability, "", 2, 0, true),
        floatRow ("curve", "ACCEL / DECEL", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Curve, "", 2, 1, true),
        floatRow ("pitch", "PITCH PROGRESSION", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 1, true),
        floatRow ("pan", "PAN PROGRESSION", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Pan, "", 2, 1, true),
        choiceRow ("trigger", "TRIGGER", "AUDIO|MIDI|BOTH", 0, TK::None, 1, false),
        floatRow ("threshold", "AUDIO THRESHOLD", -60.0f, 0.0f, 0.1f, -30.0f, 0.0f, TK::Threshold, " dB", 1, 1, false),
    };

    // 8 AFTERIMAGE DELAY
    tables[8] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 1, TK::None, 0, true),
        choiceRow ("division", "DIVISION", "1/32|1/16T|1/16|1/8T|1/16.|1/8|1/4T|1/8.|1/4|1/2T|1/4.|1/2|1 BarT|1/2.|1 Bar|1 Bar.|2 Bars", 5, TK::Division, 0, true),
        floatRow ("time", "TIME", 1.0f, 2000.0f, 0.01f, 250.0f, 0.35f, TK::Time, " ms", 1, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.97f, 0.001f, 0.42f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("tone", "TONE", 500.0f, 20000.0f, 0.1f, 8500.0f, 6500.0f, TK::Tone, " Hz", 0, 0, true),
        boolRow ("pingPong", "PING PONG", true, TK::None, 0, true),
        boolRow ("freeze", "FREEZE", false, TK::Freeze, 0, false),
        floatRow ("stereoOffset", "STEREO OFFSET", -0.5f, 0.5f, 0.001f, 0.0f, 0.0f, TK::Stereo, "", 2, 1, true),
        floatRow ("diffusion", "DIFFUSION", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Depth, "", 2, 1, true),
        boolRow ("bbd", "BUCKET BRIGADE", false, TK::None, 1, false),
        floatRow ("bbdAge", "BBD AGE", 0.0f, 1.0f, 0.001f, 0.35f, 0.0f, TK::None, "", 2, 1, true),
        floatRow ("bbdClock", "CLOCK INSTABILITY", 0.0f, 1.0f, 0.001f, 0.1f, 0.0f, TK::None, "", 2, 1, true),
        choiceRow ("bbdStages", "BBD STAGES", "128|256|512|1024|2048|4096", 3, TK::None, 1, true),
        floatRow ("pitch", "REPEAT PITCH", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 1, true),
        floatRow ("pitchWindow", "PITCH WINDOW", 5.0f, 180.0f, 0.1f, 45.0f, 45.0f, TK::Window, " ms", 1, 1, true),
        boolRow ("gateEnabled", "GATE ENABLED", false, TK::GateOnOff, 2, true),
        choiceRow ("gateMode", "GATE MODE", "OFF|REPEATS|TIME", 0, TK::None, 2, true),
        intRow ("gateRepeats", "GATE REPEATS", 1, 32, 4, TK::GateRepeats, 2, true),
        floatRow ("gateTime", "GATE TIME", 10.0f, 8000.0f, 0.1f, 750.0f, 0.3f, TK::GateLength, " ms", 1, 2, true),
        floatRow ("gateRelease", "GATE RELEASE", 0.0f, 1000.0f, 0.1f, 30.0f, 0.35f, TK::None, " ms", 1, 2, true),
        choiceRow ("gateCutoff", "GATE CUTOFF", "HARD|FADE", 1, TK::None, 2, true),
    };

    // 9 NULLSPACE REVERB
    tables[9] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("algorithm", "ALGORITHM", "ROOM|CHAMBER|PLATE|HALL|CATHEDRAL|DIFFUSION|RESONANT SPACE|VOID", 3, TK::None, 0, true),
        floatRow ("preDelay", "PRE-DELAY", 0.0f, 250.0f, 0.1f, 18.0f, 0.4f, TK::Delay, " ms", 1, 0, true),
        floatRow ("size", "SIZE", 0.0f, 1.0f, 0.001f, 0.55f, 0.0f, TK::Size, "", 2, 0, true),
        floatRow ("decay", "DECAY", 0.1f, 30.0f, 0.001f, 4.5f, 0.28f, TK::Decay, " s", 2, 0, true),
        floatRow ("damping", "DAMPING", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Damping, "", 2, 0, true),
        floatRow ("width", "WIDTH", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TK::Width, "", 2, 0, true),
        floatRow ("lowCut", "LOW CUT", 20.0f, 3000.0f, 0.1f, 80.0f, 180.0f, TK::None, " Hz", 0, 0, true),
        floatRow ("highCut", "HIGH CUT", 1000.0f, 20000.0f, 0.1f, 16000.0f, 8000.0f, TK::None, " Hz", 0, 0, true),
        floatRow ("motionRate", "MOTION RATE", 0.01f, 10.0f, 0.001f, 0.25f, 0.35f, TK::Rate, " Hz", 2, 1, true),
        floatRow ("motionDepth", "MOTION DEPTH", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Depth, "", 2, 1, true),
        floatRow ("gravity", "GRAVITY", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Gravity, " st", 1, 1, true),
        floatRow ("gravityFeedback", "GRAVITY FEEDBACK", 0.0f, 0.95f, 0.001f, 0.0f, 0.0f, TK::Feedback, "", 2, 1, true),
        boolRow ("freeze", "FREEZE", false, TK::Freeze, 1, false),
        boolRow ("gateEnabled", "GATE ENABLED", false, TK::GateOnOff, 2, true),
        choiceRow ("gateTiming", "GATE TIMING", "FREE|SYNC", 1, TK::None, 2, true),
        floatRow ("gateLength", "GATE LENGTH", 10.0f, 8000.0f, 0.1f, 450.0f, 0.35f, TK::GateLength, " ms", 1, 2, true),
        choiceRow ("gateDivision", "GATE DIVISION", "1/32|1/16|1/8|1/4|1/2|1/1|2 BARS|4 BARS", 3, TK::Division, 2, true),
        floatRow ("gateHold", "GATE HOLD", 0.0f, 2000.0f, 0.1f, 50.0f, 0.35f, TK::Hold, " ms", 1, 2, true),
        floatRow ("gateRelease", "GATE RELEASE", 1.0f, 3000.0f, 0.1f, 180.0f, 0.35f, TK::None, " ms", 1, 2, true),
        floatRow ("gateThreshold", "GATE THRESHOLD", -60.0f, 0.0f, 0.1f, -28.0f, 0.0f, TK::Threshold, " dB", 1, 2, true),
        choiceRow ("gateRetrigger", "RETRIGGER", "EVERY HIT|EXTEND|FIRST HIT", 1, TK::None, 2, true),
        floatRow ("gateCurve", "GATE CURVE", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Curve, "", 2, 2, true),
    };

    // 10 FLANGE
    tables[10] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 0, TK::None, 0, true),
        floatRow ("rate", "RATE", 0.01f, 10.0f, 0.001f, 0.22f, 0.4f, TK::Rate, " Hz", 2, 0, true),
        choiceRow ("division", "DIVISION", "1/32|1/16|1/8|1/4|1/2|1/1|2 BARS|4 BARS", 3, TK::Division, 0, true),
        floatRow ("baseDelay", "BASE DELAY", 0.1f, 12.0f, 0.01f, 1.2f, 0.0f, TK::Delay, " ms", 2, 0, true),
        floatRow ("depth", "DEPTH", 0.0f, 10.0f, 0.01f, 2.8f, 0.0f, TK::Depth, " ms", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", -0.95f, 0.95f, 0.001f, 0.6f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("stereo", "STEREO PHASE", 0.0f, 1.0f, 0.001f, 0.5f, 0.0f, TK::Stereo, "", 2, 0, true),
        floatRow ("tone", "TONE", 600.0f, 20000.0f, 0.1f, 14000.0f, 6000.0f, TK::Tone, " Hz", 0, 0, true),
    };

    // 11 PHASER
    tables[11] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 0, TK::None, 0, true),
        floatRow ("rate", "RATE", 0.01f, 10.0f, 0.001f, 0.18f, 0.4f, TK::Rate, " Hz", 2, 0, true),
        choiceRow ("division", "DIVISION", "1/32|1/16|1/8|1/4|1/2|1/1|2 BARS|4 BARS", 3, TK::Division, 0, true),
        floatRow ("centre", "CENTRE", 80.0f, 8000.0f, 0.1f, 900.0f, 900.0f, TK::Centre, " Hz", 0, 0, true),
        floatRow ("depth", "DEPTH", 0.0f, 1.0f, 0.001f, 0.75f, 0.0f, TK::Depth, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", -0.95f, 0.95f, 0.001f, 0.6f, 0.0f, TK::Feedback, "", 2, 0, true),
        intRow ("stages", "STAGES", 2, 12, 6, TK::Stages, 0, true),
        floatRow ("stereo", "STEREO PHASE", 0.0f, 1.0f, 0.001f, 0.35f, 0.0f, TK::Stereo, "", 2, 0, true),
    };

    // 12 DOUBLER
    tables[12] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("delay", "DELAY", 5.0f, 45.0f, 0.01f, 30.0f, 0.0f, TK::Delay, " ms", 2, 0, true),
        floatRow ("detune", "DETUNE", 0.0f, 30.0f, 0.01f, 8.0f, 0.0f, TK::Detune, " cents", 1, 0, true),
        floatRow ("rate", "DRIFT RATE", 0.03f, 3.0f, 0.001f, 0.35f, 0.4f, TK::Rate, " Hz", 2, 0, true),
        floatRow ("depth", "DRIFT DEPTH", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Depth, "", 2, 0, true),
        floatRow ("width", "WIDTH", 0.0f, 2.0f, 0.001f, 1.0f, 0.0f, TK::Width, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.6f, 0.001f, 0.4f, 0.0f, TK::Feedback, "", 2, 0, true),
    };

    // 13 HYPERPRISM CHORUS
    tables[13] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("rate", "RATE", 0.01f, 6000.0f, 0.001f, 0.28f, 0.35f, TK::Rate, " Hz", 2, 0, true),
        floatRow ("delay", "DELAY", 4.0f, 45.0f, 0.01f, 18.0f, 0.0f, TK::Delay, " ms", 2, 0, true),
        floatRow ("depth", "DEPTH", 0.0f, 36.0f, 0.01f, 2.3f, 0.0f, TK::Depth, " ms", 2, 0, true),
        intRow ("voices", "VOICES", 2, 6, 2, TK::Voices, 0, true),
        floatRow ("spread", "VOICE SPREAD", 0.0f, 1.0f, 0.001f, 0.7f, 0.0f, TK::Spread, "", 2, 0, true),
        floatRow ("prism", "PRISM", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Prism, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", -0.9f, 0.9f, 0.001f, 0.7f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("width", "WIDTH", 0.0f, 2.0f, 0.001f, 1.15f, 0.0f, TK::Width, "", 2, 0, true),
    };

    // 14 PITCH SHIFTER
    tables[14] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("algorithm", "ALGORITHM", "TIME DOMAIN|FFT VOCODER", 0, TK::None, 0, false),
        floatRow ("pitch", "PITCH", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 0, true),
        floatRow ("fine", "FINE", -100.0f, 100.0f, 0.01f, 0.0f, 0.0f, TK::Detune, " cents", 1, 0, true),
        floatRow ("window", "WINDOW", 10.0f, 180.0f, 0.1f, 45.0f, 45.0f, TK::Window, " ms", 1, 0, true),
        floatRow ("stereo", "STEREO OFFSET", -12.0f, 12.0f, 0.01f, 0.0f, 0.0f, TK::Stereo, " cents", 1, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.8f, 0.001f, 0.0f, 0.0f, TK::Feedback, "", 2, 0, true),
    };

    // 15 WAVEFOLDER
    tables[15] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("drive", "DRIVE", 0.25f, 16.0f, 0.001f, 2.0f, 2.0f, TK::Drive, " x", 2, 0, true),
        floatRow ("folds", "FOLDS", 1.0f, 12.0f, 0.01f, 4.0f, 0.0f, TK::Folds, "", 1, 0, true),
        intRow ("stages", "STAGES", 1, 8, 1, TK::Stages, 0, true),
        floatRow ("threshold", "THRESHOLD", 0.1f, 1.0f, 0.001f, 1.0f, 0.0f, TK::Threshold, "", 2, 0, true),
        floatRow ("symmetry", "SYMMETRY", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Symmetry, "", 2, 0, true),
        floatRow ("bias", "BIAS", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Bias, "", 2, 0, true),
        floatRow ("tone", "TONE", 500.0f, 20000.0f, 0.1f, 16000.0f, 7000.0f, TK::Tone, " Hz", 0, 0, true),
        choiceRow ("gainReduction", "GAIN REDUCTION", "-6 dB|-12 dB|-18 dB|-24 dB", 1, TK::None, 0, false),
    };

    // 16 GRANULAR DELAY
    tables[16] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("delay", "DELAY", 10.0f, 2000.0f, 0.1f, 380.0f, 0.35f, TK::Delay, " ms", 1, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 0, TK::None, 0, false),
        choiceRow ("division", "DIVISION", "1/64|1/32|1/16|1/8|1/4|1/2|1/1|2 BARS|1/64T|1/32T|1/16T|1/8T|1/4T|1/2T|1/1T|2 BARS T|1/64D|1/32D|1/16D|1/8D|1/4D|1/2D|1/1D|2 BARS D", 4, TK::Delay, 0, true),
        floatRow ("attack", "ATTACK", 0.1f, 120.0f, 0.1f, 12.0f, 20.0f, TK::Attack, " ms", 1, 0, true),
        floatRow ("grainHold", "GRAIN HOLD", 5.0f, 500.0f, 0.1f, 90.0f, 70.0f, TK::GrainHold, " ms", 1, 0, true),
        floatRow ("grainSpacing", "GRAIN SPACING", 2.0f, 500.0f, 0.1f, 65.0f, 60.0f, TK::GrainSpacing, " ms", 1, 0, true),
        floatRow ("waveSpacing", "WAVE SPACING", 0.0f, 250.0f, 0.1f, 18.0f, 0.0f, TK::WaveSpacing, " ms", 1, 1, true),
        floatRow ("pitch", "PITCH", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 1, true),
        floatRow ("density", "DENSITY", 0.1f, 2.0f, 0.001f, 0.8f, 0.0f, TK::Density, "", 2, 1, true),
        floatRow ("rate", "RATE", 0.25f, 4.0f, 0.001f, 1.0f, 0.0f, TK::Rate, " x", 2, 1, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.9f, 0.001f, 0.25f, 0.0f, TK::Feedback, "", 2, 1, true),
        boolRow ("freeze", "FREEZE", false, TK::Freeze, 1, false),
    };

    // 17 SPECTRAL DOPPLER
    tables[17] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        floatRow ("doppler", "DOPPLER", -1200.0f, 1200.0f, 0.01f, 55.0f, 0.0f, TK::Doppler, " Hz", 1, 0, true),
        floatRow ("rate", "MOTION RATE", 0.01f, 33.0f, 0.001f, 0.35f, 0.5f, TK::Rate, " Hz", 2, 0, true),
        floatRow ("depth", "MOTION DEPTH", 0.0f, 1.0f, 0.001f, 0.55f, 0.0f, TK::Depth, "", 2, 0, true),
        floatRow ("width", "WIDTH", 0.0f, 2.5f, 0.001f, 1.2f, 0.0f, TK::Width, "", 2, 0, true),
        floatRow ("focus", "SPECTRAL FOCUS", 0.0f, 1.0f, 0.001f, 0.8f, 0.0f, TK::SpectralFocus, "", 2, 0, true),
        floatRow ("stereo", "STEREO DIVERGENCE", -1.0f, 1.0f, 0.001f, 0.6f, 0.0f, TK::Stereo, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", 0.0f, 0.75f, 0.001f, 0.6f, 0.0f, TK::Feedback, "", 2, 0, true),
        floatRow ("orbit", "ORBIT", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::None, "", 2, 0, true),
    };

    // 18 TRANCE GATE: seven fixed rows, 16 steps, the binary switch, 16 probabilities, the length mode
    {
        // This table is assembled in stages because 32 of its rows come from loops. It ends with 7
        // + 16 + 1 + 16 + 1 = 41 rows: the steps at positions 7..22, the binary switch at 23, the
        // probabilities at 24..39 and the length mode at 40.
        auto& rows = tables[18];
        // Assigning the list replaces the vector's content, so it must come before the push_back
        // calls. The choice defaults are indices: 2 selects 1/16 for division and 6 selects 16 for
        // patternLength.
        rows = {
            floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
            choiceRow ("division", "DIVISION", "1/64|1/32|1/16|1/8|1/4|1/128|1/64T|1/32T|1/16T|1/8T|1/4T|1/64D|1/32D|1/16D|1/8D|1/4D", 2, TK::Division, 0, true),
            floatRow ("stepLength", "GATE LENGTH", 0.02f, 1.0f, 0.001f, 0.82f, 0.0f, TK::GateLength, "", 2, 1, true),
            choiceRow ("patternLength", "PATTERN LENGTH", "2|3|4|6|8|12|16", 6, TK::None, 0, true),
            floatRow ("smooth", "SMOOTH", 0.0f, 1.0f, 0.001f, 0.05f, 0.0f, TK::Smooth, "", 2, 0, true),
            floatRow ("depth", "DEPTH", 0.0f, 1.0f, 0.001f, 1.0f, 0.0f, TK::Depth, "", 2, 0, true),
            boolRow ("autoRandomise", "AUTO RANDOM", false, TK::AutoRandomise, 0, false),
        };

        // Indices divisible by 4 start at 1 and the others at 0, so steps 1, 5, 9 and 13 are
        // raised by default. At the default division of 1/16 that is one raised step per quarter
        // note.
        for (int n = 0; n < 16; ++n)
            rows.push_back (floatRow (tranceGateStepIds[n], tranceGateStepNames[n], 0.0f, 1.0f, 0.001f,
                                      n % 4 == 0 ? 1.0f : 0.0f, 0.0f, TK::None, "", 2, 1, true));

        // Has no target key, unlike autoRandomise above, so only that one has a matrix
        // destination.
        rows.push_back (boolRow ("autoRandomiseBinary", "AUTO RANDOM BINARY", false, TK::None, 0, false));

        // The probabilities start at 1 and, unlike the step levels, are not randomisable and
        // belong to tab 0. Neither group has target keys, so single steps have no destinations of
        // their own.
        for (int n = 0; n < 16; ++n)
            rows.push_back (floatRow (tranceGateProbIds[n], tranceGateProbNames[n], 0.0f, 1.0f, 0.001f,
                                      1.0f, 0.0f, TK::None, "", 2, 0, false));

        rows.push_back (choiceRow ("gateLengthMode", "GATE LENGTH MODE", "STEP|NEXT GATE", 0, TK::None, 0, false));
    }

    // 19 BARBERPOLE PHASER
    tables[19] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("direction", "DIRECTION", "DOWN|UP", 1, TK::Direction, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 0, TK::None, 0, true),
        floatRow ("rate", "RATE", 0.01f, 6.66f, 0.001f, 0.12f, 0.3f, TK::Rate, " Hz", 2, 0, true),
        choiceRow ("division", "DIVISION", "1/32|1/32T|1/32D|1/16|1/16T|1/16D|1/8|1/8T|1/8D|1/4|1/4T|1/4D|1/2|1/2T|1/2D|1/1|1/1T|1/1D", 9, TK::Division, 0, true),
        floatRow ("depth", "DEPTH", 0.0f, 1.0f, 0.001f, 0.9f, 0.0f, TK::Depth, "", 2, 0, true),
        floatRow ("feedback", "FEEDBACK", -0.9f, 0.9f, 0.001f, 0.22f, 0.0f, TK::Feedback, "", 2, 0, true),
        intRow ("stages", "STAGES", 4, 16, 8, TK::Stages, 0, true),
        floatRow ("spread", "OCTAVE SPREAD", 0.5f, 4.0f, 0.001f, 2.0f, 0.0f, TK::Spread, "", 2, 0, true),
    };

    // 20 BEAT REPEATER
    tables[20] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("timing", "TIMING", "FREE|SYNC", 1, TK::None, 0, true),
        floatRow ("length", "FREE LENGTH", 8.0f, 1000.0f, 0.1f, 125.0f, 0.35f, TK::RepeatLength, " ms", 1, 0, true),
        choiceRow ("division", "DIVISION", "1/64|1/32|1/16|1/8|1/4|1/2", 2, TK::Division, 0, true),
        intRow ("repeats", "CAPTURE BEATS", -3, 16, 1, TK::Repeats, 0, true),
        intRow ("beat", "BEAT", 1, 16, 1, TK::Beat, 0, true),
        floatRow ("probability", "PROBABILITY", 0.0f, 1.0f, 0.001f, 0.5f, 0.0f, TK::Probability, "", 2, 0, true),
        floatRow ("pitch", "PITCH", -12.0f, 12.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 0, true),
        floatRow ("reverse", "REVERSE CHANCE", 0.0f, 1.0f, 0.001f, 0.15f, 0.0f, TK::ReverseChance, "", 2, 0, true),
        floatRow ("gate", "GATE", 0.05f, 1.0f, 0.001f, 0.92f, 0.0f, TK::GateLength, "", 2, 0, true),
    };

    // 21 BUFFER SHUFFLER
    tables[21] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("division", "BUFFER", "1/4|1/2|1 BAR|2 BARS", 2, TK::Division, 0, true),
        intRow ("slices", "SLICES", 2, 32, 8, TK::Slices, 0, true),
        floatRow ("shuffle", "SHUFFLE", 0.0f, 1.0f, 0.001f, 0.55f, 0.0f, TK::Shuffle, "", 2, 0, true),
        floatRow ("probability", "GLITCH CHANCE", 0.0f, 1.0f, 0.001f, 0.45f, 0.0f, TK::Probability, "", 2, 0, true),
        floatRow ("reverse", "REVERSE CHANCE", 0.0f, 1.0f, 0.001f, 0.2f, 0.0f, TK::ReverseChance, "", 2, 0, true),
        floatRow ("jitter", "JITTER", 0.0f, 1.0f, 0.001f, 0.18f, 0.0f, TK::Jitter, "", 2, 0, true),
        floatRow ("pitch", "PITCH RANGE", 0.0f, 12.0f, 0.01f, 2.0f, 0.0f, TK::Pitch, " st", 1, 0, true),
        floatRow ("gate", "SLICE GATE", 0.05f, 1.0f, 0.001f, 0.94f, 0.0f, TK::GateLength, "", 2, 0, true),
    };

    // 22 TIME SLICER
    tables[22] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, true),
        choiceRow ("division", "BUFFER", "1/4|1/2|1 BAR|2 BARS", 2, TK::None, 0, true),
        intRow ("slices", "SLICES", 2, 128, 32, TK::Slices, 0, true),
        floatRow ("decelAccel", "DECEL / ACCEL", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::DecelAccel, "", 2, 0, true),
        floatRow ("pitch", "PITCH PROGRESSION", -24.0f, 24.0f, 0.01f, 0.0f, 0.0f, TK::Pitch, " st", 1, 0, true),
        floatRow ("jitter", "JITTER", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Jitter, "", 2, 0, true),
        floatRow ("probability", "GLITCH CHANCE", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Probability, "", 2, 0, true),
        floatRow ("gate", "SLICE GATE", 0.05f, 1.0f, 0.001f, 0.94f, 0.0f, TK::GateLength, "", 2, 0, true),
        floatRow ("crossfade", "CROSSFADE", 0.0f, 1.0f, 0.001f, 0.08f, 0.0f, TK::Smooth, "", 2, 0, true),
        choiceRow ("engine", "ENGINE", "HARD|GRANULAR", 0, TK::None, 0, false),
        floatRow ("grainSize", "GRAIN SIZE", 5.0f, 120.0f, 0.1f, 35.0f, 0.0f, TK::GrainHold, " ms", 1, 0, false),
        floatRow ("overlap", "OVERLAP", 0.0f, 0.95f, 0.001f, 0.65f, 0.0f, TK::Density, "", 2, 0, false),
        floatRow ("stereoSpread", "STEREO SPREAD", 0.0f, 1.0f, 0.001f, 0.25f, 0.0f, TK::Stereo, "", 2, 0, false),
        choiceRow ("window", "WINDOW", "HANN|TRIANGLE|COSINE", 0, TK::None, 0, false),
    };

    // 23 MULTIBAND PANNER
    tables[23] = {
        floatRow ("mix", "MIX", 0.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Mix, "", 2, 0, false),
        choiceRow ("mode", "MODE", "1 BAND|3 BAND", 0, TK::None, 0, false),
        floatRow ("pan", "PAN", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::Pan, "", 2, 0, false),
        floatRow ("mid", "MID", -60.0f, 6.0f, 0.1f, 0.0f, 0.0f, TK::Mid, " dB", 1, 0, false),
        floatRow ("side", "SIDE", -60.0f, 6.0f, 0.1f, 0.0f, 0.0f, TK::Side, " dB", 1, 0, false),
        floatRow ("smooth", "SMOOTH", 0.0f, 250.0f, 0.1f, 25.0f, 0.0f, TK::None, " ms", 1, 0, false),
        floatRow ("output", "OUTPUT", -12.0f, 6.0f, 0.1f, 0.0f, 0.0f, TK::None, " dB", 1, 0, false),
        choiceRow ("panLaw", "PAN LAW", "CIRCULAR|TRIANGULAR", 0, TK::None, 0, false),
        floatRow ("lowPan", "LOW", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::LowPan, "", 2, 0, false),
        boolRow ("linkLowMid", "LINK", false, TK::None, 0, false),
        floatRow ("midPan", "MID", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::MidPan, "", 2, 0, false),
        boolRow ("linkMidHigh", "LINK", false, TK::None, 0, false),
        floatRow ("highPan", "HIGH", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::HighPan, "", 2, 0, false),
        floatRow ("lowMidX", "LOW-MID X-OVER", 80.0f, 2000.0f, 1.0f, 250.0f, 450.0f, TK::None, " Hz", 0, 0, false),
        floatRow ("midHighX", "MID-HIGH X-OVER", 1000.0f, 12000.0f, 1.0f, 3500.0f, 3500.0f, TK::None, " Hz", 0, 0, false),
        floatRow ("msBalance", "M/S BALANCE", -1.0f, 1.0f, 0.001f, 0.0f, 0.0f, TK::MsBalance, "", 2, 0, false),
    };


    // Indices 0 to 23 have all been assigned by now. A skipped index would not be an error but an
    // empty vector, and specsFor would then report a type without parameters.
    return tables;
}

// A function-local static is initialised once, on the first call, and concurrent first callers
// wait for it. That call allocates the vectors of all types, so it is best made outside the audio
// callback. Later calls return the same const object, so references to its rows stay valid until
// the program ends.
const Tables& allTables()
{
    static const Tables tables = buildTables();
    return tables;
}

} // namespace

const std::vector<ParameterSpec>& specsFor (Type type)
{
    const auto& tables = allTables();
    const auto index = static_cast<int> (type);
    return tables[(index >= 1 && index < numTypes) ? (size_t) index : 0];
}

// clampType comes before the cast because the array has just numTypes entries. The pointer refers
// to a literal, so the caller must not free it.
const char* typeName (Type type) noexcept { return typeNames[static_cast<int> (clampType (type))]; }
const char* prefix (Type type) noexcept { return typePrefixes[static_cast<int> (clampType (type))]; }

// A row's tab number is an index into this list, so a type needs one name more than its highest
// tab: table 8 uses tabs 0..2 and has three names. The case labels are positions in typeNames.
// Types not listed here have their rows on tab 0, so moving one of those rows to another tab needs
// a new case.
juce::StringArray tabNames (Type type)
{
    switch (static_cast<int> (type))
    {
        case 7:  return { "CORE", "PROGRESSION" };
        case 8:  return { "CORE", "CHARACTER", "GATE" };
        case 9:  return { "CORE", "GRAVITY", "GATE" };
        case 16: return { "CORE", "GRAINS" };
        case 18: return { "CORE", "PATTERN" };
        default: return { "CORE" };
    }
}

// Key 0 and numbers outside the table both give Off, so the array is read only within its bounds:
// 52 gives Repeat Length and 74 gives Off.
juce::String targetName (TargetKey key)
{
    const auto k = static_cast<int> (key);
    return (k >= 1 && k < numTargetKeys) ? juce::String (targetNames[k]) : juce::String ("Off");
}

// Splits at the separator that choiceRow counts, so a choice row yields maximum + 1 items, and the
// item at position i is the label of plain value i. Items are not trimmed or split at spaces: 2
// BARS T stays one item.
juce::StringArray choiceItems (const ParameterSpec& spec)
{
    return juce::StringArray::fromTokens (juce::String (spec.choices), "|", {});
}

// Finds the exponent that puts centre at mid-travel. JUCE maps a value to travel as proportion ^
// skew, so skew = ln 0.5 / ln proportion. For cutoff the proportion is (2000 - 20) / (20000 - 20)
// = 0.0991, its logarithm is -2.312, and the skew comes to 0.30.
float skewFactorFor (float minimum, float maximum, float centre) noexcept
{
    // A centre on or outside the ends gives a linear range; that is what a skewCentre of 0 does
    // when the range starts at 0 or above. Inside the range, 0 is a real centre: -1..1 gives a
    // skew of 1, still linear, but mid in table 23, -60..6 dB, gives about 7.27 and has 0 dB at
    // half travel.
    if (! (minimum < centre && centre < maximum))
        return 1.0f;

    const float proportion = (centre - minimum) / (maximum - minimum);
    // -0.6931472 is ln 0.5. The test above keeps the proportion between 0 and 1, so both
    // logarithms are negative and the skew is positive: below 1 for a centre in the lower half of
    // the range, above 1 for one in the upper half.
    return -0.6931472f / std::log (proportion);
}

// The final false turns symmetric skew off, so the curve is measured from the minimum, which is
// also how skewFactorFor computes its proportion. The interval becomes the step that JUCE snaps
// to.
juce::NormalisableRange<float> floatRangeFor (const ParameterSpec& spec)
{
    return { spec.minimum, spec.maximum, spec.interval,
             skewFactorFor (spec.minimum, spec.maximum, spec.skewCentre), false };
}

// Picks out the two 22..8000 Hz tune rows. The same travel means different frequencies in the two
// kinds of range: at 0.5 floatRangeFor gives 440 Hz and extendedTuneRange about 291 Hz, so one
// parameter must use the same range throughout. The id is compared by content because equal
// literals need not share an address.
bool usesExtendedTuneRange (Type type, const ParameterSpec& spec) noexcept
{
    return (type == Type::comb || type == Type::resonator) && std::strcmp (spec.id, "tune") == 0;
}

// One shared object, created on the first call. ExtendedTune repeats its ends and exponent as
// constants, so a change here must be made there as well.
const juce::NormalisableRange<float>& previousTuneRange()
{
    // 0.23268364 = ln 0.5 / ln (405 / 7965) puts 440 Hz at mid-travel of 35..8000 Hz.
    static const juce::NormalisableRange<float> previous (35.0f, 8000.0f, 0.01f, 0.23268364f, false);
    return previous;
}

namespace ExtendedTune
{
    // The two shares divide the travel and must add up to 1, or 8000 Hz would no longer sit at the
    // end of it. They also decide where the previous curve lands: its half travel, 440 Hz, moves
    // to 0.092 + 0.908 * 0.5 = 0.546.
    constexpr float lowerShare = 0.092f;
    constexpr float upperShare = 0.908f;
    // toFrequency uses this ratio and toNormalised uses its logarithm, so the two constants must
    // change together or the directions would disagree below 35 Hz.
    constexpr float lowRatio = 1.5909091f;     // 35 / 22
    constexpr float lnLowRatio = 0.46430564f;  // ln (35 / 22)
    constexpr float previousSkew = 0.23268364f;

    // Below 0.092 the frequency rises exponentially, equal travel giving equal ratios: 0.046 is
    // half of that share, so 22 * 1.5909 ^ 0.5 = 27.75 Hz. Above it, the remaining travel is
    // rescaled to 0..1 and sent through the previous curve. The pieces meet at 35 Hz, so there is
    // no jump.
    float toFrequency (float x) noexcept
    {
        x = juce::jlimit (0.0f, 1.0f, x);
        if (x < lowerShare)
            return 22.0f * std::pow (lowRatio, x / lowerShare);

        auto q = juce::jlimit (0.0f, 1.0f, (x - lowerShare) / upperShare);
        // Raises q to 1 / 0.2327, undoing the power in toNormalised. Zero is left alone because
        // its logarithm is minus infinity. For x = 0.546, q is 0.5 and becomes 0.05085, and 35 +
        // 7965 * 0.05085 = 440 Hz.
        if (q > 0.0f)
            q = std::exp (std::log (q) / previousSkew);
        return 35.0f + (8000.0f - 35.0f) * q;
    }

    // Undoes toFrequency piece by piece, switching at 35 Hz, the frequency at travel 0.092. For
    // 27.75 Hz the lower piece gives ln (27.75 / 22) * 0.092 / 0.4643 = 0.046. The clamp comes
    // first, so input below 22 gives 0 and the logarithm doesn't meet zero or a negative number.
    float toNormalised (float f) noexcept
    {
        f = juce::jlimit (22.0f, 8000.0f, f);
        if (f < 35.0f)
            return std::log (f / 22.0f) * lowerShare / lnLowRatio;

        // At 35 Hz p is 0 and the result is the lower share, which is also the limit of the branch
        // above, so the curve stays continuous.
        auto p = juce::jlimit (0.0f, 1.0f, (f - 35.0f) / (8000.0f - 35.0f));
        p = std::pow (p, previousSkew);
        return lowerShare + upperShare * p;
    }

    // Rounds to 0.01 Hz, the step of the previous range, so 440.126 becomes 440.13. Clamping comes
    // last, so the result stays within 22..8000 whatever the rounding did. The product is formed
    // in double because a float holds only about seven digits, which could disturb the rounding of
    // values in the thousands.
    float snap (float f) noexcept
    {
        const auto rounded = std::round ((double) f * 100.0) / 100.0; // halves away from zero
        return juce::jlimit (22.0f, 8000.0f, (float) rounded);
    }
} // namespace ExtendedTune

juce::NormalisableRange<float> extendedTuneRange()
{
    previousTuneRange(); // created once, on first use

    // JUCE takes the functions in the order travel to value, value to travel, snap; swapping the
    // first two would still compile. It also passes the range's start and end, which the lambdas
    // ignore because ExtendedTune has its limits built in. Editing 22 or 8000 here alone would
    // therefore not change the curve.
    juce::NormalisableRange<float> range (
        22.0f, 8000.0f,
        [] (float, float, float x) { return ExtendedTune::toFrequency (x); },
        [] (float, float, float f) { return ExtendedTune::toNormalised (f); },
        [] (float, float, float f) { return ExtendedTune::snap (f); });
    // With the functions set, JUCE does not use interval or skew to convert or snap, so the 0.01
    // Hz grid comes from snap alone. Code that reads these fields directly sees a continuous,
    // unskewed range.
    range.interval = 0.0f;
    range.skew = 1.0f;
    return range;
}
} // namespace VondEffects
