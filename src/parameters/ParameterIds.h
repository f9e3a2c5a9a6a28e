#pragma once

// The constant id tables through which the system names the LFO, wander, step-sequencer, matrix
// and lock parameters. The modulation engine keys a value cache by the address of the id text, so
// an id must be one text object for the whole run: StaticId can only be made from a string
// literal at compile time, and every table below is one constant array.

#include <cstddef>

namespace VondParameters
{
class StaticId
{
public:
    template <std::size_t N>
    consteval StaticId (const char (&literal)[N]) noexcept : text (literal) {}

    constexpr const char* get() const noexcept { return text; }
    constexpr operator const char*() const noexcept { return text; }

private:
    const char* text;
};

constexpr int numLfos = 6;
constexpr int numMotionSources = 3;   // Displace, Affect, Alter
constexpr int numSequencerSteps = 16;
constexpr int numMatrixRows = 32;
constexpr int numInternalSources = 9; // LFO 1..6, Displace, Affect, Alter
constexpr int numModulatorLocks = 11; // the nine internal sources and the two step sequencers

extern const StaticId lfoShape[6];
extern const StaticId lfoMode[6];
extern const StaticId lfoRate[6];
extern const StaticId lfoDivision[6];
extern const StaticId lfoModifier[6];
extern const StaticId lfoPhase[6];
extern const StaticId lfoFade[6];
extern const StaticId lfoSmooth[6];
extern const StaticId lfoUnipolar[6];
extern const StaticId lfoRetrigger[6];
extern const StaticId lfoPlaybackSync[6];
extern const StaticId lfoRunStopped[6];
extern const StaticId motionMode[3];
extern const StaticId motionRate[3];
extern const StaticId motionDivision[3];
extern const StaticId motionModifier[3];
extern const StaticId motionSmooth[3];
extern const StaticId motionRange[3];
extern const StaticId motionUnipolar[3];
extern const StaticId stepSeqValues[16];
extern const StaticId stepSeq2Values[16];
extern const StaticId modEnabled[32];
extern const StaticId modSource[32];
extern const StaticId modDestination[32];
extern const StaticId modAmount[32];
extern const StaticId modCurve[32];
extern const StaticId modulatorLocks[11];
extern const StaticId matrixLocks[32];
extern const StaticId matrixPageLocks[2];
extern const StaticId effectLocks[10];
extern const StaticId stepSeqDivision;
extern const StaticId stepSeq2Division;
extern const StaticId stepSeqModifier;
extern const StaticId stepSeq2Modifier;
extern const StaticId stepSeqSmooth;
extern const StaticId stepSeq2Smooth;
extern const StaticId stepSeqBipolar;
extern const StaticId stepSeq2Bipolar;
extern const StaticId stepSeqRetrigger;
extern const StaticId stepSeq2Retrigger;
extern const StaticId stepSeqSync;
extern const StaticId stepSeq2Sync;
extern const StaticId stepSeqPatternLength;
extern const StaticId stepSeq2PatternLength;
} // namespace VondParameters
