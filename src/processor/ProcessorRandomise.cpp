// The randomisers: effect order, effect parameters, presence and slot types, the internal
// modulators and the matrix, and the header commands that run them as one undo step each.
// Message thread only.
//
// Every draw comes from messageRandom, in a fixed order, so a seeded run repeats exactly; a
// locked item draws nothing. Every write is a guarded write (GuardedWrite.h); a value that is
// drawn for a parameter is drawn before the parameter is looked up, so a missing parameter still
// takes its draw.

#include "processor/PluginProcessor.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/GuardedWrite.h"
#include "random/EffectRandomisation.h"
#include "random/MatrixDraws.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace VondParameters;
using VondEffects::Type;
using VondRandom::isFreezeDestination;
using VondRandom::profileValue;
using VondRandom::shuffleInPlace;
using VondRandom::slicesOrPans;
using VondRandom::slotAimedAt;

constexpr float limiterAmountAfterAll = 0.215f;

// The effect chain does not follow the state tree by itself. Placed before and after a change of
// effectOrder or a slot type, this action resynchronises the chain from the tree whichever way
// the step is replayed: undo meets the first one last, redo the second one last. Message thread.
class ChainFollowsState : public juce::UndoableAction
{
public:
    explicit ChainFollowsState (VondMurvAudioProcessor& p) : processor (p) {}

    // Perform also runs when the action is first handed to the undo manager, so the chain is
    // synchronised once right before and once right after the change.
    bool perform() override { return follow(); }
    bool undo() override { return follow(); }
    int getSizeInUnits() override { return 1; }

private:
    bool follow()
    {
        processor.syncOrderFromStateProperty();
        processor.syncSlotsFromState();
        return true;
    }

    // The undo history owns these actions, so it must be emptied or destroyed before the processor
    // goes away.
    VondMurvAudioProcessor& processor;
};

// The three kinds of modulator move. a is the amount, 0..1; a chance passes when a >= c.
struct Mover
{
    juce::AudioProcessorValueTreeState& apvts;
    juce::Random& random;
    float a;

    // Value and chance are both drawn before the test, so the call takes two draws whatever the
    // amount. With a at 0.3 a chance of 0.25 passes and 0.4 does not; with a at 1 it passes for
    // certain, as nextFloat stays below 1.
    void pick (const char* id)
    {
        const float v = random.nextFloat();
        const float c = random.nextFloat();
        if (a >= c)
            VondEdits::writeNormalised (apvts.getParameter (id), v);
    }

    // Draws a new on or off state and does not invert the current one, so a passing chance can
    // write the value already there.
    void flip (const char* id)
    {
        const float b = random.nextBool() ? 1.0f : 0.0f;
        const float c = random.nextFloat();
        if (a >= c)
            VondEdits::writeNormalised (apvts.getParameter (id), b);
    }

    // target is a function of one fresh nextFloat.
    template <typename Target>
    void approach (const char* id, Target target)
    {
        const float t = target (random.nextFloat());
        if (auto* parameter = apvts.getParameter (id))
        {
            const float current = juce::jlimit (0.0f, 1.0f, parameter->getValue());
            // Moves part of the way: from 0.2 towards 0.8 with a at 0.5 lands on 0.5. With a at 0
            // the value stays, at 1 it takes the target.
            VondEdits::writeNormalised (parameter, current + (t - current) * a);
        }
    }

    void steps (const StaticId (&values)[numSequencerSteps])
    {
        for (const auto& id : values)
        {
            // Unlike pick, the value is drawn after the chance passes, so a step takes one draw or
            // two and a change of the amount shifts the draws that follow.
            const float c = random.nextFloat();
            if (a >= c)
            {
                const int step = random.nextInt (8);
                VondEdits::writePlain (apvts.getParameter (id.get()), (float) step);
            }
        }
    }
};

// These shape a uniform draw into a normalised target: for a draw of 0.5 they give 0.5 as it is,
// 0.175 for fade, 0.675 for range and 0.35 for sequencer smoothing.
const auto uniform = [] (float u) { return u; };
const auto fadeTarget = [] (float u) { return 0.35f * u; };
const auto rangeTarget = [] (float u) { return 0.35f + 0.65f * u; };
const auto sequencerSmoothTarget = [] (float u) { return 0.7f * u; };

