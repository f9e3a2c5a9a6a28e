#include "dsp/Effect.h"
#include "dsp/effects/LegacyAperture.h"
#include "dsp/effects/LegacyComb.h"
#include "dsp/effects/LegacyVowel.h"
#include "dsp/effects/PassThroughEffect.h"

namespace VondSlotDSP
{
std::shared_ptr<Effect> create (VondEffects::Type type)
{
    using T = VondEffects::Type;
    switch (type)
    {
        case T::apertureFilter: return std::make_shared<LegacyAperture>();
        case T::comb:           return std::make_shared<LegacyComb>();
        case T::vowel:          return std::make_shared<LegacyVowel>();
        case T::corrode:
        case T::ring:
        case T::resonator:
        case T::shift:
        case T::ratchet:
        case T::afterimageDelay:
        case T::nullspaceReverb:
        case T::flange:
        case T::phaser:
        case T::doubler:
        case T::hyperprismChorus:
        case T::pitchShifter:
        case T::wavefolder:
        case T::granularDelay:
        case T::spectralDoppler:
        case T::tranceGate:
        case T::barberpolePhaser:
        case T::beatRepeater:
        case T::bufferShuffler:
        case T::timeSlicer:
        case T::multibandPanner:
            break;
    }
    return std::make_shared<PassThroughEffect> (VondEffects::clampType (type));
}

bool isBuilt (VondEffects::Type type)
{
    return dynamic_cast<PassThroughEffect*> (create (type).get()) == nullptr;
}
} // namespace VondSlotDSP
