/*
 * Turns notes, controllers, tempo and host position into a table of source values once per block,
 * then routes that table through the modulation matrix into per-destination offsets. The note and
 * wheel handlers must run before processAfterMidi, which advances the LFOs, wanders and
 * sequencers, fills in the remaining sources and runs the matrix last. Afterwards apply adds the
 * offsets to parameter values as they are read. Parameters are found through a cache keyed by the
 * address of the id text. Values shown by the interface are stored and read atomically, since
 * another thread polls them.
 */
#include "modulation/ModulationEngine.h"

#include "parameters/ParameterLayout.h"

#include <algorithm>
#include <cmath>

namespace VondModulation
{
namespace
{
using VondParameters::StaticId;

constexpr StaticId slotBypassIds[VondEffects::numSlots] = {
    "slot01Bypass", "slot02Bypass", "slot03Bypass", "slot04Bypass", "slot05Bypass",
    "slot06Bypass", "slot07Bypass", "slot08Bypass", "slot09Bypass", "slot10Bypass"
};
constexpr StaticId murvId { "murv" };

// Groups one sequencer's parameter ids so that advanceSequencer can serve both; values points at
// the step levels and is indexed by step, up to 15.
struct SequencerIds
{
    StaticId division, modifier, smooth, bipolar, retrigger, sync, patternLength;
    const StaticId* values;
};

const SequencerIds sequencerIds[2] = {
    { VondParameters::stepSeqDivision, VondParameters::stepSeqModifier, VondParameters::stepSeqSmooth,
      VondParameters::stepSeqBipolar, VondParameters::stepSeqRetrigger, VondParameters::stepSeqSync,
      VondParameters::stepSeqPatternLength, VondParameters::stepSeqValues },
    { VondParameters::stepSeq2Division, VondParameters::stepSeq2Modifier, VondParameters::stepSeq2Smooth,
      VondParameters::stepSeq2Bipolar, VondParameters::stepSeq2Retrigger, VondParameters::stepSeq2Sync,
      VondParameters::stepSeq2PatternLength, VondParameters::stepSeq2Values }
};

// Beats per cycle of the LFO and wander Division choices ("1/1" .. "1/64", then "2 bars" .. "16 bars").
constexpr double syncCycleBeats[11] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625, 8.0, 16.0, 32.0, 64.0 };
// Beats per step of the step sequencers' Division choices ("1/64" .. "1/2").
constexpr double sequencerStepSamples[6] = { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0 };

constexpr int curveSoft = 1;
constexpr int curveHard = 2;
constexpr int firstSlotIo = VondEffects::firstSlotIoDestination;
constexpr int lastSlotIo = VondEffects::firstSlotIoDestination + VondEffects::numSlots - 1;

// Choices and integers: nearest integer, halves to even. Adding 1.5 * 2^23 rounds in the default
// mode without a libm call; parameter values are far inside the +-2^22 this holds for.
int roundChoice (float value) noexcept
{
    constexpr float shifter = 12582912.0f;
    // The limit keeps the sum below between 2^23 and 2^24, where neighbouring floats are exactly 1
    // apart, so the addition itself does the rounding.
    const float limited = std::clamp (value, -4194304.0f, 4194304.0f);
    return static_cast<int> ((limited + shifter) - shifter);
}
bool isOn (float value) noexcept { return value >= 0.5f; }

// Multiplies a length in beats, not a rate: dotted turns 1 beat into 1.5 and so slows the cycle.
double feelFactor (int choice) noexcept
{
    if (choice == 1) return 1.5;                 // Dotted
    if (choice == 2) return 0.6666666666666666;  // Triplet
    return 1.0;
}

double wrapUnit (double x) noexcept
{
    const double r = x - std::floor (x);
    // A tiny negative x such as -1e-20 has floor -1, and adding 1 rounds to exactly 1.0; returning
    // 0 keeps the result below 1.
    return r < 1.0 ? r : 0.0;
}

// Both curves keep the sign and the end points. For 0.25, soft gives 0.5 and hard gives 0.0625;
// for -0.25, soft gives -0.5.
float applyCurve (int curve, float v) noexcept
{
    if (curve == curveSoft) return std::copysign (std::sqrt (std::abs (v)), v);
    if (curve == curveHard) return v * std::abs (v);
    return v;
}

// Relaxed stores for values the interface polls from the message thread.
template <typename T>
void publish (T& slot, T value) noexcept { std::atomic_ref<T> (slot).store (value, std::memory_order_relaxed); }

template <typename T>
T readPublished (const T& slot) noexcept
{
    // atomic_ref needs a non-const object, so the const is cast away although the value is only
    // loaded.
    return std::atomic_ref<T> (const_cast<T&> (slot)).load (std::memory_order_relaxed);
}
} // namespace