// Holds pointers and a reference to the id tables, not copies, so both sequencers can share the
// code that moves them.
struct SequencerIds
{
    const char* division;
    const char* modifier;
    const char* smooth;
    const char* bipolar;
    const char* sync;
    const StaticId (&steps)[numSequencerSteps];
    const char* lock;
};

// Zero and below select the first sequencer, anything above the second. Their locks sit at 9 and
// 10, the same positions as their amounts in the profile arrays.
SequencerIds sequencerIds (int sequencer)
{
    if (sequencer <= 0)
        return { stepSeqDivision, stepSeqModifier, stepSeqSmooth, stepSeqBipolar, stepSeqSync, stepSeqValues,
                 modulatorLocks[9] };
    return { stepSeq2Division, stepSeq2Modifier, stepSeq2Smooth, stepSeq2Bipolar, stepSeq2Sync, stepSeq2Values,
             modulatorLocks[10] };
}

// The moves of the unlocked LFOs, then the unlocked wander sources, each with its own amount.
// The LFO Mode moves only with lfoMode; both kinds' Unipolar and the wander Mode only with
// modesAndPolarity.
struct SourceMoves
{
    bool lfoMode;
    bool modesAndPolarity;
};

// The order of the calls fixes which draw goes to which setting, so reordering them changes what a
// seed produces. A locked source is left before its first draw.
void moveInternalSources (juce::AudioProcessorValueTreeState& apvts, juce::Random& random,
                          const std::array<float, VondRandom::Profile::numModulators>& amounts, SourceMoves moves)
{
    for (int i = 0; i < numLfos; ++i)
    {
        if (VondEdits::isOn (apvts.getParameter (modulatorLocks[i].get())))
            continue;
        Mover m { apvts, random, profileValue (amounts[(size_t) i], 0.0f, 1.0f) };
        m.pick (lfoShape[i]);
        // When held back, Mode takes no draw at all, so the two variants diverge for the same seed
        // from here on.
        if (moves.lfoMode)
            m.flip (lfoMode[i]);
        m.approach (lfoRate[i], uniform);
        m.pick (lfoDivision[i]);
        m.pick (lfoModifier[i]);
        m.approach (lfoPhase[i], uniform);
        m.approach (lfoFade[i], fadeTarget);
        m.approach (lfoSmooth[i], uniform);
        if (moves.modesAndPolarity)
            m.flip (lfoUnipolar[i]);
        m.flip (lfoRetrigger[i]);
    }

    for (int j = 0; j < numMotionSources; ++j)
    {
        if (VondEdits::isOn (apvts.getParameter (modulatorLocks[numLfos + j].get())))
            continue;
        Mover m { apvts, random, profileValue (amounts[(size_t) (numLfos + j)], 0.0f, 1.0f) };
        if (moves.modesAndPolarity)
            m.flip (motionMode[j]);
        m.approach (motionRate[j], uniform);
        m.pick (motionDivision[j]);
        m.pick (motionModifier[j]);
        m.approach (motionSmooth[j], uniform);
        m.approach (motionRange[j], rangeTarget);
        if (moves.modesAndPolarity)
            m.flip (motionUnipolar[j]);
    }
}
} // namespace

//==============================================================================
void VondMurvAudioProcessor::beginUndoTransaction (const juce::String& name)
{
    apvts.copyState();   // flushes pending parameter changes into the step they belong to
    undoManager.beginNewTransaction (name);
}

void VondMurvAudioProcessor::endUndoTransaction()
{
    apvts.copyState();   // records this step's parameter changes under its name
    // Starts a fresh transaction at once, so that a later edit does not join this step.
    undoManager.beginNewTransaction();
}

// The undo manager takes ownership of each action, so two objects are needed. The change itself
// must write through the same undo manager, or the pair has nothing to bracket on undo.
void VondMurvAudioProcessor::recordChainChange (const std::function<void()>& change)
{
    undoManager.perform (new ChainFollowsState (*this));
    change();
    undoManager.perform (new ChainFollowsState (*this));
}

