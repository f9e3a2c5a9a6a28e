/*
 * Holds one effect per slot, replaces effects while audio runs, and processes a block through one
 * slot at a time. A type change builds the new effect completely, then publishes it in a record
 * that also keeps the outgoing effect. The audio side picks the record up in acquire, which
 * announces it in inUse so that sweep leaves it alone, and crossfades from the old effect to the
 * new. The I|O gain then blends the result with the dry input. The slot order is kept apart from
 * this, packed in one atomic word.
 */
#include "dsp/EffectChain.h"

#include "parameters/SlotIds.h"
#include "modulation/ModulationEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Four bits hold an index of 0..15 and sixteen such entries fill the 64-bit word, so numSlots must
// not exceed 16.
constexpr int orderBits = 4;

// Entry i takes the bits from 4 * i upwards: an order beginning 2, 0, 1 has 0x102 in its lowest
// twelve bits.
std::uint64_t packOrder (const EffectChain::Order& order) noexcept
{
    std::uint64_t packed = 0;
    for (int i = 0; i < EffectChain::numSlots; ++i)
        packed |= static_cast<std::uint64_t> (order[(size_t) i]) << (orderBits * i);
    return packed;
}

EffectChain::Order identityOrder() noexcept
{
    EffectChain::Order order {};
    for (int i = 0; i < EffectChain::numSlots; ++i)
        order[(size_t) i] = i;
    return order;
}

// The framework's approximate float comparison: equal within the smallest normal or within
// one epsilon of the larger magnitude; non-finite values compare exactly.
bool approximatelyEqual (float a, float b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;
    const float diff = std::abs (a - b);
    return diff <= std::numeric_limits<float>::min()
        || diff <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// x * 0 is 0 for every finite x and NaN for NaN and infinities, so one sum answers for a block.
// Eight partial sums, which the compiler keeps in one vector register, instead of one serial sum.
bool channelsFinite (const juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    constexpr int lanes = 8;
    float probe[lanes] {};
    for (int c = 0; c < channels; ++c)
    {
        const float* data = buffer.getReadPointer (c);
        int i = 0;
        for (; i + lanes <= numSamples; i += lanes)
            for (int j = 0; j < lanes; ++j)
                probe[j] += data[i + j] * 0.0f;
        // Samples left over after the groups of eight go to the first lane: a block of 20 runs two
        // groups and adds its last 4 here.
        for (; i < numSamples; ++i)
            probe[0] += data[i] * 0.0f;
    }
    float sum = 0.0f;
    for (const float p : probe)
        sum += p;
    return sum == 0.0f;
}
} // namespace

EffectChain::EffectChain (Factory f) : factory (f != nullptr ? f : &VondSlotDSP::create), packedOrder (packOrder (identityOrder())) {}

EffectChain::~EffectChain() = default;

// Keeps the bypass pointers so that processSlot needs no lookup by id for this tree.
void EffectChain::setParameterState (juce::AudioProcessorValueTreeState* tree)
{
    state = tree;
    for (int s = 0; s < numSlots; ++s)
        bypassValues[(size_t) s] = tree != nullptr ? tree->getRawParameterValue (VondEffects::slotBypassIdRef (s)) : nullptr;
}

void EffectChain::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = std::max (newSampleRate, 1.0);
    blockSize = std::max (newBlockSize, 1);
    // At 48000 Hz the type crossfade lasts 960 samples and the I|O ramp 720. At a very low rate
    // the ramp length can floor to 0, which processSlot handles as a jump.
    switchLength = std::max (32, static_cast<int> (sampleRate * 0.02));
    rampLength = static_cast<int> (std::floor (sampleRate * 0.015));
    prepared = true;

    for (int s = 0; s < numSlots; ++s)
    {
        auto& slot = slots[(size_t) s];
        // Only a slot without a record gets a starting effect, with no fade; a later prepare keeps
        // the slot's effect and prepares it again.
        if (slot.published.load() == nullptr)
            publish (s, factory (VondEffects::clampType (s)), VondEffects::clampType (s), 0);

        auto& effect = *slot.published.load()->current;
        if (state != nullptr)
            effect.bindParameters (*state, s);
        effect.prepare (sampleRate, blockSize);

        const int scratchSize = std::max (scratchCapacityMinimum, blockSize);
        const int drySize = std::max (dryCapacityMinimum, blockSize);
        if (slot.scratchBuffer.getNumChannels() != 2 || slot.scratchBuffer.getNumSamples() != scratchSize)
            slot.scratchBuffer.setSize (2, scratchSize);
        if (slot.dryBuffer.getNumChannels() != 2 || slot.dryBuffer.getNumSamples() != drySize)
            slot.dryBuffer.setSize (2, drySize);
        slot.scratchBuffer.clear();
        slot.dryBuffer.clear();
    }

    // Must come last: it picks up the records published above and sets their crossfades to 0, so a
    // previous effect, which was not prepared again here, is not processed.
    reset();
}

