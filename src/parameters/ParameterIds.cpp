/*
 * Defines the id constants for the LFOs, the displace/affect/alter motion modulators, the two step
 * sequencers, the modulation matrix and the locks, so other code can pick an id by index instead
 * of assembling a string. Tables of one group are parallel: a single index selects the same
 * modulator or matrix row in each of them, so their entries have to stay in the same order.
 * Indices count from 0 while the numbers inside the ids count from 1. The header comes first
 * because a namespace-scope const stays private to its source file unless an extern declaration
 * has already been seen.
 */
#include "parameters/ParameterIds.h"

namespace VondParameters
{
// Index 0 gives "lfo1Shape" and index 5 gives "lfo6Shape"; the same offset of one holds for the
// LFO tables below. Keep the comma between entries: two adjacent literals without one merge into a
// single id and move every later entry down a place.
const StaticId lfoShape[6] = { "lfo1Shape", "lfo2Shape", "lfo3Shape", "lfo4Shape", "lfo5Shape", "lfo6Shape" };
const StaticId lfoMode[6] = { "lfo1Mode", "lfo2Mode", "lfo3Mode", "lfo4Mode", "lfo5Mode", "lfo6Mode" };
const StaticId lfoRate[6] = { "lfo1Rate", "lfo2Rate", "lfo3Rate", "lfo4Rate", "lfo5Rate", "lfo6Rate" };
const StaticId lfoDivision[6] = { "lfo1Division", "lfo2Division", "lfo3Division", "lfo4Division", "lfo5Division", "lfo6Division" };
const StaticId lfoModifier[6] = { "lfo1Modifier", "lfo2Modifier", "lfo3Modifier", "lfo4Modifier", "lfo5Modifier", "lfo6Modifier" };
const StaticId lfoPhase[6] = { "lfo1Phase", "lfo2Phase", "lfo3Phase", "lfo4Phase", "lfo5Phase", "lfo6Phase" };
const StaticId lfoFade[6] = { "lfo1Fade", "lfo2Fade", "lfo3Fade", "lfo4Fade", "lfo5Fade", "lfo6Fade" };
const StaticId lfoSmooth[6] = { "lfo1Smooth", "lfo2Smooth", "lfo3Smooth", "lfo4Smooth", "lfo5Smooth", "lfo6Smooth" };
const StaticId lfoUnipolar[6] = { "lfo1Unipolar", "lfo2Unipolar", "lfo3Unipolar", "lfo4Unipolar", "lfo5Unipolar", "lfo6Unipolar" };
const StaticId lfoRetrigger[6] = { "lfo1Retrigger", "lfo2Retrigger", "lfo3Retrigger", "lfo4Retrigger", "lfo5Retrigger", "lfo6Retrigger" };
const StaticId lfoPlaybackSync[6] = { "lfo1PlaybackSync", "lfo2PlaybackSync", "lfo3PlaybackSync", "lfo4PlaybackSync", "lfo5PlaybackSync", "lfo6PlaybackSync" };
const StaticId lfoRunStopped[6] = { "lfo1RunStopped", "lfo2RunStopped", "lfo3RunStopped", "lfo4RunStopped", "lfo5RunStopped", "lfo6RunStopped" };
// The motion tables use a word where the LFO ids use a number, in the fixed order displace 0,
// affect 1, alter 2. The lock table further down repeats that order.
const StaticId motionMode[3] = { "displaceMode", "affectMode", "alterMode" };
const StaticId motionRate[3] = { "displaceRate", "affectRate", "alterRate" };
const StaticId motionDivision[3] = { "displaceDivision", "affectDivision", "alterDivision" };
const StaticId motionModifier[3] = { "displaceModifier", "affectModifier", "alterModifier" };
const StaticId motionSmooth[3] = { "displaceSmooth", "affectSmooth", "alterSmooth" };
const StaticId motionRange[3] = { "displaceRange", "affectRange", "alterRange" };
const StaticId motionUnipolar[3] = { "displaceUnipolar", "affectUnipolar", "alterUnipolar" };
// Step numbers are padded to two digits, so index 8 is "stepSeq09" and index 9 is "stepSeq10". An
// id built at run time needs the same padding to match.
const StaticId stepSeqValues[16] = { "stepSeq01", "stepSeq02", "stepSeq03", "stepSeq04", "stepSeq05", "stepSeq06", "stepSeq07", "stepSeq08", "stepSeq09", "stepSeq10", "stepSeq11", "stepSeq12", "stepSeq13", "stepSeq14", "stepSeq15", "stepSeq16" };
// The second sequencer puts an underscore between its own number and the step number, so its first
// step is "stepSeq2_01". Swapping the prefix in the first sequencer's ids is therefore not enough
// to get these.
const StaticId stepSeq2Values[16] = { "stepSeq2_01", "stepSeq2_02", "stepSeq2_03", "stepSeq2_04", "stepSeq2_05", "stepSeq2_06", "stepSeq2_07", "stepSeq2_08", "stepSeq2_09", "stepSeq2_10", "stepSeq2_11", "stepSeq2_12", "stepSeq2_13", "stepSeq2_14", "stepSeq2_15", "stepSeq2_16" };
// Matrix row r, from 0 to 31, takes its id from number r + 1 with two digits: row 0 is
// "mod01Enabled" and row 31 is "mod32Enabled".
const StaticId modEnabled[32] = { "mod01Enabled", "mod02Enabled", "mod03Enabled", "mod04Enabled", "mod05Enabled", "mod06Enabled", "mod07Enabled", "mod08Enabled", "mod09Enabled", "mod10Enabled", "mod11Enabled", "mod12Enabled", "mod13Enabled", "mod14Enabled", "mod15Enabled", "mod16Enabled", "mod17Enabled", "mod18Enabled", "mod19Enabled", "mod20Enabled", "mod21Enabled", "mod22Enabled", "mod23Enabled", "mod24Enabled", "mod25Enabled", "mod26Enabled", "mod27Enabled", "mod28Enabled", "mod29Enabled", "mod30Enabled", "mod31Enabled", "mod32Enabled" };
const StaticId modSource[32] = { "mod01Source", "mod02Source", "mod03Source", "mod04Source", "mod05Source", "mod06Source", "mod07Source", "mod08Source", "mod09Source", "mod10Source", "mod11Source", "mod12Source", "mod13Source", "mod14Source", "mod15Source", "mod16Source", "mod17Source", "mod18Source", "mod19Source", "mod20Source", "mod21Source", "mod22Source", "mod23Source", "mod24Source", "mod25Source", "mod26Source", "mod27Source", "mod28Source", "mod29Source", "mod30Source", "mod31Source", "mod32Source" };
const StaticId modDestination[32] = { "mod01Destination", "mod02Destination", "mod03Destination", "mod04Destination", "mod05Destination", "mod06Destination", "mod07Destination", "mod08Destination", "mod09Destination", "mod10Destination", "mod11Destination", "mod12Destination", "mod13Destination", "mod14Destination", "mod15Destination", "mod16Destination", "mod17Destination", "mod18Destination", "mod19Destination", "mod20Destination", "mod21Destination", "mod22Destination", "mod23Destination", "mod24Destination", "mod25Destination", "mod26Destination", "mod27Destination", "mod28Destination", "mod29Destination", "mod30Destination", "mod31Destination", "mod32Destination" };
const StaticId modAmount[32] = { "mod01Amount", "mod02Amount", "mod03Amount", "mod04Amount", "mod05Amount", "mod06Amount", "mod07Amount", "mod08Amount", "mod09Amount", "mod10Amount", "mod11Amount", "mod12Amount", "mod13Amount", "mod14Amount", "mod15Amount", "mod16Amount", "mod17Amount", "mod18Amount", "mod19Amount", "mod20Amount", "mod21Amount", "mod22Amount", "mod23Amount", "mod24Amount", "mod25Amount", "mod26Amount", "mod27Amount", "mod28Amount", "mod29Amount", "mod30Amount", "mod31Amount", "mod32Amount" };
const StaticId modCurve[32] = { "mod01Curve", "mod02Curve", "mod03Curve", "mod04Curve", "mod05Curve", "mod06Curve", "mod07Curve", "mod08Curve", "mod09Curve", "mod10Curve", "mod11Curve", "mod12Curve", "mod13Curve", "mod14Curve", "mod15Curve", "mod16Curve", "mod17Curve", "mod18Curve", "mod19Curve", "mod20Curve", "mod21Curve", "mod22Curve", "mod23Curve", "mod24Curve", "mod25Curve", "mod26Curve", "mod27Curve", "mod28Curve", "mod29Curve", "mod30Curve", "mod31Curve", "mod32Curve" };
// One flat table covers three groups: LFOs at 0 to 5, motion modulators at 6 to 8 and step
// sequencers at 9 and 10. Alter, motion index 2, is found at 6 + 2 = 8. Here the first sequencer
// is spelled "stepSeq1", although its other ids carry no number.
const StaticId modulatorLocks[11] = { "lfo1Lock", "lfo2Lock", "lfo3Lock", "lfo4Lock", "lfo5Lock", "lfo6Lock", "displaceLock", "affectLock", "alterLock", "stepSeq1Lock", "stepSeq2Lock" };
// Indexed by matrix row like the mod tables above, so modSource[4] and matrixLocks[4] both belong
// to "mod05".
const StaticId matrixLocks[32] = { "mod01Lock", "mod02Lock", "mod03Lock", "mod04Lock", "mod05Lock", "mod06Lock", "mod07Lock", "mod08Lock", "mod09Lock", "mod10Lock", "mod11Lock", "mod12Lock", "mod13Lock", "mod14Lock", "mod15Lock", "mod16Lock", "mod17Lock", "mod18Lock", "mod19Lock", "mod20Lock", "mod21Lock", "mod22Lock", "mod23Lock", "mod24Lock", "mod25Lock", "mod26Lock", "mod27Lock", "mod28Lock", "mod29Lock", "mod30Lock", "mod31Lock", "mod32Lock" };
const StaticId matrixPageLocks[2] = { "matrixPage1Lock", "matrixPage2Lock" };
// These words are not the effect type names: index 3 reads "carapaceLock" while type 3 in the
// catalogue is corrode. Take the id from this table rather than deriving it from a type name.
const StaticId effectLocks[10] = { "apertureLock", "combLock", "vowelLock", "carapaceLock", "ringLock", "resonatorLock", "shiftLock", "ratchetLock", "delayLock", "reverbLock" };
// From here the sequencer settings are separate constants in pairs, the plain name for the first
// sequencer and the "2" name for the second, so code handling both has to choose between them
// explicitly.
const StaticId stepSeqDivision { "stepSeqDivision" };
const StaticId stepSeq2Division { "stepSeq2Division" };
const StaticId stepSeqModifier { "stepSeqModifier" };
const StaticId stepSeq2Modifier { "stepSeq2Modifier" };
const StaticId stepSeqSmooth { "stepSeqSmooth" };
const StaticId stepSeq2Smooth { "stepSeq2Smooth" };
// The wording is the reverse of the LFO and motion ids, which say "Unipolar".
const StaticId stepSeqBipolar { "stepSeqBipolar" };
const StaticId stepSeq2Bipolar { "stepSeq2Bipolar" };
const StaticId stepSeqRetrigger { "stepSeqRetrigger" };
const StaticId stepSeq2Retrigger { "stepSeq2Retrigger" };
const StaticId stepSeqSync { "stepSeqSync" };
const StaticId stepSeq2Sync { "stepSeq2Sync" };
const StaticId stepSeqPatternLength { "stepSeqPatternLength" };
const StaticId stepSeq2PatternLength { "stepSeq2PatternLength" };
} // namespace VondParameters