//==============================================================================
// Effect order.
void VondMurvAudioProcessor::randomizeEffectOrderInternal()
{
    const auto current = chainOrder();
    auto order = current;

    struct Candidate
    {
        int slot;
        float key;
    };
    // Locked slots keep their positions and the others are dealt into the remaining ones: if the
    // chain starts 4, 2, 7 and slots 4 and 7 alone are unlocked, the outcome starts either 4, 2, 7
    // or 7, 2, 4.
    std::vector<int> freePositions;
    std::vector<Candidate> candidates;

    for (int position = 0; position < VondEffects::numSlots; ++position)
    {
        const int slot = order[(size_t) position];
        if (VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))))
            continue;

        freePositions.push_back (position);
        const auto type = static_cast<size_t> (chainSlotType (slot));
        const float bias = profileValue (randomProfile.orderBias[type], -1.0f, 1.0f);
        const float u = juce::jlimit (1.0e-6f, 0.999999f, messageRandom.nextFloat());

        // A negative bias pulls toward the start, a positive one toward the end; mirror images.
        float key = u;
        // With u at 0.5, a bias of 1 gives 0.5 to the power 0.2, about 0.87, and a bias of -1
        // gives about 0.13. Tiny biases leave the draw as it is.
        if (bias < -1.0e-4f)
            key = 1.0f - std::pow (1.0f - u, 1.0f / (1.0f - 4.0f * bias));
        else if (bias > 1.0e-4f)
            key = std::pow (u, 1.0f / (1.0f + 4.0f * bias));
        candidates.push_back ({ slot, key });
    }

    // The smallest key goes to the frontmost free position; equal keys keep the order they have
    // now.
    std::stable_sort (candidates.begin(), candidates.end(), [] (const Candidate& x, const Candidate& y) { return x.key < y.key; });
    for (size_t i = 0; i < candidates.size(); ++i)
        order[(size_t) freePositions[i]] = candidates[i].slot;

    if (order == current)
        setOrderProperty (order, &undoManager);
    else
        recordChainChange ([&] { setOrderProperty (order, &undoManager); });
}

//==============================================================================
// Effect parameters.
void VondMurvAudioProcessor::randomizeEffectInternal (int slot)
{
    slot = juce::jlimit (0, 9, slot);
    if (VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))))
        return;

    const auto type = chainSlotType (slot);
    for (const auto& id : effectParameterIds (apvts, slot, type, false))
    {
        // The draw is spread over what lies above the minimum: with a minimum of 0.2, a draw of
        // 0.5 lands on 0.6.
        const float minimum = effectRandomMinimumNormalised (apvts, slot, type, id);
        const float u = messageRandom.nextFloat();
        VondEdits::writeNormalised (apvts.getParameter (id), juce::jlimit (0.0f, 1.0f, minimum + u * (1.0f - minimum)));
    }
    finishEffectRandomisation (slot, type);
}

// Runs after the random writes and corrects them: on a trance gate, mix and depth are capped and
// the automatic randomising is decided by a draw of its own.
void VondMurvAudioProcessor::finishEffectRandomisation (int slot, VondEffects::Type type)
{
    if (slot < 0 || slot >= VondEffects::numSlots)
        return;
    type = VondEffects::clampType (type);
    const auto parameter = [&] (const char* id) { return apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, id)); };
    // Lowers a value above the cap and leaves one below it: with a cap of 0.5, 0.7 becomes 0.5 and
    // 0.3 stays.
    const auto limitTo = [] (juce::RangedAudioParameter* p, float highest)
    {
        if (p != nullptr)
            VondEdits::writePlain (p, std::min (VondEdits::plainOf (p), highest));
    };

    if (type == Type::tranceGate)
    {
        limitTo (parameter ("mix"), 0.5f);
        limitTo (parameter ("depth"), 0.8f);
        VondEdits::writePlain (parameter ("autoRandomiseBinary"), 0.0f);
        const float u = messageRandom.nextFloat();
        VondEdits::writePlain (parameter ("autoRandomise"), u < 0.2f ? 1.0f : 0.0f);
    }
    else if (type == Type::afterimageDelay)
    {
        VondEdits::writePlain (parameter ("bbd"), 0.0f);
        effectChain.requestReset (slot);
    }
    else if (type == Type::spectralDoppler)
    {
        effectChain.requestReset (slot);
    }
}

