/*
 * Makes a new effect object for an effect type and tells whether a type has an effect of its own.
 * A single switch maps each listed type to its class; a value that matches no case becomes a
 * PassThroughEffect. The query runs the same switch and inspects the resulting object, so there is
 * no second table to keep in step. EffectChain takes create as its default factory.
 */
#include "dsp/Effect.h"
#include "dsp/effects/BarberpoleEffect.h"
#include "dsp/effects/BeatRepeaterEffect.h"
#include "dsp/effects/ChorusEffect.h"
#include "dsp/effects/DopplerEffect.h"
#include "dsp/effects/DoublerEffect.h"
#include "dsp/effects/FlangeEffect.h"
#include "dsp/effects/GranularEffect.h"
#include "dsp/effects/LegacyAperture.h"
#include "dsp/effects/LegacyComb.h"
#include "dsp/effects/LegacyCorrode.h"
#include "dsp/effects/LegacyDelay.h"
#include "dsp/effects/LegacyRatchet.h"
#include "dsp/effects/LegacyResonator.h"
#include "dsp/effects/LegacyReverb.h"
#include "dsp/effects/LegacyRing.h"
#include "dsp/effects/LegacyShift.h"
#include "dsp/effects/LegacyVowel.h"
#include "dsp/effects/MultibandPannerEffect.h"
#include "dsp/effects/PassThroughEffect.h"
#include "dsp/effects/PhaserEffect.h"
#include "dsp/effects/PitchEffect.h"
#include "dsp/effects/ShufflerEffect.h"
#include "dsp/effects/TimeSlicerEffect.h"
#include "dsp/effects/TranceGateEffect.h"
#include "dsp/effects/WavefolderEffect.h"

namespace VondSlotDSP
{
// Every call allocates a separate instance, so two slots of the same type share no delay lines or
// phases. The effect comes back unprepared: the caller still has to bind, prepare and reset it.
std::shared_ptr<Effect> create (VondEffects::Type type)
{
    using T = VondEffects::Type;
    // Leaving out a default label lets a compiler with switch warnings enabled point out an
    // enumerator that has no case.
    switch (type)
    {
        case T::apertureFilter:   return std::make_shared<LegacyAperture>();
        case T::comb:             return std::make_shared<LegacyComb>();
        case T::vowel:            return std::make_shared<LegacyVowel>();
        case T::corrode:          return std::make_shared<LegacyCorrode>();
        case T::ring:             return std::make_shared<LegacyRing>();
        case T::resonator:        return std::make_shared<LegacyResonator>();
        case T::shift:            return std::make_shared<LegacyShift>();
        case T::afterimageDelay:  return std::make_shared<LegacyDelay>();
        case T::nullspaceReverb:  return std::make_shared<LegacyReverb>();
        case T::flange:           return std::make_shared<FlangeEffect>();
        case T::phaser:           return std::make_shared<PhaserEffect>();
        case T::doubler:          return std::make_shared<DoublerEffect>();
        case T::hyperprismChorus: return std::make_shared<ChorusEffect>();
        case T::pitchShifter:     return std::make_shared<PitchEffect>();
        case T::wavefolder:       return std::make_shared<WavefolderEffect>();
        case T::granularDelay:    return std::make_shared<GranularEffect>();
        case T::spectralDoppler:  return std::make_shared<DopplerEffect>();
        case T::barberpolePhaser: return std::make_shared<BarberpoleEffect>();
        case T::ratchet:          return std::make_shared<LegacyRatchet>();
        case T::tranceGate:       return std::make_shared<TranceGateEffect>();
        case T::beatRepeater:     return std::make_shared<BeatRepeaterEffect>();
        case T::bufferShuffler:   return std::make_shared<ShufflerEffect>();
        case T::timeSlicer:       return std::make_shared<TimeSlicerEffect>();
        case T::multibandPanner:  return std::make_shared<MultibandPannerEffect>();
    }
    // Reached when no case returned, so the caller gets a working object instead of null.
    return std::make_shared<PassThroughEffect> (VondEffects::clampType (type));
}

// Builds a complete effect just to test its class, then frees it, so it costs an allocation and
// doesn't belong on the audio thread. The temporary shared_ptr lives until the end of the full
// expression, which keeps the raw pointer valid during the cast.
bool isBuilt (VondEffects::Type type)
{
    return dynamic_cast<PassThroughEffect*> (create (type).get()) == nullptr;
}
} // namespace VondSlotDSP