//==================================================================================================
void Engine::prepare (juce::AudioProcessorValueTreeState& state, double newSampleRate)
{
    // The floor of 1 keeps later divisions by the sample rate finite.
    sampleRate = std::max (newSampleRate, 1.0);

    for (int i = 0; i < numInternalSources; ++i)
        for (int j = 0; j < numInternalSources; ++j)
            rateIntermodSwitches[i][j] = i == j ? nullptr : state.getRawParameterValue (VondParameters::rateIntermodId (i, j));
}

void Engine::reset()
{
    heldNotes.reset();
    lastVelocity = lastNote = modWheel = randomPerHit = continuousRandom = 0.0f;

    // The walk starts at zero and heads for a random target, so it moves from the first block.
    continuousRandomTarget = bipolarDraw();
    noteEnvelope = 0.0f;

    std::fill (std::begin (sources), std::end (sources), 0.0f);
    std::fill (std::begin (previousSources), std::end (previousSources), 0.0f);
    for (auto& o : offsets)
        publish (o, 0.0f);
    numTouchedOffsets = 0;

    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        slotOnAmount[s] = 1.0f;
        slotIoModulated[s] = false;
        publish (slotIoDisplay.amount[s], 1.0f);
        publish (slotIoDisplay.modulated[s], false);
    }

    std::fill (std::begin (lfoRateHz), std::end (lfoRateHz), 0.0);
    std::fill (std::begin (wanderRateHz), std::end (wanderRateHz), 0.0);

    for (auto& lfo : lfos)
    {
        lfo.phase = 0.0;
        lfo.lastCycle = 0;
        lfo.cycleValid = false;
        const float r1 = bipolarDraw();
        const float r2 = bipolarDraw();
        lfo.heldValue = r1;
        lfo.smoothFrom = r1;
        lfo.smoothTo = r2;
        lfo.smoothOutput = r1;
        // The draws above already count as held, so the random shapes use them until a cycle ends
        // or a retrigger clears the flag. An LFO following the host position draws anew on its
        // first block, because its cycle is not yet valid.
        lfo.holding = true;
        lfo.fade = 1.0f;
    }

    for (auto& wander : wanders)
    {
        wander.current = 0.0f;
        wander.target = bipolarDraw();
        wander.unfoldedTarget = wander.target;
        // A zero countdown makes the first block pick a fresh target, whatever its length.
        wander.countdown = 0.0;
    }

    for (auto& sequencer : sequencers)
    {
        publish (sequencer.step, 0);
        sequencer.countdown = 0.0;
        sequencer.value = 0.0f;
    }
}

//==================================================================================================
float Engine::draw() noexcept
{
    // A 48-bit linear congruential step; the low 16 bits are dropped because they are the least
    // random in such a generator.
    randomState = (randomState * 0x5DEECE66Dull + 0xBull) & ((std::uint64_t { 1 } << 48) - 1);
    const auto bits = static_cast<std::uint32_t> (randomState >> 16);
    // The largest 32-bit values round up to 2^32 as floats, which would give 1.0; the limit keeps
    // the result below 1.
    return std::min (static_cast<float> (bits) * 0x1.0p-32f, 0.99999988f);
}

void Engine::handleNoteOn (int note, int velocity)
{
    // MIDI lets a note-on with velocity 0 stand for a note-off.
    if (velocity <= 0)
    {
        handleNoteOff (note);
        return;
    }

    const int n = std::clamp (note, 0, 127);
    noteOnThisBlock = true;
    // One bit per note, so repeated note-ons do not stack and a single note-off releases the note.
    heldNotes.set (static_cast<std::size_t> (n));
    lastVelocity = static_cast<float> (std::min (velocity, 127)) * 0.007874016f;
    lastNote = static_cast<float> (n) / 127.0f;
    randomPerHit = bipolarDraw();
    noteEnvelope = 1.0f;
}

