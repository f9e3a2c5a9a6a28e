/*
 * Builds the complete, ordered parameter list of the audio processor. Sections are appended one
 * after another into a single LayoutBuilder, which finally hands the whole list over as a
 * ParameterLayout. The order of the calls decides the position of a parameter, so inserting or
 * moving one shifts everything behind it, and the total has to agree with numParameters. Ids come
 * from the constant tables, from the slot id functions or from literals. The functions that return
 * choice lists and names, at the bottom, also define what a stored choice index means.
 */
#include "parameters/ParameterLayout.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"

#include <memory>
#include <vector>

namespace VondParameters
{
namespace
{
using Range = juce::NormalisableRange<float>;

// Collects the parameters in list order; every parameter gets version hint 1 and the
// framework's default attributes.
class LayoutBuilder
{
public:
    // Reserving the full count up front means the vector does not reallocate while the list is
    // being filled.
    LayoutBuilder() { parameters.reserve ((size_t) numParameters); }

    // The id is what saved state is matched by, while the name is only display text. The default
    // must lie inside the range, because nothing here clamps it.
    void addFloat (const juce::String& id, const juce::String& name, Range range, float defaultValue)
    {
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue));
    }

    void addBool (const juce::String& id, const juce::String& name, bool defaultValue)
    {
        parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, defaultValue));
    }

    // The value of a choice is an index into items, so the order of the list matters as much as
    // its content. Hosts see the index scaled to 0..1: index 2 of 4 items is 2/3, but with a fifth
    // item appended the same 2/3 gives 2.67 and rounds to index 3.
    void addChoice (const juce::String& id, const juce::String& name, const juce::StringArray& items, int defaultIndex)
    {
        parameters.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, items, defaultIndex));
    }

    // Both limits are inclusive, so 0 to 7 gives eight values.
    void addInt (const juce::String& id, const juce::String& name, int minimum, int maximum, int defaultValue)
    {
        parameters.push_back (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { id, 1 }, name, minimum, maximum, defaultValue));
    }

    // Must be the last call on a builder, and made once: the layout moves the owned pointers out,
    // leaving null entries behind. The vector keeps its size, so a second call would still pass
    // the count check while handing over nulls.
    juce::AudioProcessorValueTreeState::ParameterLayout take()
    {
        // Checked in debug builds only. It compares just the count, so two swapped parameters or a
        // repeated id pass unnoticed here. Adding a parameter means raising numParameters by the
        // same amount.
        jassert (parameters.size() == (size_t) numParameters);
        return { parameters.begin(), parameters.end() };
    }

private:
    // Held through the common base class so that float, bool, choice and int parameters can share
    // one ordered list. The builder owns them until take().
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
};

