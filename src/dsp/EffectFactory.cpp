#include "dsp/Effect.h"
#include "dsp/effects/BeatRepeaterEffect.h"
#include "dsp/effects/LegacyRatchet.h"
#include "dsp/effects/MultibandPannerEffect.h"
#include "dsp/effects/PassThroughEffect.h"
#include "dsp/effects/ShufflerEffect.h"
#include "dsp/effects/TimeSlicerEffect.h"
#include "dsp/effects/TranceGateEffect.h"

namespace VondSlotDSP
{
std::shared_ptr<Effect> create (VondEffects::Type type)
{
    using T = VondEffects::Type;
    switch (type)
    {
        case T::ratchet: return std::make_shared<LegacyRatchet>();
        case T::tranceGate: return std::make_shared<TranceGateEffect>();
        case T::beatRepeater: return std::make_shared<BeatRepeaterEffect>();
        case T::bufferShuffler: return std::make_shared<ShufflerEffect>();
        case T::timeSlicer: return std::make_shared<TimeSlicerEffect>();
        case T::multibandPanner: return std::make_shared<MultibandPannerEffect>();
        case T::apertureFilter:
        case T::comb:
        case T::vowel:
        case T::corrode:
        case T::ring:
        case T::resonator:
        case T::shift:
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
        case T::barberpolePhaser:
            break;
    }
    return std::make_shared<PassThroughEffect> (VondEffects::clampType (type));
}

bool isBuilt (VondEffects::Type type)
{
    return dynamic_cast<PassThroughEffect*> (create (type).get()) == nullptr;
}
} // namespace VondSlotDSP