void Engine::handleNoteOff (int note)
{
    // Clamped as in handleNoteOn, so an out-of-range note releases the same bit it set.
    heldNotes.reset (static_cast<std::size_t> (std::clamp (note, 0, 127)));
}

// Only the held state goes; the note envelope keeps decaying from where it is, now without its
// sustain floor.
void Engine::releaseAllNotes() { heldNotes.reset(); }

void Engine::handleModWheel (int value)
{
    modWheel = static_cast<float> (std::clamp (value, 0, 127)) / 127.0f;
}

//==================================================================================================
namespace
{
// The first use of an id: exact-text lookup in the tree's parameter map (no allocation).
[[gnu::noinline]] const Engine::CacheEntry& fillEntry (Engine::CacheEntry& entry,
                                                      juce::AudioProcessorValueTreeState& state, const char* id)
{
    // The key is stored even when the tree has no such parameter, so an unknown id costs one text
    // lookup and afterwards hits an entry with null pointers.
    entry.key = id;
    entry.parameter = state.getParameter (id);
    entry.value = entry.parameter != nullptr ? state.getRawParameterValue (id) : nullptr;
    return entry;
}
} // namespace

// Entries point into one parameter tree, so a change of tree must drop them all before the next
// lookup.
[[gnu::noinline]] void Engine::clearCache (const juce::AudioProcessorValueTreeState& state) const
{
    for (auto& entry : parameterCache)
        entry = {};
    overflowEntry = {};
    cacheOwner = &state;
}

// Looks an id up by address with linear probing. Equal text at another address takes its own
// entry, and an id's text must not change while its address is in use as a key.
[[gnu::always_inline]] inline const Engine::CacheEntry& Engine::findEntry (juce::AudioProcessorValueTreeState& state, const char* id) const
{
    if (cacheOwner != &state)
        clearCache (state);

    // Fibonacci hashing of the address: the top 11 bits pick the first probe.
    const auto address = static_cast<std::uint64_t> (reinterpret_cast<std::uintptr_t> (id));
    const auto first = static_cast<int> ((address * 0x9E3779B97F4A7C15ull) >> 53);

    for (int probe = 0; probe < cacheSize; ++probe)
    {
        // The mask wraps the probe to the start of the table, which requires cacheSize to be a
        // power of two.
        auto& entry = parameterCache[(first + probe) & (cacheSize - 1)];

        if (entry.key == id)
        {
           #if JUCE_DEBUG
            // A hit never compares text; an id buffer whose text changed would land here.
            jassert (entry.parameter != nullptr ? entry.parameter->paramID == id : state.getParameter (id) == nullptr);
           #endif
            return entry;
        }

        // Entries are not removed one at a time, so the first empty one proves the id is not
        // stored further along.
        if (entry.key == nullptr)
            return fillEntry (entry, state, id);
    }

    // With the table full, ids without an entry share this one and refill it on each lookup, so
    // the returned reference holds only until the next such lookup.
    return fillEntry (overflowEntry, state, id);
}

[[gnu::always_inline]] inline float Engine::read (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id) const
{
    const auto& entry = findEntry (state, id.get());
    // An id without a parameter reads as 0.
    return entry.value != nullptr ? entry.value->load (std::memory_order_relaxed) : 0.0f;
}

float Engine::raw (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id) const
{
    return read (state, id);
}

float Engine::apply (juce::AudioProcessorValueTreeState& state, VondParameters::StaticId id, Destination destination) const
{
    const auto& entry = findEntry (state, id.get());
    if (entry.value == nullptr || entry.parameter == nullptr)
        return 0.0f;

    const float current = entry.value->load (std::memory_order_relaxed);
    if (destination < 0 || destination >= numDestinations)
        return current;

    const float o = offsets[destination];
    // Skipping the conversion there and back returns the stored value exactly when nothing
    // modulates it.
    if (o == 0.0f)
        return current;

    const auto& p = *entry.parameter;
    return p.convertFrom0to1 (std::clamp (p.convertTo0to1 (current) + o, 0.0f, 1.0f));
}