void addGlobals (LayoutBuilder& b)
{
    // The four range values are start, end, step and skew. Here that is -24 to 24 in steps of
    // 0.01, and a skew of 1 keeps the control linear. The six globals take positions 0 to 5.
    b.addFloat ("inputDb", "Input", { -24.0f, 24.0f, 0.01f, 1.0f }, 0.0f);
    b.addFloat ("outputDb", "Output", { -24.0f, 12.0f, 0.01f, 1.0f }, 0.0f);
    b.addFloat ("murv", "Murv", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    // The one continuous global that does not start at zero, so a fresh state already has an
    // amount of 0.215 here.
    b.addFloat ("limiterAmount", "Safety Limiter", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.215f);
    b.addBool ("inputBypass", "Input Bypass", false);
    b.addBool ("outputBypass", "Output Bypass", false);
}

// The older fixed rack, positions 6 to 121: kept so that states of version 19 and older load
// without loss. Ranges, skews and defaults are a stored format.
void addOlderRack (LayoutBuilder& b)
{
    // These four wrappers take the id as const char*, which lets an effectLocks entry be passed
    // directly. A StaticId converts to const char* by itself, but going on to juce::String would
    // need a second user-defined conversion, which C++ does not apply implicitly; other sections
    // call get() for that reason.
    auto addFloat = [&b] (const char* id, const char* name, Range r, float d) { b.addFloat (id, name, r, d); };
    auto addBool = [&b] (const char* id, const char* name, bool d) { b.addBool (id, name, d); };
    auto addChoice = [&b] (const char* id, const char* name, const juce::StringArray& items, int d) { b.addChoice (id, name, items, d); };
    auto addInt = [&b] (const char* id, const char* name, int lo, int hi, int d) { b.addInt (id, name, lo, hi, d); };

// The trailing number on each row is its position in the full list. It continues from the six
// globals, so the rows below must stay in this order without gaps.
addBool ("apertureBypass", "Aperture Bypass", false); // 6
    addBool ("combBypass", "Comb Bypass", false); // 7
    addBool ("vowelBypass", "Vowel Bypass", false); // 8
    addBool ("carapaceBypass", "Corrode Bypass", false); // 9
    addBool ("ringBypass", "Ring Bypass", false); // 10
    addBool ("resonatorBypass", "Resonator Bypass", false); // 11
    addBool ("shiftBypass", "Shift Bypass", false); // 12
    addBool ("ratchetBypass", "Ratchet Bypass", false); // 13
    addBool ("delayBypass", "Afterimage Delay Bypass", false); // 14
    addBool ("reverbBypass", "Nullspace Reverb Bypass", false); // 15
    addBool (effectLocks[0], "Aperture Filter Random Lock", false); // 16
    addBool (effectLocks[1], "Comb Random Lock", false); // 17
    addBool (effectLocks[2], "Vowel Random Lock", false); // 18
    addBool (effectLocks[3], "Corrode Random Lock", false); // 19
    addBool (effectLocks[4], "Ring Random Lock", false); // 20
    addBool (effectLocks[5], "Resonator Random Lock", false); // 21
    addBool (effectLocks[6], "Shift Random Lock", false); // 22
    addBool (effectLocks[7], "Ratchet Random Lock", false); // 23
    addBool (effectLocks[8], "Afterimage Delay Random Lock", false); // 24
    addBool (effectLocks[9], "Nullspace Reverb Random Lock", false); // 25
    addChoice ("filterType", "Aperture Filter Type", { "Low Pass", "Band Pass", "High Pass", "Notch" }, 0); // 26
    // A step of 0 leaves the value continuous. The skew puts 2000 at the middle of the control:
    // (2000 - 20) / 19980 is about 0.0991, and 0.0991 raised to 0.29985 is 0.5. Changing either
    // limit moves that midpoint unless the skew is worked out again.
    addFloat ("cutoff", "Aperture Filter Cutoff", { 20.0f, 20000.0f, 0.0f, 0.29985148f }, 15000.0f); // 27
    addFloat ("resonance", "Aperture Filter Resonance", { 0.1f, 1.0f, 0.001f, 1.0f }, 0.25f); // 28
    addFloat ("filterDriveDb", "Aperture Filter Drive", { 0.0f, 24.0f, 0.01f, 1.0f }, 0.0f); // 29
    addFloat ("filterMix", "Aperture Filter Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 30
    addFloat ("filterResoBias", "Aperture Bias", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 31
    addFloat ("filterKeyTrack", "Aperture Key Track", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 32
    addFloat ("filterEnvAmount", "Aperture Envelope", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 33
    addChoice ("filterSlope", "Aperture Slope", { "12 dB", "24 dB" }, 0); // 34
    addFloat ("combMix", "Comb Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 35
    // With this skew the middle of the control is 440, the same as the default: (440 - 35) / 7965
    // is about 0.0508, which raised to 0.23268 gives 0.5. Resonator Tune further down uses the
    // same range and skew.
    addFloat ("combTune", "Comb Tune", { 35.0f, 8000.0f, 0.0f, 0.23268364f }, 440.0f); // 36
    addFloat ("combFeedback", "Comb Feedback", { -0.985f, 0.985f, 0.001f, 1.0f }, 0.55f); // 37
    addFloat ("combDamping", "Comb Damping", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.45f); // 38
    addFloat ("combBias", "Comb Bias", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 39
    addFloat ("combKeyTrack", "Comb Key Track", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 40
    addFloat ("vowelMix", "Vowel Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 41
    addFloat ("vowelMorph", "Vowel Morph", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.25f); // 42
    addFloat ("vowelSpread", "Vowel Spread", { 0.5f, 2.0f, 0.001f, 1.0f }, 1.0f); // 43
    addFloat ("vowelResonance", "Vowel Resonance", { 0.1f, 1.0f, 0.001f, 1.0f }, 0.55f); // 44
    addFloat ("vowelDriveDb", "Vowel Drive", { 0.0f, 24.0f, 0.01f, 1.0f }, 0.0f); // 45
    // The ids in this group begin with carapace while the display names say Corrode. State is
    // matched by id, so the names can change freely but the ids cannot.
    addFloat ("carapaceMix", "Corrode Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 46
    addFloat ("carapaceAmount", "Corrode Bit Depth", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.45f); // 47
    addFloat ("carapaceBandLimit", "Corrode Band Limit", { 400.0f, 20000.0f, 0.0f, 0.593834f }, 20000.0f); // 48
    addFloat ("carapaceDownsample", "Corrode Downsample", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 49
    addFloat ("carapaceClipLevel", "Corrode Clip Level", { 0.08f, 1.0f, 0.001f, 1.0f }, 1.0f); // 50
    addFloat ("ringMix", "Ring Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 51
    // The range spans more than five decades, so the skew is strong: half travel lands on 180,
    // which is also the default.
    addFloat ("ringFrequency", "Ring Carrier", { 0.1f, 16000.0f, 0.0f, 0.15444675f }, 180.0f); // 52
    addChoice ("ringWaveform", "Ring Waveform", { "Sine", "Triangle", "Square", "Saw Up", "Saw Down", "Pulse 25", "Pulse 75", "Rectified Sine", "Noise", "Sample & Hold" }, 0); // 53
    addFloat ("ringNoteTrack", "Ring Note Track", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 54
    addFloat ("ringStereoOffset", "Ring Stereo Phase", { -180.0f, 180.0f, 0.1f, 1.0f }, 45.0f); // 55
    addFloat ("resonatorMix", "Resonator Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 56
    addFloat ("resonatorTune", "Resonator Tune", { 35.0f, 8000.0f, 0.0f, 0.23268364f }, 440.0f); // 57
    addFloat ("resonatorDecay", "Resonator Decay", { 0.03f, 4.0f, 0.001f, 0.35f }, 0.8f); // 58
    addFloat ("resonatorDamping", "Resonator Damping", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.4f); // 59
    addFloat ("resonatorFeedback", "Resonator Feedback", { 0.0f, 0.985f, 0.001f, 1.0f }, 0.65f); // 60
    addFloat ("shiftMix", "Frequency Shifter Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 61
    // A skew of 1 on a range symmetrical about zero puts 0 exactly at half travel. A plain skew
    // other than 1 would move zero away from the centre.
    addFloat ("shiftHz", "Frequency Shifter Shift Amount", { -4000.0f, 4000.0f, 0.01f, 1.0f }, 0.0f); // 62
    addFloat ("shiftFine", "Frequency Shifter Fine", { -50.0f, 50.0f, 0.01f, 1.0f }, 0.0f); // 63
    addFloat ("shiftFeedback", "Frequency Shifter Feedback", { 0.0f, 0.95f, 0.001f, 1.0f }, 0.0f); // 64
    addFloat ("shiftStereo", "Frequency Shifter Stereo", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.25f); // 65
    addFloat ("ratchetMix", "Ratchet Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 66
    addInt ("ratchetCount", "Ratchet Count", 2, 16, 4); // 67
    addChoice ("ratchetMode", "Ratchet Timing", { "Free", "Sync" }, 1); // 68
    addFloat ("ratchetRateMs", "Ratchet Free Rate", { 5.0f, 500.0f, 0.01f, 0.35f }, 55.0f); // 69
    addChoice ("ratchetDivision", "Ratchet Division", { "1/64", "1/32", "1/16T", "1/16", "1/8T", "1/8" }, 3); // 70
    addFloat ("ratchetCurve", "Ratchet Accel / Decel", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 71
    addFloat ("ratchetPitch", "Ratchet Pitch Progression", { -24.0f, 24.0f, 0.01f, 1.0f }, 0.0f); // 72
    addFloat ("ratchetPan", "Ratchet Pan Progression", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 73
    addFloat ("ratchetProbability", "Ratchet Probability", { 0.0f, 1.0f, 0.001f, 1.0f }, 1.0f); // 74
    addChoice ("ratchetTriggerMode", "Ratchet Trigger", { "Audio", "MIDI", "Both" }, 0); // 75
    addFloat ("ratchetThresholdDb", "Ratchet Audio Threshold", { -60.0f, 0.0f, 0.1f, 1.0f }, -18.0f); // 76
    addFloat ("delayMix", "Afterimage Delay Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 77
    addChoice ("delayMode", "Afterimage Delay Timing", { "Free", "Sync" }, 1); // 78
    addFloat ("delayTimeMs", "Afterimage Delay Time", { 1.0f, 2000.0f, 0.01f, 0.35f }, 250.0f); // 79
    // Triplet and dotted values are part of this list, sorted by length: 1/8T is a third of a
    // beat, 1/16D is 0.375 and 1/8 is half. The LFO and sequencer divisions instead keep them in a
    // separate Feel choice. Index 5 is 1/8.
    addChoice ("delayDivision", "Afterimage Delay Division", { "1/32", "1/16T", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2", "1/1" }, 5); // 80
    addFloat ("delayFeedback", "Afterimage Delay Feedback", { 0.0f, 0.97f, 0.001f, 1.0f }, 0.42f); // 81
    addFloat ("delayTone", "Afterimage Delay Tone", { 500.0f, 20000.0f, 0.0f, 0.5880832f }, 8500.0f); // 82
    addBool ("pingPong", "Afterimage Delay Ping Pong", true); // 83
    addBool ("delayFreeze", "Afterimage Delay Freeze", false); // 84
    addFloat ("delayStereoOffset", "Afterimage Delay Stereo Offset", { -0.5f, 0.5f, 0.001f, 1.0f }, 0.0f); // 85
    addFloat ("delayDiffusion", "Afterimage Delay Diffusion", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 86
    addBool ("delayBbdEnabled", "Afterimage Delay Bucket Brigade", false); // 87
    addFloat ("delayBbdAge", "Afterimage Delay BBD Age", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.35f); // 88
    addFloat ("delayBbdClock", "Afterimage Delay Clock Instability", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.1f); // 89
    addChoice ("delayBbdStages", "Afterimage Delay BBD Stages", { "128", "256", "512", "1024", "2048", "4096" }, 3); // 90
    addFloat ("delayPitchSemitones", "Afterimage Delay Repeat Pitch", { -24.0f, 24.0f, 0.01f, 1.0f }, 0.0f); // 91
    addFloat ("delayPitchSmoothing", "Afterimage Delay Pitch Window", { 5.0f, 180.0f, 0.1f, 0.4f }, 45.0f); // 92
    addBool ("delayGateEnabled", "Afterimage Delay Gate Enabled", false); // 93
    addChoice ("delayGateMode", "Afterimage Delay Gate", { "Off", "Repeats", "Time" }, 0); // 94
    addInt ("delayGateRepeats", "Afterimage Delay Gate Repeats", 1, 32, 4); // 95
    addFloat ("delayGateTimeMs", "Afterimage Delay Gate Time", { 10.0f, 8000.0f, 0.1f, 0.3f }, 750.0f); // 96
    addFloat ("delayGateReleaseMs", "Afterimage Delay Gate Release", { 0.0f, 1000.0f, 0.1f, 0.35f }, 30.0f); // 97
    addChoice ("delayGateCutoff", "Afterimage Delay Gate Cutoff", { "Hard", "Fade" }, 1); // 98
    addFloat ("reverbMix", "Nullspace Reverb Mix", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 99
    addChoice ("reverbAlgorithm", "Nullspace Reverb Algorithm", { "Room", "Chamber", "Plate", "Hall", "Cathedral", "Diffusion", "Resonant Space", "Void" }, 3); // 100
    addFloat ("reverbPreDelayMs", "Nullspace Reverb Pre-delay", { 0.0f, 250.0f, 0.1f, 0.4f }, 18.0f); // 101
    addFloat ("reverbSize", "Nullspace Reverb Size", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.55f); // 102
    addFloat ("reverbDecay", "Nullspace Reverb Decay", { 0.1f, 30.0f, 0.001f, 0.28f }, 4.5f); // 103
    addFloat ("reverbDamping", "Nullspace Reverb Damping", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.45f); // 104
    addFloat ("reverbWidth", "Nullspace Reverb Width", { 0.0f, 1.0f, 0.001f, 1.0f }, 1.0f); // 105
    // Half travel is 180 here and 8000 for the high cut in the next row, so the skews have to be
    // recomputed if the limits change.
    addFloat ("reverbLowCut", "Nullspace Reverb Low Cut", { 20.0f, 3000.0f, 0.0f, 0.23701352f }, 80.0f); // 106
    addFloat ("reverbHighCut", "Nullspace Reverb High Cut", { 1000.0f, 20000.0f, 0.0f, 0.6941684f }, 16000.0f); // 107
    addFloat ("reverbModRate", "Nullspace Reverb Motion Rate", { 0.01f, 10.0f, 0.001f, 0.35f }, 0.25f); // 108
    addFloat ("reverbModDepth", "Nullspace Reverb Motion Depth", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 109
    addFloat ("reverbPitchSemitones", "Nullspace Reverb Gravity", { -24.0f, 24.0f, 0.01f, 1.0f }, 0.0f); // 110
    addFloat ("reverbPitchFeedback", "Nullspace Reverb Gravity Feedback", { 0.0f, 0.95f, 0.001f, 1.0f }, 0.0f); // 111
    addBool ("reverbFreeze", "Nullspace Reverb Freeze", false); // 112
    addBool ("reverbGateEnabled", "Nullspace Reverb Gate Enabled", false); // 113
    addChoice ("reverbGateMode", "Nullspace Reverb Gate Timing", { "Free", "Sync" }, 1); // 114
    addFloat ("reverbGateLengthMs", "Nullspace Reverb Gate Length", { 10.0f, 8000.0f, 0.1f, 0.35f }, 450.0f); // 115
    addChoice ("reverbGateDivision", "Nullspace Reverb Gate Division", { "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2 bars", "4 bars" }, 3); // 116
    addFloat ("reverbGateHoldMs", "Nullspace Reverb Gate Hold", { 0.0f, 2000.0f, 0.1f, 0.35f }, 50.0f); // 117
    addFloat ("reverbGateReleaseMs", "Nullspace Reverb Gate Release", { 1.0f, 3000.0f, 0.1f, 0.35f }, 180.0f); // 118
    addFloat ("reverbGateThresholdDb", "Nullspace Reverb Gate Threshold", { -60.0f, 0.0f, 0.1f, 1.0f }, -28.0f); // 119
    addChoice ("reverbGateRetrigger", "Nullspace Reverb Gate Retrigger", { "Every Hit", "Extend", "First Hit" }, 1); // 120
    addFloat ("reverbGateCurve", "Nullspace Reverb Gate Curve", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f); // 121
}

// Positions 458 and 459, after the locks of the modulation section.
void addOlderRackClickReduction (LayoutBuilder& b)
{
    auto addFloat = [&b] (const char* id, const char* name, Range r, float d) { b.addFloat (id, name, r, d); };

    // These two go with combTune at 36 and resonatorTune at 57 but sit here, since placing them
    // beside those would shift every later position.
    addFloat ("combTuneSmoothing", "Comb Tune Click Reduction", { 0.0f, 100.0f, 0.1f, 1.0f }, 50.0f); // 458
    addFloat ("resonatorTuneSmoothing", "Resonator Tune Click Reduction", { 0.0f, 100.0f, 0.1f, 1.0f }, 50.0f); // 459
}

// Each LFO adds eleven parameters in a row, so the section fills positions 122 to 187 and LFO n
// (from zero) starts at 122 + 11n. LFO 3, with n = 2, starts at 144.
void addLfos (LayoutBuilder& b)
{
    // Indices into sourceDivisionChoices(): the first three LFOs start at 1/4, 1/2 and 1/1, the
    // other three at 1/8. Reordering that list would change these defaults without any compile
    // error.
    constexpr int divisionDefaults[numLfos] = { 2, 1, 0, 3, 3, 3 };

    for (int i = 0; i < numLfos; ++i)
    {
        const auto word = "LFO " + juce::String (i + 1) + " ";
        // Splits the defaults into two groups: LFOs 1 to 3 start synced and unipolar, LFOs 4 to 6
        // start free and bipolar.
        const bool firstThree = i < 3;
        b.addChoice (lfoShape[i].get(), word + "Shape", lfoShapeChoices(), 0);
        b.addChoice (lfoMode[i].get(), word + "Timing", timingChoices(), firstThree ? 1 : 0);
        // The skew places 1, the default, at half travel: 0.99 / 39.99 is about 0.0248, which
        // raised to 0.1874 gives 0.5. Half of the control therefore covers the slow rates below 1.
        b.addFloat (lfoRate[i].get(), word + "Rate", { 0.01f, 40.0f, 0.0f, 0.18740393f }, 1.0f);
        b.addChoice (lfoDivision[i].get(), word + "Division", sourceDivisionChoices(), divisionDefaults[i]);
        b.addChoice (lfoModifier[i].get(), word + "Feel", feelChoices(), 0);
        b.addFloat (lfoPhase[i].get(), word + "Phase", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
        b.addFloat (lfoFade[i].get(), word + "Fade", { 0.0f, 10.0f, 0.001f, 0.35f }, 0.0f);
        b.addFloat (lfoSmooth[i].get(), word + "Smooth", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.25f);
        b.addBool (lfoUnipolar[i].get(), word + "Unipolar", firstThree);
        b.addBool (lfoRetrigger[i].get(), word + "Retrigger", false);
        b.addBool (lfoPlaybackSync[i].get(), word + "Playback Sync", true);
    }
}

// Seven parameters for each of the three sources, at positions 188 to 208. The local arrays are
// read by the same index as the id tables, so their order has to stay Displace, Affect, Alter, as
// in internalModSourceName().
void addMotionSources (LayoutBuilder& b)
{
    constexpr const char* words[numMotionSources] = { "Displace", "Affect", "Alter" };
    constexpr float rateDefaults[numMotionSources] = { 0.12f, 0.06f, 0.025f };
    // Indices into sourceDivisionChoices(), where 7, 8 and 9 are 2, 4 and 8 bars. All three
    // sources start synced, so these apply from the outset.
    constexpr int divisionDefaults[numMotionSources] = { 7, 8, 9 };
    constexpr float smoothDefaults[numMotionSources] = { 0.72f, 0.88f, 0.8f };
    constexpr float rangeDefaults[numMotionSources] = { 1.0f, 0.78f, 1.0f };

    for (int k = 0; k < numMotionSources; ++k)
    {
        const auto word = juce::String (words[k]) + " ";
        b.addChoice (motionMode[k].get(), word + "Timing", timingChoices(), 1);
        b.addFloat (motionRate[k].get(), word + "Rate", { 0.005f, 4.0f, 0.0f, 0.18538691f }, rateDefaults[k]);
        b.addChoice (motionDivision[k].get(), word + "Division", sourceDivisionChoices(), divisionDefaults[k]);
        b.addChoice (motionModifier[k].get(), word + "Feel", feelChoices(), 0);
        b.addFloat (motionSmooth[k].get(), word + "Smooth", { 0.0f, 1.0f, 0.001f, 1.0f }, smoothDefaults[k]);
        b.addFloat (motionRange[k].get(), word + "Range", { 0.0f, 1.0f, 0.001f, 1.0f }, rangeDefaults[k]);
        b.addBool (motionUnipolar[k].get(), word + "Unipolar", false);
    }
}

// Bundles the ids of one sequencer so that a single function can register both. It only refers to
// the constant tables and copies nothing. Members are filled by position and six of them share one
// type, so two swapped ids would compile and register under the wrong names.
struct SequencerIds
{
    const StaticId& division;
    const StaticId& modifier;
    const StaticId& smooth;
    const StaticId& bipolar;
    const StaticId& retrigger;
    const StaticId& sync;
    // Points to the first of numSequencerSteps ids. No length travels with it, so a shorter table
    // would be read past its end.
    const StaticId* steps;
};

// Adds six settings and sixteen steps, 22 parameters in all. The pattern is taken as a reference
// to an array of exactly four, so another length fails to compile. Step 6 has n = 5 and takes
// pattern[1], which is 2 for the first sequencer. The word must end in a space, as the step number
// is joined straight onto it.
void addSequencer (LayoutBuilder& b, const SequencerIds& ids, const juce::String& word, const int (&pattern)[4])
{
    // Index 2 of stepDivisionChoices() is 1/16.
    b.addChoice (ids.division.get(), word + "Division", stepDivisionChoices(), 2);
    b.addChoice (ids.modifier.get(), word + "Feel", feelChoices(), 0);
    b.addFloat (ids.smooth.get(), word + "Smooth", { 0.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
    b.addBool (ids.bipolar.get(), word + "Bipolar", true);
    b.addBool (ids.retrigger.get(), word + "Note Retrigger", false);
    b.addBool (ids.sync.get(), word + "Transport Sync", true);

    // Default levels repeat every four steps.
    for (int n = 0; n < numSequencerSteps; ++n)
        b.addInt (ids.steps[n].get(), word + juce::String (n + 1), 0, 7, pattern[n % 4]);
}

void addSequencers (LayoutBuilder& b)
{
    constexpr int pattern1[4] = { 7, 2, 4, 2 };
    constexpr int pattern2[4] = { 1, 7, 1, 4 };

    // The first sequencer fills positions 209 to 230 and the second 231 to 252.
    addSequencer (b, { stepSeqDivision, stepSeqModifier, stepSeqSmooth, stepSeqBipolar, stepSeqRetrigger, stepSeqSync, stepSeqValues },
                  "Step Sequencer ", pattern1);
    addSequencer (b, { stepSeq2Division, stepSeq2Modifier, stepSeq2Smooth, stepSeq2Bipolar, stepSeq2Retrigger, stepSeq2Sync, stepSeq2Values },
                  "Step Sequencer 2 ", pattern2);
}

void addMatrix (LayoutBuilder& b)
{
    // The three lists are fetched once and reused, because all 32 rows offer the same choices.
    const auto destinations = VondEffects::allDestinationChoices();
    const auto sources = matrixSourceChoices();
    const auto curves = matrixCurveChoices();

    // Row r takes five positions from 253 + 5r, so the last row ends at 412. Rows start disabled,
    // with source Off and amount 0.
    for (int r = 0; r < numMatrixRows; ++r)
    {
        const auto word = "Mod " + juce::String (r + 1) + " ";
        b.addBool (modEnabled[r].get(), word + "Enabled", false);
        b.addChoice (modSource[r].get(), word + "Source", sources, 0);
        b.addChoice (modDestination[r].get(), word + "Destination", destinations, 0);
        b.addFloat (modAmount[r].get(), word + "Amount", { -1.0f, 1.0f, 0.001f, 1.0f }, 0.0f);
        b.addChoice (modCurve[r].get(), word + "Curve", curves, 0);
    }
}

void addLocks (LayoutBuilder& b)
{
    for (int i = 0; i < numModulatorLocks; ++i)
    {
        // The first nine locks take the names of the internal sources. The last two, i = 9 and 10,
        // become Step Sequencer 1 and Step Sequencer 2 after subtracting nine and adding one.
        const auto name = i < numInternalSources ? internalModSourceName (i)
                                                 : "Step Sequencer " + juce::String (i - numInternalSources + 1);
        b.addBool (modulatorLocks[i].get(), name + " Random Lock", false);
    }

    for (int r = 0; r < numMatrixRows; ++r)
        b.addBool (matrixLocks[r].get(), "Matrix Slot " + juce::String (r + 1) + " Random Lock", false);

    // The page locks are parameters of their own next to the 32 row locks, and take positions 456
    // and 457. Nothing here ties a page to its rows.
    b.addBool (matrixPageLocks[0].get(), "Matrix Page 1-16 Random Lock", false);
    b.addBool (matrixPageLocks[1].get(), "Matrix Page 17-32 Random Lock", false);
}

// Turns one row of an effect type's specification into a parameter of one slot. The slot is
// counted from zero and shown from one, so slot 0 reads "Slot 1 / type / parameter".
void addSlotRow (LayoutBuilder& b, int slot, VondEffects::Type type, const VondEffects::ParameterSpec& spec)
{
    using Kind = VondEffects::ParameterKind;
    const auto& id = VondEffects::slotParameterIdRef (slot, type, spec.id);
    const auto name = "Slot " + juce::String (slot + 1) + " / " + VondEffects::typeName (type) + " / " + spec.name;

    // The specification holds limits and default as plain numbers, which each kind converts in its
    // own way. A kind without a case would add nothing, and only the count check in take() would
    // notice.
    switch (spec.kind)
    {
        case Kind::Bool:
            // A switch has its default stored as a number, so 0.5 and above counts as on.
            b.addBool (id, name, spec.defaultValue >= 0.5f);
            break;
        case Kind::Choice:
            // The default is an index into the items. Rounding rather than truncating keeps a
            // value such as 2.9999 from becoming index 2.
            b.addChoice (id, name, VondEffects::choiceItems (spec), juce::roundToInt (spec.defaultValue));
            break;
        case Kind::Int:
            b.addInt (id, name, juce::roundToInt (spec.minimum), juce::roundToInt (spec.maximum), juce::roundToInt (spec.defaultValue));
            break;
        case Kind::Float:
            // Certain tune parameters take the extended range in place of the one derived from
            // their specification. The default is passed on unchanged either way, so it has to fit
            // whichever range is chosen.
            b.addFloat (id, name,
                        VondEffects::usesExtendedTuneRange (type, spec) ? VondEffects::extendedTuneRange()
                                                                        : VondEffects::floatRangeFor (spec),
                        spec.defaultValue);
            break;
    }
}

// Every slot carries the parameters of all 24 types at all times.
void addSlots (LayoutBuilder& b)
{
    // Slots start at position 460. Within a slot come the two switches, then the types in numeric
    // order, then the rows of each type. One row added to a type therefore moves everything after
    // it in that slot and in all later slots.
    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        b.addBool (VondEffects::slotBypassIdRef (s), "Slot " + juce::String (s + 1) + " Bypass", false);
        b.addBool (VondEffects::slotLockIdRef (s), "Slot " + juce::String (s + 1) + " Random Lock", false);

        for (int t = 0; t < VondEffects::numTypes; ++t)
        {
            // The cast relies on the types being numbered from 0 to numTypes - 1 without gaps.
            const auto type = static_cast<VondEffects::Type> (t);
            for (const auto& spec : VondEffects::specsFor (type))
                addSlotRow (b, s, type, spec);
        }
    }
}

// Switch (i, j) on: source j takes part in modulating the rate of source i.
void addRateIntermodulation (LayoutBuilder& b)
{
    // Nine sources paired with the eight others give 72 switches; a source is not paired with
    // itself. The id puts the modulated source first and the display name puts it last: i = 0, j =
    // 6 gives rateIntermod_0_6 and "Displace to LFO 1 Rate".
    for (int i = 0; i < numInternalSources; ++i)
        for (int j = 0; j < numInternalSources; ++j)
            if (j != i)
                b.addBool (rateIntermodId (i, j), internalModSourceName (j) + " to " + internalModSourceName (i) + " Rate", false);
}

// Eight more settings for the LFOs and sequencers. They stand at the very end of the list rather
// than in their own sections, where they would push all later positions along.
void addTrailingSwitches (LayoutBuilder& b)
{
    for (int i = 0; i < numLfos; ++i)
        b.addBool (lfoRunStopped[i].get(), "LFO " + juce::String (i + 1) + " Run While Stopped", true);

    // Index 14 is a length of 16, the last entry, so both sequencers start with all their steps in
    // use.
    b.addChoice (stepSeqPatternLength.get(), "Step Sequencer Length", patternLengthChoices(), 14);
    b.addChoice (stepSeq2PatternLength.get(), "Step Sequencer 2 Length", patternLengthChoices(), 14);
}
} // namespace

juce::StringArray lfoShapeChoices() { return { "Sine", "Triangle", "Saw Up", "Saw Down", "Square", "Sample & Hold", "Smooth Random" }; }
juce::StringArray timingChoices() { return { "Free", "Sync" }; }
// The entries are not sorted by length: they shorten from 1/1 to 1/64, then jump to 2 bars and
// grow. Code must not assume that a higher index is faster.
juce::StringArray sourceDivisionChoices() { return { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "2 bars", "4 bars", "8 bars", "16 bars" }; }
juce::StringArray feelChoices() { return { "Straight", "Dotted", "Triplet" }; }
juce::StringArray stepDivisionChoices() { return { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2" }; }

// Lengths start at 2, so the number of steps is the index plus 2, and the list has 15 entries.
juce::StringArray patternLengthChoices()
{
    juce::StringArray items;
    for (int steps = 2; steps <= 16; ++steps)
        items.add (juce::String (steps));
    return items;
}

// Off takes index 0, so internal source i is found at i + 1: Displace is internal source 6 and
// index 7 here. That shift holds for the nine internal sources only. The two sequencers are not
// neighbours, with the first at 10 and the second at 18.
juce::StringArray matrixSourceChoices()
{
    return { "Off", "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6", "Displace", "Affect", "Alter",
             "Step Sequencer", "Velocity", "MIDI Note", "Mod Wheel", "Random Per Hit", "Continuous Random",
             "Murv", "Envelope", "Step Sequencer 2" };
}

juce::StringArray matrixCurveChoices() { return { "Linear", "Soft", "Hard" }; }

// Indices outside 0 to 8 are clamped, so 9 yields the id of source 8 instead of an error. Equal
// indices still give a text, such as rateIntermod_3_3, but no parameter is registered under it.
// The string is built on each call, so unlike a StaticId its address cannot serve as a lasting
// key.
juce::String rateIntermodId (int i, int j)
{
    return "rateIntermod_" + juce::String (juce::jlimit (0, 8, i)) + "_" + juce::String (juce::jlimit (0, 8, j));
}

// Clamps first, so -1 gives "LFO 1" and 20 gives "Alter", and the table below is never read out of
// bounds. Index 7 becomes 7 - 6 = 1, which is "Affect".
juce::String internalModSourceName (int index)
{
    index = juce::jlimit (0, numInternalSources - 1, index);
    if (index < numLfos)
        return "LFO " + juce::String (index + 1);
    constexpr const char* motionNames[numMotionSources] = { "Displace", "Affect", "Alter" };
    return motionNames[index - numLfos];
}

// The sequence of calls is the layout itself. The sections up to the click reduction pair fill
// positions 0 to 459, and the slots, the rate switches and the trailing switches follow. A
// parameter added after the trailing switches leaves the existing positions as they are.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    LayoutBuilder builder;
    addGlobals (builder);
    addOlderRack (builder);
    addLfos (builder);
    addMotionSources (builder);
    addSequencers (builder);
    addMatrix (builder);
    addLocks (builder);
    addOlderRackClickReduction (builder);
    addSlots (builder);
    addRateIntermodulation (builder);
    addTrailingSwitches (builder);
    return builder.take();
}
} // namespace VondParameters