// Changes the ramp, the crossfade and, through acquire, seenGeneration. processSlot changes the
// same fields, so the two must not run at the same time.
void EffectChain::resetSlot (Slot& slot) noexcept
{
    if (auto* record = acquire (slot))
    {
        if (record->current != nullptr)
            record->current->reset();
        if (record->previous != nullptr)
            record->previous->reset();
    }
    slot.ioGain = slot.ioTarget = 1.0f;
    slot.rampRemaining = 0;
    slot.crossfadeRemaining = 0;
    slot.resetRequested.store (false);
}

void EffectChain::reset()
{
    for (auto& slot : slots)
        resetSlot (slot);
}

// Takes a full permutation or nothing: with every entry in range and none repeated, each slot
// appears once. The single store means a reader gets either the old order or the new one, not a
// mixture.
void EffectChain::setOrder (const Order& order)
{
    std::array<bool, numSlots> seen {};
    for (const int entry : order)
    {
        if (entry < 0 || entry >= numSlots || seen[(size_t) entry])
            return;
        seen[(size_t) entry] = true;
    }
    packedOrder.store (packOrder (order), std::memory_order_release);
}

EffectChain::Order EffectChain::getOrder() const noexcept
{
    const auto packed = packedOrder.load (std::memory_order_acquire);
    Order order {};
    for (int i = 0; i < numSlots; ++i)
        order[(size_t) i] = static_cast<int> ((packed >> (orderBits * i)) & 0xf);
    return order;
}

void EffectChain::setSlotType (int slot, VondEffects::Type type)
{
    if (slot < 0 || slot >= numSlots)
        return;

    type = VondEffects::clampType (type);
    auto& s = slots[(size_t) slot];
    // Choosing the type already in place returns here, so the running effect keeps its internal
    // state.
    if (const auto* record = s.published.load(); record != nullptr && record->current != nullptr && record->type == type)
        return;

    // Binding, preparing and resetting are finished before publish, because the audio thread may
    // process the effect as soon as it is published.
    auto effect = factory (type);
    if (state != nullptr)
        effect->bindParameters (*state, slot);
    if (prepared)
        effect->prepare (sampleRate, blockSize);
    effect->reset();

    const auto* old = s.published.load();
    const bool hasOutgoing = old != nullptr && old->current != nullptr;
    // Without an outgoing effect, or before the first prepare has set the lengths, the change is
    // immediate.
    publish (slot, std::move (effect), type, hasOutgoing && prepared ? switchLength : 0);
}

// The new record shares ownership of the outgoing effect, which therefore outlives its own record.
// After changes from A to B to C, the last record holds C and B, and A is let go with B's record.
void EffectChain::publish (int slot, std::shared_ptr<VondSlotDSP::Effect> effect, VondEffects::Type type, int crossfadeLength)
{
    auto& s = slots[(size_t) slot];
    auto record = std::make_unique<SlotRecord>();
    if (const auto* old = s.published.load())
        record->previous = old->current;
    record->current = std::move (effect);
    record->type = type;
    record->crossfadeLength = crossfadeLength;
    // A fresh number marks the record as new to acquire; its address could not, since a freed
    // record's memory may be used again.
    record->generation = nextGeneration++;

    auto* raw = record.get();
    // Ownership is taken before the pointer is published, and the sweep comes after it, so the
    // replaced record can go at once unless inUse still names it.
    s.records.push_back (std::move (record));
    s.published.store (raw);
    s.type.store (static_cast<int> (type), std::memory_order_relaxed);
    sweep (s);
}

void EffectChain::sweep (Slot& slot)
{
    // Sequentially consistent with acquire(): a record that is neither published nor announced
    // after the publication can no longer be picked up by the audio thread.
    const auto* published = slot.published.load();
    const auto* used = slot.inUse.load();
    auto& records = slot.records;
    records.erase (std::remove_if (records.begin(), records.end(),
                                   [&] (const std::unique_ptr<SlotRecord>& r) { return r.get() != published && r.get() != used; }),
                   records.end());
}

// Frees records that were still announced when publish swept. The records list has no lock, so
// this must run on the same thread as setSlotType and prepare.
void EffectChain::releaseRetired()
{
    for (auto& slot : slots)
        sweep (slot);
}