//==================================================================================================
bool Engine::isUnipolar (juce::AudioProcessorValueTreeState& state, int source) const
{
    if (source >= Source::lfo1 && source <= Source::lfo6)
        return isOn (read (state, VondParameters::lfoUnipolar[source - Source::lfo1]));
    if (source >= Source::displace && source <= Source::alter)
        return isOn (read (state, VondParameters::motionUnipolar[source - Source::displace]));
    if (source == Source::stepSequencer1)
        return ! isOn (read (state, VondParameters::stepSeqBipolar));
    if (source == Source::stepSequencer2)
        return ! isOn (read (state, VondParameters::stepSeq2Bipolar));

    return source == Source::velocity || source == Source::modWheel || source == Source::murv
        || source == Source::envelope;
}

// Averages the switched-on sources and turns the result into a rate multiplier of 2^(2 * average),
// from 0.25 to 4. Sources at 1 and 0, both bipolar, average 0.5 and double the rate. Averaging
// keeps that range however many are on.
double Engine::rateIntermodFactor (juce::AudioProcessorValueTreeState& state, int i,
                                   const float (&previous)[numInternalSources]) const
{
    int count = 0;
    float sum = 0.0f;

    for (int j = 0; j < numInternalSources; ++j)
    {
        const auto* switchValue = rateIntermodSwitches[i][j];
        if (j == i || switchValue == nullptr || ! isOn (switchValue->load (std::memory_order_relaxed)))
            continue;

        float e = std::clamp (previous[j], -1.0f, 1.0f);
        // Source ids start one above the internal index. A unipolar value is stretched to -1..1,
        // so its midpoint 0.5 leaves the rate unchanged.
        if (isUnipolar (state, j + 1))
            e = 2.0f * e - 1.0f;
        sum += std::clamp (e, -1.0f, 1.0f);
        ++count;
    }

    if (count == 0)
        return 1.0;

    return std::exp2 (2.0 * std::clamp (static_cast<double> (sum) / count, -1.0, 1.0));
}

//==================================================================================================
void Engine::processAfterMidi (juce::AudioProcessorValueTreeState& state, double bpm, int numSamples, bool noteOn,
                               std::optional<double> ppq, bool playing, bool restarted)
{
    noteOnThisBlock = noteOnThisBlock || noteOn;

    // An empty block is advanced as one sample, which keeps the time step above zero.
    const int n1 = std::max (numSamples, 1);
    const float dt = static_cast<float> (n1 / sampleRate);
    const double tempo = std::isfinite (bpm) && bpm > 0.0 ? bpm : 120.0;

    // Exponential decay with a 0.65 s time constant, independent of block size; a held note stops
    // it at 0.12.
    noteEnvelope *= std::exp (-dt / 0.65f);
    if (heldNotes.any())
        noteEnvelope = std::max (noteEnvelope, 0.12f);

    // The walk approaches its target without quite reaching it, so coming within 0.02 counts as
    // arrival.
    if (std::abs (continuousRandomTarget - continuousRandom) < 0.02f)
        continuousRandomTarget = bipolarDraw();
    continuousRandom += (continuousRandomTarget - continuousRandom) * std::clamp (0.7f * dt, 0.001f, 0.25f);

    // Rates are modulated by last block's outputs, so the sources may modulate each other and the
    // order in which they advance does not matter.
    float previous[numInternalSources];
    std::copy (std::begin (previousSources), std::end (previousSources), previous);

    for (int i = 0; i < VondParameters::numLfos; ++i)
        advanceLfo (state, i, tempo, n1, dt, ppq, playing, restarted, previous);

    for (int k = 0; k < VondParameters::numMotionSources; ++k)
        advanceWander (state, k, tempo, n1, dt, previous);

    // Must follow both loops, as it saves this block's LFO and wander outputs for the next block's
    // rates.
    std::copy (sources + Source::lfo1, sources + Source::lfo1 + numInternalSources, previousSources);

    sources[Source::stepSequencer1] = advanceSequencer (state, 0, bpm, n1, dt, restarted);
    sources[Source::stepSequencer2] = advanceSequencer (state, 1, bpm, n1, dt, restarted);

    sources[Source::velocity] = lastVelocity;
    // Spreads the note over -1..1: note 0 gives -1 and note 127 gives 1.
    sources[Source::midiNote] = lastNote * 2.0f - 1.0f;
    sources[Source::modWheel] = modWheel;
    sources[Source::randomPerHit] = randomPerHit;
    sources[Source::continuousRandom] = continuousRandom;
    // The unmodulated macro value; runMatrix adds the macro's own modulation before other rows use
    // it.
    sources[Source::murv] = read (state, murvId);
    sources[Source::envelope] = std::max (inputLevel, noteEnvelope);

    runMatrix (state);
}