// Must follow randomizeEffectInternal, as it does in the callers here: it draws the
// strength-setting parameters anew below a ceiling taken from the profile, and the full-range pass
// would overwrite that if it came second.
void VondMurvAudioProcessor::applyTopEffectIntensity (int slot)
{
    slot = juce::jlimit (0, 9, slot);
    if (VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))))
        return;
    const auto type = chainSlotType (slot);
    if (type == Type::multibandPanner)
        return;

    const float t = profileValue (randomProfile.allAmount[(size_t) type], 0.0f, 1.0f);
    const auto parameter = [&] (const char* id) { return apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, id)); };

    // The parameter lands uniformly between 0 and x in normalised space.
    const auto scaled = [&] (const char* id, float x)
    {
        const float u = messageRandom.nextFloat();
        VondEdits::writeNormalised (parameter (id), juce::jlimit (0.0f, 1.0f, juce::jlimit (0.0f, 1.0f, x) * u));
    };
    const auto units = [&] (const char* id, float value) { VondEdits::writePlain (parameter (id), value); };

    if (type == Type::apertureFilter)
    {
        scaled ("drive", t);
    }
    else if (type == Type::vowel)
    {
        scaled ("mix", t);
        // The exponents bend the ceiling: at t = 0.5 resonance stays below about 0.42 and drive
        // below about 5.1 of its 24 units.
        scaled ("resonance", std::pow (t, 1.2504205f));
        const float u = messageRandom.nextFloat();
        units ("drive", 24.0f * std::pow (t, 2.2413552f) * u);
    }
    else if (type == Type::corrode)
    {
        scaled ("mix", t);
        // The square root raises the ceiling for amount and the power lowers it for downsample: t
        // = 0.5 gives about 0.71 and 0.32.
        scaled ("amount", std::sqrt (t));
        scaled ("downsample", std::pow (t, 1.660964f));
    }
    else if (type == Type::shift)
    {
        scaled ("mix", t);
        const float u = messageRandom.nextFloat();
        // The draw is mapped to -1..1, so the shift goes either way; at t = 0.5 it reaches about
        // 1460 units up or down, at t = 1 the full 4000.
        units ("shift", (2.0f * u - 1.0f) * 4000.0f * std::pow (t, 1.451693f));
    }
    else if (type == Type::afterimageDelay)
    {
        scaled ("feedback", t);
    }
    else if (type == Type::nullspaceReverb)
    {
        scaled ("gravityFeedback", t);
    }
    else if (type == Type::tranceGate)
    {
        // Repeats the caps of finishEffectRandomisation, since mix is drawn again here; depth is
        // limited without a draw.
        scaled ("mix", std::min (t, 0.5f));
        if (auto* depth = parameter ("depth"))
            units ("depth", std::min (VondEdits::plainOf (depth), 0.8f));
    }
    else if (type == Type::timeSlicer)
    {
        // In granular use the mix is left alone and no draw is taken.
        if (! isTimeSlicerGranular (apvts, slot, type))
            scaled ("mix", t);
    }
    else
    {
        scaled ("mix", t);
    }
}

void VondMurvAudioProcessor::randomizeTranceGateDeep (int slot, bool alsoDepthAndStepLength, bool towardTarget, float amount)
{
    slot = juce::jlimit (0, 9, slot);
    if (VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))))
        return;
    if (chainSlotType (slot) != Type::tranceGate)
        return;

    const float a = profileValue (amount, 0.0f, 1.0f);
    const auto move = [&] (const juce::String& id)
    {
        auto* parameter = apvts.getParameter (VondEffects::slotParameterIdRef (slot, Type::tranceGate, id));
        const float current = parameter != nullptr ? parameter->getValue() : 0.0f;
        const float u = messageRandom.nextFloat();
        const float from = std::max (current, 0.0f);
        // Two ways to move: from 0.6 with a draw of 0.7 and a at 0.5, the first blends towards the
        // draw and gives 0.65, the second adds an offset of up to a in either direction and gives
        // 0.8.
        const float v = towardTarget ? from + (u - from) * a : from + (2.0f * u - 1.0f) * a;
        VondEdits::writeNormalised (parameter, juce::jlimit (0.0f, 1.0f, v));
    };

    for (int step = 1; step <= 16; ++step)
        move ("step" + juce::String (step).paddedLeft ('0', 2));
    if (alsoDepthAndStepLength)
    {
        move ("depth");
        move ("stepLength");
    }
}