EffectChain::SlotRecord* EffectChain::acquire (Slot& slot) noexcept
{
    SlotRecord* record = nullptr;
    // The second load closes a gap: if another record was published between the first load and the
    // announcement, the sweep may have missed the announcement and freed this one, so the loop
    // tries again.
    do
    {
        record = slot.published.load();
        slot.inUse.store (record);
    } while (record != slot.published.load());

    // Runs once per record, so the crossfade starts with the first block that sees the new effect
    // and is not restarted by later blocks.
    if (record != nullptr && record->generation != slot.seenGeneration)
    {
        slot.seenGeneration = record->generation;
        slot.crossfadeRemaining = record->previous != nullptr ? record->crossfadeLength : 0;
    }
    return record;
}

// Only raises a flag; processSlot does the reset in its own thread. A bypassed slot returns before
// reaching it, so the request waits until the bypass ends.
void EffectChain::requestReset (int slot) noexcept
{
    if (slot >= 0 && slot < numSlots)
        slots[(size_t) slot].resetRequested.store (true);
}

bool EffectChain::isResetRequested (int slot) const noexcept
{
    return slot >= 0 && slot < numSlots && slots[(size_t) slot].resetRequested.load();
}

// Reads the record without announcing it in inUse, so it must run on the thread that sweeps. An
// index out of range is clamped to the nearest slot.
float EffectChain::getSlotVisualPhase (int slot) const
{
    const auto* record = slots[(size_t) std::clamp (slot, 0, numSlots - 1)].published.load();
    return record != nullptr && record->current != nullptr ? record->current->visualPhase() : 0.0f;
}

// The returned pointer shares ownership, so the effect stays alive for the caller even if the slot
// changes type meanwhile.
std::shared_ptr<VondSlotDSP::Effect> EffectChain::currentEffect (int slot) const
{
    const auto* record = slots[(size_t) std::clamp (slot, 0, numSlots - 1)].published.load();
    return record != nullptr ? record->current : nullptr;
}

// Stays set after the crossfade has ended, until the next type change replaces the record.
std::shared_ptr<VondSlotDSP::Effect> EffectChain::previousEffect (int slot) const
{
    const auto* record = slots[(size_t) std::clamp (slot, 0, numSlots - 1)].published.load();
    return record != nullptr ? record->previous : nullptr;
}

// Reads the copy of the type that publish stores beside the record, so no record has to be kept
// alive for it.
VondEffects::Type EffectChain::slotType (int slot) const noexcept
{
    return VondEffects::clampType (slots[(size_t) std::clamp (slot, 0, numSlots - 1)].type.load (std::memory_order_relaxed));
}