// Advances one LFO by a block and stores its value at the block's end. The phase comes either from
// the host position or from the LFO's own running phase. The saved phase excludes the user's phase
// offset, so changing the offset shifts the wave without accumulating.
void Engine::advanceLfo (juce::AudioProcessorValueTreeState& state, int i, double tempo, int n1, float dt,
                         const std::optional<double>& ppq, bool playing, bool restarted,
                         const float (&previous)[numInternalSources])
{
    using namespace VondParameters;
    auto& lfo = lfos[i];

    // Settings a mode does not use are not read.
    const bool synced = isOn (read (state, lfoMode[i]));
    const bool playbackSync = synced && isOn (read (state, lfoPlaybackSync[i]));
    const bool runStopped = ! synced || isOn (read (state, lfoRunStopped[i]));
    const double offset = read (state, lfoPhase[i]);
    const double factor = rateIntermodFactor (state, i, previous);
    const float fadeSeconds = read (state, lfoFade[i]);

    const double beats = synced ? syncCycleBeats[std::clamp (roundChoice (read (state, lfoDivision[i])), 0, 10)]
                                      * feelFactor (roundChoice (read (state, lfoModifier[i])))
                                : 1.0;
    // A cycle of 1 beat at 120 BPM gives 120 / 60 = 2 Hz; dotted, it gives about 1.33 Hz.
    const double baseRate = synced ? tempo / (beats * 60.0) : static_cast<double> (read (state, lfoRate[i]));
    const double rate = std::clamp (baseRate * factor, 1e-5, 160.0);
    lfoRateHz[i] = rate;

    // An LFO that follows playback ignores notes, since its phase belongs to the song position.
    if (! playbackSync && noteOnThisBlock && isOn (read (state, lfoRetrigger[i])))
    {
        lfo.phase = 0.0;
        lfo.fade = fadeSeconds > 0.0f ? 0.0f : 1.0f;
        // Clearing the flag makes the random shapes draw a new value now, even if no cycle
        // boundary falls in this block.
        lfo.holding = false;
        lfo.cycleValid = false;
    }

    if (playbackSync && restarted)
    {
        lfo.fade = fadeSeconds > 0.0f ? 0.0f : 1.0f;
        lfo.holding = false;
        lfo.cycleValid = false;
    }

    double p = 0.0;
    bool newCycle = false;

    if (playbackSync && playing && ppq.has_value() && std::isfinite (*ppq))
    {
        // At position 6 with 4 beats per cycle, no offset and factor 1, x is 1.5: cycle 1, phase
        // 0.5. A jump in the song lands on the matching phase.
        const double x = offset + (*ppq / beats) * factor;
        const double cycleFloor = std::floor (x);
        const auto cycle = static_cast<std::int64_t> (cycleFloor);
        p = x - cycleFloor;
        // Inequality rather than a greater-than test, so a jump backwards also starts a new cycle.
        newCycle = ! lfo.cycleValid || cycle != lfo.lastCycle || restarted;
        lfo.lastCycle = cycle;
        lfo.cycleValid = true;
        // Kept up to date so that the running phase carries on from here when the host position is
        // no longer followed.
        lfo.phase = wrapUnit (p - offset);
    }
    else
    {
        const double start = (playbackSync && restarted ? 0.0 : lfo.phase) + offset;
        const bool advancing = runStopped || playing;
        // 480 samples at 2 Hz and 48 kHz add 0.02 of a cycle.
        const double end = start + (advancing ? n1 * rate / sampleRate : 0.0);
        newCycle = advancing && std::floor (end) != std::floor (start);
        p = end - std::floor (end);
        lfo.phase = wrapUnit (end - offset);
        // The cycle number no longer matches the phase, so the next block that follows the host
        // counts as a new cycle.
        lfo.cycleValid = false;
    }

    lfo.fade = fadeSeconds > 0.0f ? std::min (1.0f, lfo.fade + dt / fadeSeconds) : 1.0f;

    float w = 0.0f;
    switch (roundChoice (read (state, lfoShape[i])))
    {
        case 1: w = static_cast<float> (1.0 - 4.0 * std::abs (p - 0.5)); break;  // Triangle
        case 2: w = static_cast<float> (2.0 * p - 1.0); break;                   // Saw Up
        case 3: w = static_cast<float> (1.0 - 2.0 * p); break;                   // Saw Down
        case 4: w = p < 0.5 ? 1.0f : -1.0f; break;                               // Square
        case 5:                                                                  // Sample & Hold
            if (newCycle || ! lfo.holding)
            {
                lfo.heldValue = bipolarDraw();
                lfo.holding = true;
            }
            w = lfo.heldValue;
            break;
        case 6:                                                                  // Smooth Random
        {
            if (newCycle || ! lfo.holding)
            {
                // The new segment begins at the old target, so the curve has no jump at a cycle
                // boundary.
                lfo.smoothFrom = lfo.smoothTo;
                lfo.smoothTo = bipolarDraw();
                lfo.holding = true;
            }
            const auto pf = static_cast<float> (p);
            // The 3p^2 - 2p^3 blend has zero slope at both ends, which joins successive segments
            // without a corner.
            const float q = lfo.smoothFrom + (lfo.smoothTo - lfo.smoothFrom) * pf * pf * (3.0f - 2.0f * pf);
            // The share of the remaining distance covered per call: 0.5 with smoothing at 0, and
            // 0.02 at 1.
            const float k = (1.0f - std::clamp (read (state, lfoSmooth[i]), 0.0f, 1.0f)) * 0.48f + 0.02f;
            lfo.smoothOutput += (q - lfo.smoothOutput) * k;
            w = lfo.smoothOutput;
            break;
        }
        default:                                                                 // Sine
            w = std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (p));
            break;
    }

    float v = w * lfo.fade;
    // Applied after the fade, so a unipolar LFO fades in from its centre, 0.5, and not from 0.
    if (isOn (read (state, lfoUnipolar[i])))
        v = 0.5f * v + 0.5f;
    sources[Source::lfo1 + i] = v;
}