//==============================================================================
// Presence and slot types.
void VondMurvAudioProcessor::applyRandomiseAllPresenceAndMatrixDepth()
{
    std::array<bool, VondEffects::numSlots> present {};
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        // Locked slots, panners and granular slicers count as present without a draw, so neither
        // their mix nor the rows aimed at them are silenced.
        const auto type = chainSlotType (slot);
        if (VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))) || type == Type::multibandPanner
            || isTimeSlicerGranular (apvts, slot, type))
        {
            present[(size_t) slot] = true;
            continue;
        }

        const float u = messageRandom.nextFloat();
        const float p = profileValue (randomProfile.allPresence[(size_t) type], 0.0f, 1.0f);
        // A presence of 1 passes for certain, as the draw stays below 1, and 0 fails for certain.
        // An absent effect keeps its slot and type with mix at 0.
        present[(size_t) slot] = p > u;
        if (! present[(size_t) slot])
            VondEdits::writePlain (apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, "mix")), 0.0f);
    }

    // The modulation of a silenced effect does not linger.
    for (int row = 0; row < numMatrixRows; ++row)
    {
        if (VondEdits::isOn (apvts.getParameter (matrixPageLocks[row / 16].get()))
            || VondEdits::isOn (apvts.getParameter (matrixLocks[row].get())))
            continue;
        const auto* enabled = apvts.getParameter (modEnabled[row].get());
        const auto* destination = apvts.getParameter (modDestination[row].get());
        if (enabled == nullptr || destination == nullptr || VondEdits::plainOf (enabled) < 0.5f)
            continue;

        const int slot = slotAimedAt (VondEdits::roundedOf (destination));
        if (slot < 0 || slicesOrPans (chainSlotType (slot)) || present[(size_t) slot])
            continue;
        // The route stays in place and switched on; its amount alone goes to 0.
        VondEdits::writePlain (apvts.getParameter (modAmount[row].get()), 0.0f);
    }
}

void VondMurvAudioProcessor::randomizeSlotTypes()
{
    // Relies on the order of the enum: types from 0 up to this one can be drawn, and a slot
    // holding a later type is left as it is.
    constexpr int lastChoosable = static_cast<int> (Type::timeSlicer);   // never MULTIBAND PANNER
    const auto locked = [&] (int slot) { return VondEdits::isOn (apvts.getParameter (VondEffects::slotLockIdRef (slot))); };

    // Types of locked slots are reserved in a pass of their own, since an earlier unlocked slot
    // could otherwise draw the type of a later locked one.
    std::array<bool, VondEffects::numTypes> used {};
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (locked (slot))
            used[(size_t) chainSlotType (slot)] = true;

    struct Candidate
    {
        int type;
        float weight;
    };
    std::vector<Candidate> candidates;

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        const auto current = chainSlotType (slot);
        if (locked (slot) || static_cast<int> (current) > lastChoosable)
            continue;

        candidates.clear();
        float total = 0.0f;
        for (int type = 0; type <= lastChoosable; ++type)
        {
            const float weight = profileValue (randomProfile.allPresence[(size_t) type], 0.0f, 1.0f);
            if (! used[(size_t) type] && weight > 0.0f)
            {
                candidates.push_back ({ type, weight });
                total += weight;
            }
        }
        // When the unused types all have weight 0, they become equally likely, so the slot still
        // gets a type.
        if (candidates.empty())
        {
            for (int type = 0; type <= lastChoosable; ++type)
                if (! used[(size_t) type])
                {
                    candidates.push_back ({ type, 1.0f });
                    total += 1.0f;
                }
        }

        // Take weights 0.5, 0.3 and 0.2 with a draw of 0.6: the walk goes to 0.1, then to -0.2,
        // and picks the second.
        float r = messageRandom.nextFloat() * total;
        // Calling back() needs a candidate, so the choosable types must not run out before the
        // last unlocked slot.
        int chosen = candidates.back().type;   // when rounding leaves the walk without a choice
        for (const auto& candidate : candidates)
        {
            r -= candidate.weight;
            if (r <= 0.0f)
            {
                chosen = candidate.type;
                break;
            }
        }

        const auto chosenType = static_cast<Type> (chosen);
        // No chain actions are recorded when the slot draws the type it has; the engine below is
        // set in that case too.
        if (chosenType != current)
            recordChainChange ([&] { setSlotType (slot, chosenType, false); });
        if (chosenType == Type::timeSlicer)
            VondEdits::writePlain (apvts.getParameter (VondEffects::slotParameterIdRef (slot, chosenType, "engine")), 0.0f);
        used[(size_t) chosen] = true;
    }
}

//==============================================================================
// Modulators.
void VondMurvAudioProcessor::randomizeModulators (bool keepTiming)
{
    beginUndoTransaction (keepTiming ? "Randomise modulators - keep timing" : "Randomise modulators");
    randomizeModulatorsInternal (keepTiming, keepTiming);
    endUndoTransaction();
}

