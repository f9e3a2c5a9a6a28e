#pragma once

// The one static description of the 24 effect types: names, id prefixes, Deep Edit tabs and the
// ordered parameter tables. Everything here is built once, under thread-safe one-time
// initialisation, and never changes afterwards; any thread may read it and keep pointers into it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <vector>

namespace VondEffects
{
enum class Type : std::int32_t
{
    apertureFilter = 0,
    comb,
    vowel,
    corrode,
    ring,
    resonator,
    shift,
    ratchet,
    afterimageDelay,
    nullspaceReverb,
    flange,
    phaser,
    doubler,
    hyperprismChorus,
    pitchShifter,
    wavefolder,
    granularDelay,
    spectralDoppler,
    tranceGate,
    barberpolePhaser,
    beatRepeater,
    bufferShuffler,
    timeSlicer,
    multibandPanner
};

constexpr int numTypes = 24;
constexpr int numSlots = 10;

// Clamps any stored or passed-in type number into 0..23.
constexpr Type clampType (int type) noexcept
{
    return static_cast<Type> (type < 0 ? 0 : (type > numTypes - 1 ? numTypes - 1 : type));
}
constexpr Type clampType (Type type) noexcept { return clampType (static_cast<int> (type)); }

enum class ParameterKind : std::int32_t
{
    Float = 0,
    Int = 1,
    Choice = 2,
    Bool = 3
};

// What a parameter is as a modulation target inside its slot. The numbers are persistent:
// destination indices are computed from them and presets store destination indices.
enum class TargetKey : std::int32_t
{
    None = 0,
    Mix = 1,
    Cutoff,
    Resonance,
    Drive,
    Tune,
    Feedback,
    Damping,
    Morph,
    Spread,
    Amount = 10,
    BandLimit,
    Downsample,
    ClipLevel,
    Carrier,
    Waveform,
    Decay,
    ShiftAmount,
    Count,
    Rate,
    Pitch = 20,
    Curve,
    Pan,
    Time,
    Tone,
    GateLength,
    GateOnOff,
    Division,
    GateRepeats,
    Size,
    Gravity = 30,
    Width,
    Depth,
    Smooth,
    Centre,
    Stages,
    Detune,
    Prism,
    Window,
    Folds,
    Symmetry = 40,
    Bias,
    Attack,
    GrainHold,
    GrainSpacing,
    WaveSpacing,
    Density,
    Freeze,
    Doppler,
    SpectralFocus,
    StepLength = 50,
    AutoRandomise,
    RepeatLength,
    Repeats,
    ReverseChance,
    Probability,
    Slices,
    Shuffle,
    Jitter,
    Hold,
    Delay = 60,
    Threshold,
    Direction,
    Voices,
    Stereo,
    Io = 65,
    Beat,
    DecelAccel,
    Mid,
    Side,
    LowPan = 70,
    MidPan,
    HighPan,
    MsBalance = 73
};

constexpr int numTargetKeys = 74;

struct ParameterSpec
{
    const char* id;            // key within the type, last part of the slot parameter id
    const char* name;          // display name in capitals
    ParameterKind kind;
    float minimum;
    float maximum;             // for a Choice row: item count - 1, computed from choices
    float interval;
    float defaultValue;        // Choice: item index; Bool: on when >= 0.5
    float skewCentre;          // value at mid-travel when strictly inside the range
    const char* choices;       // Choice items separated by '|', empty otherwise
    TargetKey targetKey;
    const char* unit;          // suffix with its leading space, or empty
    std::int32_t decimals;
    std::int32_t tab;          // index into tabNames (type)
    bool randomisable;
};

// The type's rows in table order; 0 and every value outside 1..23 give the APERTURE FILTER rows.
const std::vector<ParameterSpec>& specsFor (Type type);

// Display name and id prefix; the argument is clamped to 0..23.
const char* typeName (Type type) noexcept;
const char* prefix (Type type) noexcept;

juce::StringArray tabNames (Type type);

// "Off" for 0 and for every value outside 1..73.
juce::String targetName (TargetKey key);

// Items of a Choice row, cut at every '|'.
juce::StringArray choiceItems (const ParameterSpec& spec);

// The skew factor that puts the row's centre at mid-travel, or 1 when the centre is not strictly
// inside the range. Single precision throughout, as the stored ranges were made that way.
float skewFactorFor (float minimum, float maximum, float centre) noexcept;

// The parameter range of a Float row (the extended tune range is not applied here).
juce::NormalisableRange<float> floatRangeFor (const ParameterSpec& spec);

// True for the two rows whose parameter uses the extended tune range: "tune" of COMB and RESONATOR.
bool usesExtendedTuneRange (Type type, const ParameterSpec& spec) noexcept;

// 22..8000 Hz: the lower 9.2 % of travel logarithmic from 22 to 35 Hz, the rest the older
// 35..8000 Hz range (440 Hz at its mid-travel) compressed into 0.092..1.
juce::NormalisableRange<float> extendedTuneRange();

// The older 35..8000 Hz tune range, created once.
const juce::NormalisableRange<float>& previousTuneRange();

namespace ExtendedTune
{
    float toFrequency (float normalised) noexcept;
    float toNormalised (float frequency) noexcept;
    float snap (float frequency) noexcept;
} // namespace ExtendedTune
} // namespace VondEffects