// Moves one wander source towards a random target that is replaced once per period. The countdown
// is in samples, and at most one new target is chosen per call.
void Engine::advanceWander (juce::AudioProcessorValueTreeState& state, int k, double tempo, int n1, float dt,
                            const float (&previous)[numInternalSources])
{
    using namespace VondParameters;
    auto& wander = wanders[k];

    double rate = 0.0;
    if (isOn (read (state, motionMode[k])))
    {
        const double beats = syncCycleBeats[std::clamp (roundChoice (read (state, motionDivision[k])), 0, 10)]
                           * feelFactor (roundChoice (read (state, motionModifier[k])));
        rate = tempo / (beats * 60.0);
    }
    else
    {
        rate = read (state, motionRate[k]);
    }
    rate = std::clamp (rate * rateIntermodFactor (state, numLfos + k, previous), 1e-5, 16.0);
    wanderRateHz[k] = rate;

    const double stepSamples = sampleRate / rate;
    const float r = std::clamp (read (state, motionRange[k]), 0.0f, 1.0f);

    wander.countdown -= n1;
    if (wander.countdown <= 0.0)
    {
        const float u = draw();
        float next = 0.0f;

        if (k == 0)       // Displace: anywhere in -r..r
            next = (2.0f * u - 1.0f) * r;
        else if (k == 1)  // Affect: negative side only, leaning towards full depth
            next = -std::pow (u, 0.42f) * r;
        else              // Alter: the other side of zero from the last target, at least 45 % out
        {
            const float m = 0.45f + 0.55f * u;
            next = wander.unfoldedTarget >= 0.0f ? -m * r : m * r;
        }

        wander.unfoldedTarget = next;
        // Unipolar folds -r..r into 0..r: with r = 0.8, -0.4 becomes 0.2. The unfolded value is
        // kept separately because Alter needs its sign, which folding would lose.
        wander.target = isOn (read (state, motionUnipolar[k])) ? 0.5f * r + 0.5f * next : next;
        // Adding instead of assigning carries the overshoot over, so the average period does not
        // depend on block size.
        wander.countdown += stepSamples;
    }

    const double period = 1.0 / rate;
    const double fast = std::max (0.01 * period, 0.004);
    const double slow = std::max (0.72 * period, 0.02);
    // Smoothing blends between two time constants tied to the period. At 1 Hz they are 0.01 s and
    // 0.72 s, so a setting of 0.5 gives 0.365 s.
    const double tau = fast + std::clamp (static_cast<double> (read (state, motionSmooth[k])), 0.0, 1.0) * (slow - fast);
    wander.current += static_cast<float> (1.0 - std::exp (-dt / tau)) * (wander.target - wander.current);

    sources[Source::displace + k] = std::clamp (wander.current, -1.0f, 1.0f);
}