// keepTiming holds back the LFO Mode and the sequencer sync; rates, divisions and modifiers still
// move. useLeft picks the profile amounts and is a separate choice, though the callers here pass
// equal values.
void VondMurvAudioProcessor::randomizeModulatorsInternal (bool keepTiming, bool useLeft)
{
    const auto& amounts = useLeft ? randomProfile.modsLeft : randomProfile.modsRight;
    moveInternalSources (apvts, messageRandom, amounts, { ! keepTiming, true });

    randomizeSequencerInternal (0, keepTiming, amounts[9]);
    randomizeSequencerInternal (1, keepTiming, amounts[10]);
}

void VondMurvAudioProcessor::randomizeSequencerInternal (int sequencer, bool keepTiming, float amount)
{
    const auto ids = sequencerIds (sequencer);
    if (VondEdits::isOn (apvts.getParameter (ids.lock)))
        return;

    Mover m { apvts, messageRandom, profileValue (amount, 0.0f, 1.0f) };
    m.pick (ids.division);
    m.pick (ids.modifier);
    m.approach (ids.smooth, sequencerSmoothTarget);
    m.flip (ids.bipolar);
    if (! keepTiming)
    {
        // Sync leans towards on: with an amount of 0.4 it is set in about 34 percent of runs,
        // cleared in 6 and untouched in 60.
        const float v = messageRandom.nextFloat() < 0.85f ? 1.0f : 0.0f;
        const float c = messageRandom.nextFloat();
        if (m.a >= c)
            VondEdits::writeNormalised (apvts.getParameter (ids.sync), v);
    }
    m.steps (ids.steps);
}

void VondMurvAudioProcessor::shuffleLfos (bool keepTiming)
{
    beginUndoTransaction (keepTiming ? "Shuffle LFOs - keep timing" : "Shuffle LFOs");
    const auto& chance = keepTiming ? randomProfile.shuffleLeft : randomProfile.shuffleRight;

    std::vector<int> targets;
    for (int i = 0; i < numLfos; ++i)
        if (! VondEdits::isOn (apvts.getParameter (modulatorLocks[i].get())))
            targets.push_back (i);

    // A single unlocked LFO has no partner to trade with, so no draws are taken.
    if (targets.size() >= 2)
    {
        auto donors = targets;
        // One permutation serves the whole set of groups below, so LFO targets[k] takes from LFO
        // donors[k] throughout; a donor may be the target itself.
        shuffleInPlace (donors, messageRandom);

        const StaticId* groups[] = { lfoShape, lfoMode, lfoRate, lfoDivision, lfoModifier,
                                     lfoPhase, lfoFade, lfoSmooth, lfoUnipolar, lfoRetrigger };
        for (const auto* group : groups)
        {
            if (keepTiming && group == lfoMode)
                continue;

            // Copied before the first write, as a target that has already been written may be the
            // donor of a later one.
            std::array<float, numLfos> before {};
            for (int i = 0; i < numLfos; ++i)
                if (const auto* parameter = apvts.getParameter (group[i].get()))
                    before[(size_t) i] = parameter->getValue();

            for (size_t k = 0; k < targets.size(); ++k)
            {
                const float c = messageRandom.nextFloat();
                // Each target passes or fails by itself, so a value can end up in two LFOs: if LFO
                // 0 takes from 1 but 1 fails its chance, both hold the old value of 1.
                if (profileValue (chance[(size_t) targets[k]], 0.0f, 1.0f) >= c)
                    VondEdits::writeNormalised (apvts.getParameter (group[targets[k]].get()),
                                                juce::jlimit (0.0f, 1.0f, before[(size_t) donors[k]]));
            }
        }
    }
    endUndoTransaction();
}

// Checks no lock and opens no undo step, and neither do the two header functions below; both are
// left to the caller.
void VondMurvAudioProcessor::randomizeLfoHeader (int lfo)
{
    lfo = juce::jlimit (0, numLfos - 1, lfo);
    Mover m { apvts, messageRandom, profileValue (randomProfile.headerRandom[(size_t) lfo], 0.0f, 1.0f) };
    m.pick (lfoShape[lfo]);
    m.approach (lfoRate[lfo], uniform);
    m.pick (lfoDivision[lfo]);
    m.pick (lfoModifier[lfo]);
    m.approach (lfoSmooth[lfo], uniform);
}

