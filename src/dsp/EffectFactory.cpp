#include "dsp/Effect.h"
#include "dsp/effects/BarberpoleEffect.h"
#include "dsp/effects/ChorusEffect.h"
#include "dsp/effects/DoublerEffect.h"
#include "dsp/effects/FlangeEffect.h"
#include "dsp/effects/GranularEffect.h"
#include "dsp/effects/PassThroughEffect.h"
#include "dsp/effects/PhaserEffect.h"

namespace VondSlotDSP
{
std::shared_ptr<Effect> create (VondEffects::Type type)
{
    using T = VondEffects::Type;
    switch (type)
    {
        case T::flange: return std::make_shared<FlangeEffect>();
        case T::phaser: return std::make_shared<PhaserEffect>();
        case T::doubler: return std::make_shared<DoublerEffect>();
        case T::hyperprismChorus: return std::make_shared<ChorusEffect>();
        case T::granularDelay: return std::make_shared<GranularEffect>();
        case T::barberpolePhaser: return std::make_shared<BarberpoleEffect>();
        case T::apertureFilter:
        case T::comb:
        case T::vowel:
        case T::corrode:
        case T::ring:
        case T::resonator:
        case T::shift:
        case T::ratchet:
        case T::afterimageDelay:
        case T::nullspaceReverb:
        case T::pitchShifter:
        case T::wavefolder:
        case T::spectralDoppler:
        case T::tranceGate:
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