// Advances one sequencer by a block and returns its smoothed level. The countdown holds the
// samples left in the current step, with zero meaning that a full step is about to begin.
float Engine::advanceSequencer (juce::AudioProcessorValueTreeState& state, int k, double bpm, int n1, float dt,
                                bool restarted)
{
    const auto& ids = sequencerIds[k];
    auto& sequencer = sequencers[k];

    const int lengthChoice = roundChoice (read (state, ids.patternLength));
    // Choice 0 means 2 steps and choice 14 means 16, which also bounds the index into the step
    // values.
    const int length = lengthChoice < 0 ? 2 : std::min (lengthChoice, 14) + 2;
    int step = sequencer.step;
    // When the pattern was shortened the position wraps into it: step 11 of a length of 8 becomes
    // step 3.
    if (step >= length)
        step %= length;

    if ((noteOnThisBlock && isOn (read (state, ids.retrigger))) || (restarted && isOn (read (state, ids.sync))))
    {
        step = 0;
        sequencer.countdown = 0.0;
    }

    const double beats = sequencerStepSamples[std::clamp (roundChoice (read (state, ids.division)), 0, 5)]
                       * feelFactor (roundChoice (read (state, ids.modifier)));
    const double secondsPerBeat = std::isfinite (bpm) && bpm > 0.0 ? 60.0 / bpm : 0.5;
    // A quarter of a beat at 120 BPM and 48 kHz is 6000 samples. The minimum of 1 guarantees that
    // the loop below makes progress.
    const double stepSamples = std::max (1.0, sampleRate * secondsPerBeat * beats);

    double remaining = (sequencer.countdown > 0.0 ? sequencer.countdown : stepSamples) - n1;
    // A block may span several steps. With 488 samples left, a 512-sample block gives -24, so the
    // step advances and 5976 of 6000 remain.
    while (remaining <= 0.0)
    {
        step = (step + 1) % length;
        remaining += stepSamples;
    }
    sequencer.countdown = remaining;
    publish (sequencer.step, step);

    const int level = std::clamp (roundChoice (read (state, ids.values[step])), 0, 7);
    const bool bipolar = isOn (read (state, ids.bipolar));
    // Bipolar levels 0..7 map to -1..1 in steps of 2/7, so none is exactly zero: levels 3 and 4
    // give about -0.143 and 0.143.
    const float target = bipolar ? static_cast<float> (level) * 2.0f / 7.0f - 1.0f : static_cast<float> (level) / 7.0f;

    const float s = std::clamp (read (state, ids.smooth), 0.0f, 1.0f);
    // The time constant grows from about 2 ms to 0.25 s at full smoothing; at practically zero the
    // value jumps straight to its target.
    const float g = s <= 1e-4f ? 1.0f : 1.0f - std::exp (-dt / (0.248f * s + 0.002f));
    sequencer.value += (target - sequencer.value) * g;

    return std::clamp (sequencer.value, -1.0f, 1.0f);
}