void VondMurvAudioProcessor::randomizeMotionHeader (int source)
{
    source = juce::jlimit (0, numMotionSources - 1, source);
    Mover m { apvts, messageRandom, profileValue (randomProfile.headerRandom[(size_t) (numLfos + source)], 0.0f, 1.0f) };
    m.approach (motionRate[source], uniform);
    m.pick (motionDivision[source]);
    m.pick (motionModifier[source]);
    m.approach (motionSmooth[source], uniform);
}

void VondMurvAudioProcessor::randomizeSequencerHeader (int sequencer)
{
    sequencer = sequencer <= 0 ? 0 : 1;
    Mover m { apvts, messageRandom, profileValue (randomProfile.headerRandom[(size_t) (9 + sequencer)], 0.0f, 1.0f) };
    m.steps (sequencerIds (sequencer).steps);
}

void VondMurvAudioProcessor::randomizeInternalModulatorsFromMainGesture()
{
    beginUndoTransaction ("Randomise internal modulation sources");
    // Mode, Unipolar and the step sequencers stay as they are.
    moveInternalSources (apvts, messageRandom, randomProfile.modsLeft, { false, false });
    endUndoTransaction();
}

//==============================================================================
// The matrix.
namespace
{
// The per-slot destinations of the current effects (no globals, no legacy targets).
std::vector<int> routeDestinations (const VondMurvAudioProcessor& processor)
{
    std::vector<int> destinations;
    processor.activeDestinationIds (destinations);
    destinations.erase (std::remove_if (destinations.begin(), destinations.end(), [] (int d) { return d <= 53; }),
                        destinations.end());
    return destinations;
}

constexpr int stepSequencerSource = 10, murvSource = 16, stepSequencer2Source = 18;

// LFO 1..6 and the wander sources, then the step sequencers and MURV: for a bank only those
// some row already uses, for the complete matrix always.
std::vector<int> routeSources (juce::AudioProcessorValueTreeState& apvts, bool onlyUsedExtras)
{
    std::vector<int> sources { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    for (const int extra : { stepSequencerSource, murvSource, stepSequencer2Source })
    {
        // For a bank, a row that is switched off also counts as using its source, since the
        // enabled state is not looked at.
        bool inUse = ! onlyUsedExtras;
        for (int row = 0; row < numMatrixRows && ! inUse; ++row)
            if (const auto* source = apvts.getParameter (modSource[row].get()))
                inUse = VondEdits::roundedOf (source) == extra;
        if (inUse)
            sources.push_back (extra);
    }
    return sources;
}

bool isRowEligible (VondMurvAudioProcessor& processor, int row)
{
    auto& apvts = processor.apvts;
    if (VondEdits::isOn (apvts.getParameter (matrixPageLocks[row / 16].get()))
        || VondEdits::isOn (apvts.getParameter (matrixLocks[row].get())))
        return false;

    const auto* destinationParameter = apvts.getParameter (modDestination[row].get());
    const int destination = destinationParameter != nullptr ? VondEdits::roundedOf (destinationParameter) : 0;
    // Rows aimed at a freeze destination, or at a slot that slices or pans, keep their route
    // although they are not locked.
    if (isFreezeDestination (destination))
        return false;
    const int slot = slotAimedAt (destination);
    return slot < 0 || ! slicesOrPans (processor.chainSlotType (slot));
}

// Both lists must hold at least one entry: the sources start with nine, and the callers give no
// routes when there is no destination. A call takes four draws: source, destination, amount and
// curve.
void giveNewRoute (VondMurvAudioProcessor& processor, int row, const std::vector<int>& sources, const std::vector<int>& destinations)
{
    auto& apvts = processor.apvts;
    auto& random = processor.messageRandom;

    const int source = sources[(size_t) random.nextInt ((int) sources.size())];
    const int destination = destinations[(size_t) random.nextInt ((int) destinations.size())];
    // Spans -0.9 to 0.9: a draw of 0.45 gives -0.09, which the next step pushes out to -0.12.
    float amount = 1.8f * random.nextFloat() - 0.9f;
    if (std::abs (amount) < 0.12f)
        amount = amount < 0.0f ? -0.12f : 0.12f;   // no route too faint to hear

    VondEdits::writePlain (apvts.getParameter (modSource[row].get()), (float) source);
    VondEdits::writePlain (apvts.getParameter (modDestination[row].get()), (float) destination);
    VondEdits::writePlain (apvts.getParameter (modAmount[row].get()), amount);
    const int curve = random.nextInt (3);
    VondEdits::writePlain (apvts.getParameter (modCurve[row].get()), (float) curve);
    VondEdits::writePlain (apvts.getParameter (modEnabled[row].get()), 1.0f);
}
} // namespace

void VondMurvAudioProcessor::randomizeMatrixBankInternal (int firstRow, float density)
{
    firstRow = firstRow >= 16 ? 16 : 0;
    const float d = profileValue (density, 0.0f, 1.0f);
    if (d <= 0.0f)
        return;
    const auto destinations = routeDestinations (*this);
    if (destinations.empty())
        return;
    // Read before the first row is rewritten, so the extra sources offered are those in use
    // beforehand, on either page.
    const auto sources = routeSources (apvts, true);

    std::vector<int> rows;
    for (int row = firstRow; row < firstRow + 16; ++row)
        if (isRowEligible (*this, row))
            rows.push_back (row);
    if (rows.empty())
        return;
    // Taking the first k of a shuffled list gives k different rows, so none is rerouted twice.
    shuffleInPlace (rows, messageRandom);

    const int k = VondRandom::participatingCount (d, (int) rows.size(), 1);
    for (int i = 0; i < k; ++i)
        giveNewRoute (*this, rows[(size_t) i], sources, destinations);
}

void VondMurvAudioProcessor::randomizeMatrixBank (int firstRow)
{
    beginUndoTransaction ("Randomise matrix page");
    randomizeMatrixBankInternal (firstRow, randomProfile.matrixRandomLeft);
    endUndoTransaction();
}

void VondMurvAudioProcessor::randomizeCompleteMatrix()
{
    beginUndoTransaction ("Randomise complete matrix");
    const auto destinations = routeDestinations (*this);
    if (! destinations.empty())
    {
        const auto sources = routeSources (apvts, false);
        // No density applies here: unlike a bank, the complete matrix reroutes each eligible row.
        for (int row = 0; row < numMatrixRows; ++row)
            if (isRowEligible (*this, row))
                giveNewRoute (*this, row, sources, destinations);
    }
    endUndoTransaction();
}

//==============================================================================
// The header commands.
void VondMurvAudioProcessor::randomizeAllSteps()
{
    randomizeEffectOrderInternal();
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        randomizeEffectInternal (slot);
        applyTopEffectIntensity (slot);
    }
    // The internal variants are used because randomizeModulators and randomizeMatrixBank open undo
    // steps of their own, which would split this command into several.
    randomizeModulatorsInternal (false, false);
    randomizeMatrixBankInternal (0, randomProfile.matrixRandomLeft);
    randomizeMatrixBankInternal (16, randomProfile.matrixRandomLeft);
    // Comes after the matrix: in the reverse order, new routes could bring modulation back to an
    // effect whose mix was just set to 0.
    applyRandomiseAllPresenceAndMatrixDepth();