void EffectChain::processSlot (int slotIndex, juce::AudioBuffer<float>& buffer, juce::AudioProcessorValueTreeState& tree,
                               const VondModulation::Engine& engine, double bpm, bool noteOn, bool onset, bool playing,
                               bool restarted, std::optional<double> ppq)
{
    if (slotIndex < 0 || slotIndex >= numSlots)
        return;

    auto& s = slots[(size_t) slotIndex];
    auto* record = acquire (s);
    if (record == nullptr || record->current == nullptr)
        return;

    auto* current = record->current.get();
    auto* previous = record->previous.get();
    const int C = std::min (buffer.getNumChannels(), 2);
    const int N = buffer.getNumSamples();

    // I|O target and its ramp.
    const float t = std::clamp (engine.slotOnAmount[slotIndex], 0.0f, 1.0f);
    if (! approximatelyEqual (t, s.ioTarget))
    {
        if (rampLength <= 0)
        {
            s.ioGain = s.ioTarget = t;
            s.rampRemaining = 0;
        }
        else
        {
            // A new target in mid-ramp starts from the gain reached so far and takes the full
            // length again: with 720 samples, turning back to 1 at a gain of 0.5 gives steps of
            // 0.5 / 720.
            s.ioTarget = t;
            s.rampRemaining = rampLength;
            s.rampStep = (t - s.ioGain) / static_cast<float> (rampLength);
        }
    }

    // Bypass cuts at once; a slot whose I|O is driven by the matrix ignores it.
    const bool ioModulated = engine.slotIoModulated[slotIndex];
    if (! ioModulated)
    {
        // The kept pointers belong to the tree given to setParameterState; any other tree is
        // looked up by id.
        const std::atomic<float>* bypass = &tree == state ? bypassValues[(size_t) slotIndex]
                                                          : tree.getRawParameterValue (VondEffects::slotBypassIdRef (slotIndex));
        if (bypass != nullptr && bypass->load (std::memory_order_relaxed) >= 0.5f)
        {
            // With gain and target left at 0, a slot that is on fades in over the ramp when the
            // bypass ends, instead of jumping in.
            s.ioGain = s.ioTarget = 0.0f;
            s.rampRemaining = 0;
            return;
        }
    }

    // A non-finite input block is silenced before anything of the slot sees it.
    if (C > 0 && N > 0 && ! channelsFinite (buffer, C, N))
        for (int c = 0; c < C; ++c)
            buffer.clear (c, 0, N);

    // A slot settled at full gain needs no dry copy, as its output is the effect alone.
    const bool needDry = ioModulated || s.rampRemaining > 0 || std::abs (s.ioGain - 1.0f) > 1.0e-6f || std::abs (t - 1.0f) > 1.0e-6f;
    // A block longer than the dry buffer is not blended and leaves as the effect made it.
    const bool blend = needDry && N <= s.dryBuffer.getNumSamples();
    if (blend)
        for (int c = 0; c < C; ++c)
            s.dryBuffer.copyFrom (c, 0, buffer, c, 0, N);

    if (s.resetRequested.exchange (false))
    {
        current->reset();
        if (previous != nullptr)
            previous->reset();
    }

    VondSlotDSP::Context context;
    context.engine = &engine;
    context.slot = slotIndex;
    context.bpm = VondSlotDSP::guardedBpm (bpm);
    // Maps -1..1 to 0..127: a source of 0 gives 63.5 and a source of 1 gives 127.
    context.midiNote = (engine.sources[12] + 1.0f) * 63.5f;
    context.noteOn = noteOn;
    context.onset = onset;
    context.playing = playing;
    context.restarted = restarted;
    context.ppq = ppq;

    const int L = s.crossfadeRemaining;
    if (L > 0 && previous != nullptr && N <= s.scratchBuffer.getNumSamples())
    {
        // The outgoing effect always sees two channels; a mono block leaves the second silent.
        for (int c = 0; c < C; ++c)
            s.scratchBuffer.copyFrom (c, 0, buffer, c, 0, N);
        for (int c = C; c < 2; ++c)
            s.scratchBuffer.clear (c, 0, N);

        // Wraps the scratch memory with a length of N, so the outgoing effect sees the block's
        // length and not the buffer's capacity.
        juce::AudioBuffer<float> outgoing (s.scratchBuffer.getArrayOfWritePointers(), 2, N);
        previous->process (outgoing, context);

        current->process (buffer, context);

        const float length = static_cast<float> (switchLength);
        for (int c = 0; c < C; ++c)
        {
            float* out = buffer.getWritePointer (c);
            const float* prev = s.scratchBuffer.getReadPointer (c);
            for (int i = 0; i < N; ++i)
            {
                // The weight of the new effect rises from the samples still to go: with a length
                // of 960 and L at 960 it is 0 at the first sample and 0.5 at sample 480. After a
                // block of 512, L is 448 and the next block continues at about 0.53.
                const float w = std::clamp (1.0f - static_cast<float> (std::max (L - i, 0)) / length, 0.0f, 1.0f);
                out[i] = prev[i] + (out[i] - prev[i]) * w;
            }
        }
        s.crossfadeRemaining = std::max (L - N, 0);
    }
    else
    {
        // A block too long for the scratch buffer ends the crossfade at once, and the new effect
        // is heard alone.
        s.crossfadeRemaining = 0;
        current->process (buffer, context);
    }

    if (blend)
    {
        float* out[2] {};
        const float* dry[2] {};
        for (int c = 0; c < C; ++c)
        {
            out[c] = buffer.getWritePointer (c);
            dry[c] = s.dryBuffer.getReadPointer (c);
        }

        for (int i = 0; i < N; ++i)
        {
            float g;
            if (s.rampRemaining > 0)
            {
                // The last step takes the target itself, so rounding gathered over the ramp does
                // not remain in the gain.
                if (--s.rampRemaining == 0)
                    g = s.ioGain = s.ioTarget;
                else
                    g = (s.ioGain += s.rampStep);
            }
            else
            {
                g = s.ioTarget;
            }

            // A gain of 0 gives the dry input and 1 the effect: dry 0.2 and wet 0.6 at a gain of
            // 0.25 give 0.3.
            for (int c = 0; c < C; ++c)
                out[c][i] = dry[c][i] + (out[c][i] - dry[c][i]) * g;
        }
    }

    // With the input check above, the one place where non-finite audio is stopped: the slot's
    // block is silenced and its effects start again from a clean state, so a NaN cannot latch.
    if (C > 0 && N > 0 && ! channelsFinite (buffer, C, N))
    {
        for (int c = 0; c < C; ++c)
            buffer.clear (c, 0, N);
        // Only the effects restart; the crossfade count and the I|O gain carry on from where this
        // block left them.
        current->reset();
        if (previous != nullptr)
            previous->reset();
    }
}