//==================================================================================================
void Engine::runMatrix (juce::AudioProcessorValueTreeState& state)
{
    using namespace VondParameters;

    // Only the matrix writes offsets, so clearing what it wrote last block clears them all.
    for (int t = 0; t < numTouchedOffsets; ++t)
        publish (offsets[touchedOffsets[t]], 0.0f);
    numTouchedOffsets = 0;

    float add[VondEffects::numSlots] {};
    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        slotIoModulated[s] = false;
        // The starting point is the bypass switch, so a bypassed slot starts at 0 and the matrix
        // can still raise it.
        slotOnAmount[s] = isOn (read (state, slotBypassIds[s])) ? 0.0f : 1.0f;
    }

    struct Row
    {
        int source, destination, curve;
        float amount;
    };

    // Rows are read once per block, so both passes see the same routing.
    Row rows[numMatrixRows];
    int numRows = 0;
    for (int r = 0; r < numMatrixRows; ++r)
        if (isOn (read (state, modEnabled[r])))
            rows[numRows++] = { roundChoice (read (state, modSource[r])), roundChoice (read (state, modDestination[r])),
                                std::clamp (roundChoice (read (state, modCurve[r])), 0, 2), read (state, modAmount[r]) };

    const auto curvedSource = [this] (const Row& row, int src)
    {
        return applyCurve (row.curve, std::clamp (sources[src], -1.0f, 1.0f));
    };

    // Pass 1: the macro, so that rows driven by MURV below see its modulated value.
    float m = 0.0f;
    for (int r = 0; r < numRows; ++r)
    {
        const auto& row = rows[r];
        if (row.destination != VondEffects::murvDestinationId)
            continue;

        const int src = std::clamp (row.source, 0, numSources - 1);
        // The macro may not drive itself, which would make its value depend on its own result.
        if (src == Source::off || src == Source::murv)
            continue;

        const float depth = isUnipolar (state, src) ? 1.0f : 0.5f;
        // Limited after each row, so row order matters: 0.8, 0.8 and -0.8 end at 0.2, not 0.8.
        m = std::clamp (m + curvedSource (row, src) * row.amount * depth, -1.0f, 1.0f);
    }

    publish (offsets[VondEffects::murvDestinationId], m);
    touchedOffsets[numTouchedOffsets++] = VondEffects::murvDestinationId;
    if (m != 0.0f)
        sources[Source::murv] = std::clamp (sources[Source::murv] + m, 0.0f, 1.0f);

    // Pass 2: every other destination.
    for (int r = 0; r < numRows; ++r)
    {
        const auto& row = rows[r];
        if (row.source <= 0)
            continue;

        const int src = std::min (row.source, numSources - 1);
        const int d = row.destination;
        if (d < 1 || d >= VondEffects::murvDestinationId)
            continue;

        const float v = curvedSource (row, src);
        const bool unipolar = isUnipolar (state, src);
        // A destination used by several rows is listed several times; clearing it repeatedly is
        // harmless. The list needs room for one entry per row plus the macro.
        touchedOffsets[numTouchedOffsets++] = static_cast<std::int16_t> (d);

        if (d >= firstSlotIo && d <= lastSlotIo)
        {
            // A positive amount turns the slot down; a bipolar source's negative half counts in full.
            const int s = d - firstSlotIo;
            const float x = std::clamp (v, unipolar ? 0.0f : -1.0f, 1.0f) * -std::clamp (row.amount, -1.0f, 1.0f);
            // Summed without a limit and clamped only after the last row, so rows for a slot
            // cancel in any order; the displayed offset below is limited row by row.
            add[s] += x;
            slotIoModulated[s] = true;
            publish (offsets[d], std::clamp (offsets[d] + x, -1.0f, 1.0f));
        }
        else
        {
            // Half depth gives a bipolar source at amount 1 a swing of -0.5..0.5, the same total
            // span as a unipolar source's 0..1.
            publish (offsets[d], std::clamp (offsets[d] + v * row.amount * (unipolar ? 1.0f : 0.5f), -1.0f, 1.0f));
        }
    }

    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        // A slot that is on with a sum of -0.3 ends at 0.7; a bypassed slot with the same sum
        // stays at 0.
        slotOnAmount[s] = std::clamp (slotOnAmount[s] + add[s], 0.0f, 1.0f);
        publish (slotIoDisplay.amount[s], slotOnAmount[s]);
        publish (slotIoDisplay.modulated[s], slotIoModulated[s]);
    }
}

//==================================================================================================
float Engine::offsetForDisplay (int destination) const noexcept
{
    // An unknown destination reads as unmodulated, while the slot and sequencer getters below
    // clamp to the nearest valid index.
    if (destination < 0 || destination >= numDestinations)
        return 0.0f;
    return readPublished (offsets[destination]);
}

float Engine::slotIoAmountForDisplay (int slot) const noexcept
{
    return readPublished (slotIoDisplay.amount[std::clamp (slot, 0, VondEffects::numSlots - 1)]);
}

bool Engine::slotIoModulatedForDisplay (int slot) const noexcept
{
    return readPublished (slotIoDisplay.modulated[std::clamp (slot, 0, VondEffects::numSlots - 1)]);
}

int Engine::sequencerStepForDisplay (int sequencer) const noexcept
{
    return readPublished (sequencers[std::clamp (sequencer, 0, 1)].step);
}
} // namespace VondModulation