    const float u = messageRandom.nextFloat();   // always drawn
    VondEdits::writeNormalised (apvts.getParameter ("murv"), u);
    // The lock stops the write alone and changes no draw, as the amount is fixed.
    if (! limiterLocked.load())
        VondEdits::writePlain (apvts.getParameter ("limiterAmount"), limiterAmountAfterAll);
}

// Every case opens its named step itself and the shared call at the end closes it, so a new case
// must begin a transaction too.
void VondMurvAudioProcessor::runRandomiseCommand (RandomiseCommand command)
{
    switch (command)
    {
        case RandomiseCommand::order:
            beginUndoTransaction ("Randomise effect order");
            randomizeEffectOrderInternal();
            break;
        case RandomiseCommand::parameters:
            beginUndoTransaction ("Randomise effect parameters");
            for (int slot = 0; slot < VondEffects::numSlots; ++slot)
            {
                randomizeEffectInternal (slot);
                applyTopEffectIntensity (slot);
            }
            break;
        case RandomiseCommand::all:
            beginUndoTransaction ("Randomise all");
            randomizeAllSteps();
            break;
        case RandomiseCommand::structuralAll:
            beginUndoTransaction ("Structural randomise all");
            // Types come first, because the later steps read the type of each slot to decide which
            // parameters and routes apply.
            randomizeSlotTypes();
            randomizeAllSteps();
            break;
    }
    endUndoTransaction();
}
