// The effect chain with test effects whose output is known: gains, a pure delay, constants and
// one that emits NaN on request. A test factory maps effect types to them.

#include "dsp/EffectChain.h"
#include "dsp/effects/TranceGateEffect.h"
#include "parameters/SlotIds.h"
#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using VondEffects::Type;

// Stands in for a real effect and records what the chain hands it: channel count, tempo,
// second-channel peak and the number of calls. Its output follows from its kind and value alone,
// so tests can compute the expected samples.
class TestEffect final : public VondSlotDSP::Effect
{
public:
    enum class Kind { gain, delay, constant, poison };

    TestEffect (Type t, Kind k, float v) : effectType (t), kind (k), value (v) {}

    Type type() const override { return effectType; }
    // Holds 64 samples for each of two channels, one after the other. The size does not depend on
    // the rate or block size, so a delay is counted in samples at any rate.
    void prepare (double, int) override { delayLine.assign (2 * 64, 0.0f); ++prepares; }
    // Clears the stored audio and ends the poisoned state, which lets a test see that the chain's
    // reset cured the effect. The write positions may stay where they are, since the line is
    // silent throughout.
    void reset() override
    {
        std::fill (delayLine.begin(), delayLine.end(), 0.0f);
        poisoned = false;
        ++resets;
    }

    void process (juce::AudioBuffer<float>& buffer, const VondSlotDSP::Context& context) override
    {
        ++processes;
        lastChannels = buffer.getNumChannels();
        lastBpm = context.bpm;
        // Measured before the loop below overwrites the audio. A value of -1 marks a mono block
        // and so differs from a silent second channel, which gives 0.
        secondChannelPeak = buffer.getNumChannels() > 1 ? buffer.getMagnitude (1, 0, buffer.getNumSamples()) : -1.0f;

        for (int c = 0; c < std::min (buffer.getNumChannels(), 2); ++c)
        {
            float* data = buffer.getWritePointer (c);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                switch (kind)
                {
                    case Kind::gain: data[i] *= value; break;
                    case Kind::constant: data[i] = value; break;
                    // Passes the input through until a test sets the flag, then emits NaN until
                    // reset.
                    case Kind::poison: data[i] = poisoned ? std::numeric_limits<float>::quiet_NaN() : data[i]; break;
                    case Kind::delay:
                    {
                        // A pure delay of `value` samples (at most 64) per channel.
                        const int d = (int) value;
                        float* line = delayLine.data() + 64 * c;
                        // The read comes before the write, so a delay of 64 works: it reads the
                        // current cell, which still holds the sample from 64 steps ago. With a
                        // delay of 10 at position 0 it reads cell 54. A value of 0 would also act
                        // as 64.
                        const float out = line[(position[c] + 64 - d) % 64];
                        line[position[c]] = data[i];
                        position[c] = (position[c] + 1) % 64;
                        data[i] = out;
                        break;
                    }
                }
            }
        }
    }

    // Encodes the type as hundredths, so the phase a test reads tells which effect supplied it.
    float visualPhase() const override { return 0.01f * (float) static_cast<int> (effectType); }

    Type effectType;
    Kind kind;
    float value;
    bool poisoned = false;
    std::vector<float> delayLine;
    int position[2] {};
    int prepares = 0, resets = 0, processes = 0, lastChannels = 0;
    double lastBpm = 0.0;
    float secondChannelPeak = -1.0f;
};

// Types stand for test effects: 0 gain 2, 1 gain 0.5, 2 a 10-sample delay, 3 the constant 1,
// 4 the constant 3, 5 NaN on request; every other type gain 1.
std::shared_ptr<VondSlotDSP::Effect> makeTestEffect (Type type)
{
    using K = TestEffect::Kind;
    switch (static_cast<int> (type))
    {
        case 0: return std::make_shared<TestEffect> (type, K::gain, 2.0f);
        case 1: return std::make_shared<TestEffect> (type, K::gain, 0.5f);
        case 2: return std::make_shared<TestEffect> (type, K::delay, 10.0f);
        case 3: return std::make_shared<TestEffect> (type, K::constant, 1.0f);
        case 4: return std::make_shared<TestEffect> (type, K::constant, 3.0f);
        case 5: return std::make_shared<TestEffect> (type, K::poison, 0.0f);
        default: return std::make_shared<TestEffect> (type, K::gain, 1.0f);
    }
}

// Gives each test a fresh parameter tree, modulation engine and chain of test effects, with every
// on amount at 1. The chain starts unprepared, so a test can set types before prepare to avoid a
// crossfade or after it to start one.
struct ChainFixture : ::testing::Test
{
    ChainFixture()
    {
        chain.setParameterState (&processor.tree);
        for (auto& amount : engine.slotOnAmount)
            amount = 1.0f;
    }

    void run (int slot, juce::AudioBuffer<float>& buffer, double bpm = 120.0) { runOn (chain, slot, buffer, bpm); }

    void runOn (EffectChain& c, int slot, juce::AudioBuffer<float>& buffer, double bpm = 120.0)
    {
        c.processSlot (slot, buffer, processor.tree, engine, bpm, false, false, false, false, std::nullopt);
    }

    juce::AudioBuffer<float> runBlocks (int slot, int blocks, int blockSize, float inputValue, int channels = 2)
    {
        return runBlocksOn (chain, slot, blocks, blockSize, inputValue, channels);
    }

    // Feeds blocks of a constant through one slot and joins the outputs, so the sample index in
    // the result is the time since the first block. The chain keeps its state between calls, so a
    // later call goes on from where the earlier one ended.
    juce::AudioBuffer<float> runBlocksOn (EffectChain& c, int slot, int blocks, int blockSize, float inputValue, int channels = 2)
    {
        juce::AudioBuffer<float> out (channels, blocks * blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> block (channels, blockSize);
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), inputValue, blockSize);
            runOn (c, slot, block);
            for (int ch = 0; ch < channels; ++ch)
                out.copyFrom (ch, b * blockSize, block, ch, 0, blockSize);
        }
        return out;
    }

    void setBypass (int slot, bool on) { VondTest::setParameter (processor, VondEffects::slotBypassIdRef (slot), on ? 1.0f : 0.0f); }

    // The cast holds because the factory creates nothing but test effects. The slot must be
    // filled. After a type change an earlier reference means the outgoing effect, not the current
    // one.
    TestEffect& effect (int slot) { return static_cast<TestEffect&> (*chain.currentEffect (slot)); }

    // Declared before the chain, which is given a pointer to this tree; members are destroyed in
    // reverse order, so the tree outlives the chain.
    VondTest::LayoutProcessor processor;
    VondModulation::Engine engine;
    EffectChain chain { &makeTestEffect };
};

// Compares bits, so 0 and -0 differ and equal NaN patterns match. The second buffer must have at
// least the channels and samples of the first.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST_F (ChainFixture, TypeChangeCrossfadesOverTwentyMilliseconds)
{
    struct Row { double rate; int expectedLength; int blockSize; };
    // 20 ms is 960 samples at 48000 Hz and 882 at 44100 Hz. At 1000 Hz it would be only 20, and
    // the expected 32 shows a lower bound on the length. The odd block sizes make the fade end
    // inside a block.
    const Row rows[] = { { 48000.0, 960, 256 }, { 44100.0, 882, 100 }, { 1000.0, 32, 7 } };

    for (const auto& row : rows)
    {
        EffectChain c { &makeTestEffect };
        c.setParameterState (&processor.tree);
        c.setSlotType (0, Type (3));   // constant 1
        c.prepare (row.rate, row.blockSize);
        ASSERT_EQ (c.getSwitchLength(), row.expectedLength);

        c.setSlotType (0, Type (4));   // constant 3: out = 1 + 2 w
        // Enough blocks to run past the end of the fade: for 960 samples and blocks of 256 this
        // gives 5 blocks, or 1280 samples.
        const int blocks = (row.expectedLength + 64) / row.blockSize + 1;
        const auto out = runBlocksOn (c, 0, blocks, row.blockSize, 0.0f);
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // The weight at sample 0 is 0, so the first sample is still wholly the old effect.
            // Halfway, at sample 480 of 960, it is 0.5 and the output is 2.
            const float w = std::min ((float) i / (float) row.expectedLength, 1.0f);
            ASSERT_NEAR (out.getSample (0, i), 1.0f + 2.0f * w, 1.0e-5f) << "rate " << row.rate << ", sample " << i;
            ASSERT_NEAR (out.getSample (1, i), 1.0f + 2.0f * w, 1.0e-5f) << "rate " << row.rate << ", sample " << i;
        }
    }
}

TEST_F (ChainFixture, TypeChangeBeforeTheFirstPrepareHasNoCrossfade)
{
    chain.setSlotType (0, Type (3));
    chain.setSlotType (0, Type (4));
    chain.prepare (48000.0, 256);
    const auto out = runBlocks (0, 1, 256, 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 3.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 255), 3.0f);
    // The replaced effect is still held as the previous one, although no crossfade uses it.
    EXPECT_EQ (chain.previousEffect (0)->type(), Type (3));
}

TEST_F (ChainFixture, ZeroSampleBlocksAndOversizedBlocksDuringACrossfade)
{
    chain.setSlotType (0, Type (3));
    chain.prepare (48000.0, 256);
    chain.setSlotType (0, Type (4));

    juce::AudioBuffer<float> empty (2, 0);
    run (0, empty);   // leaves the crossfade where it is
    auto out = runBlocks (0, 1, 256, 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
    // At sample 255 of a 960-sample fade the output is about 1.531. An empty block that moved the
    // fade would shift this value.
    EXPECT_NEAR (out.getSample (0, 255), 1.0f + 2.0f * 255.0f / 960.0f, 1.0e-5f);

    // A block longer than the scratch buffer ends the crossfade at once.
    chain.setSlotType (0, Type (3));
    // One sample over the guaranteed scratch size. Output of 1 from its first sample means the new
    // effect alone is heard, where a fade would begin at the old constant 3. The block after it
    // checks that the fade does not resume.
    juce::AudioBuffer<float> huge (2, EffectChain::scratchCapacityMinimum + 1);
    huge.clear();
    run (0, huge);
    EXPECT_FLOAT_EQ (huge.getSample (0, 0), 1.0f);
    out = runBlocks (0, 1, 256, 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);
}

TEST_F (ChainFixture, SameTypeAgainDoesNothingButAnEmptySlotIsFilled)
{
    chain.setSlotType (2, Type (0));
    // Keeping the pointer lets the test tell the same object from a new one of equal type. The
    // reset count shows that the object was not restarted either.
    auto before = chain.currentEffect (2);
    const int resets = effect (2).resets;
    chain.setSlotType (2, Type (0));
    EXPECT_EQ (chain.currentEffect (2), before);
    EXPECT_EQ (effect (2).resets, resets);

    // Valid slots are 0 to 9. Both calls must be ignored rather than moved to the nearest slot.
    chain.setSlotType (-1, Type (1));
    chain.setSlotType (10, Type (1));
    EXPECT_EQ (chain.currentEffect (5), nullptr);   // untouched, still empty before prepare

    chain.prepare (48000.0, 256);                   // fills empty slots with their rack types
    for (int s = 0; s < EffectChain::numSlots; ++s)
        ASSERT_NE (chain.currentEffect (s), nullptr);
    // An empty slot receives the type with its own index, while slot 2 keeps the type chosen
    // before prepare.
    EXPECT_EQ (chain.slotType (5), Type (5));
    EXPECT_EQ (chain.slotType (2), Type (0));
}

TEST_F (ChainFixture, BypassCutsAtOnceAndRampsBackInFromDry)
{
    chain.prepare (48000.0, 256);   // slot 0 holds gain 2
    ASSERT_EQ (chain.getRampLength(), 720);
    // Runs the slot with bypass off first, so the cut below is tested on a slot that was already
    // processing.
    runBlocks (0, 2, 256, 1.0f);

    setBypass (0, true);
    auto input = VondTest::makeNoise (256);
    juce::AudioBuffer<float> block;
    block.makeCopyOf (input);
    run (0, block);
    EXPECT_TRUE (identical (block, input)) << "a bypassed slot leaves the block bit-identical";
    const int processed = effect (0).processes;

    setBypass (0, false);
    // Four blocks are 1024 samples, which covers the 720-sample ramp and some time at full level.
    const auto out = runBlocks (0, 4, 256, 1.0f);   // wet = 2, dry = 1: out = 1 + g
    EXPECT_EQ (effect (0).processes, processed + 4);
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // The ramp takes its first step on sample 0, hence i + 1. At sample 359 g is 0.5 and the
        // output 1.5; from sample 719 on it stays at 2.
        const float g = std::min ((float) (i + 1) / 720.0f, 1.0f);
        ASSERT_NEAR (out.getSample (0, i), 1.0f + g, 1.0e-4f) << "sample " << i;
    }

    setBypass (0, true);
    block.makeCopyOf (input);
    run (0, block);
    EXPECT_TRUE (identical (block, input)) << "switching bypass on cuts at once";
}

TEST_F (ChainFixture, ModulatedIoIgnoresBypassAndBlendsByTheOnAmount)
{
    chain.prepare (48000.0, 256);
    setBypass (0, true);
    engine.slotIoModulated[0] = true;
    engine.slotOnAmount[0] = 0.25f;
    // The 2048 samples leave the ramp time to settle. With gain 2 the output is then 0.75 * 1 +
    // 0.25 * 2 = 1.25, although bypass is on.
    const auto out = runBlocks (0, 8, 256, 1.0f);    // ramps from 1 down to 0.25
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 1.25f, 1.0e-4f);

    // Without the clamp the blend would settle at 1 + 7 = 8 instead of 2.
    engine.slotOnAmount[0] = 7.0f;                   // clamped to 1
    const auto full = runBlocks (0, 8, 256, 1.0f);
    EXPECT_NEAR (full.getSample (1, full.getNumSamples() - 1), 2.0f, 1.0e-4f);
}

TEST_F (ChainFixture, ResetRequestResetsCurrentAndOutgoingBeforeTheBlockAndWaitsWhileBypassed)
{
    chain.prepare (48000.0, 256);
    chain.setSlotType (1, Type (2));                 // delay; the outgoing gain 0.5 stays as previous
    // These 512 samples are shorter than the 960-sample fade, so the outgoing effect is still in
    // use, and they fill the delay line with ones.
    runBlocks (1, 2, 256, 1.0f);

    auto& current = effect (1);
    auto& previous = static_cast<TestEffect&> (*chain.previousEffect (1));
    // Earlier calls may already have reset the effects, so the test counts from here.
    const int currentResets = current.resets, previousResets = previous.resets;

    setBypass (1, true);
    // The request is made while the slot is bypassed. It has to stay pending and take effect with
    // the first block after bypass ends.
    chain.requestReset (1);
    runBlocks (1, 1, 256, 1.0f);
    EXPECT_EQ (current.resets, currentResets) << "a bypassed slot does not advance";

    setBypass (1, false);
    // Without the reset the delay would still play the ones it was fed, and they would be heard in
    // the first 10 samples.
    auto impulse = VondTest::makeImpulse (256, 2, 0, 1.0f);
    engine.slotOnAmount[1] = 1.0f;
    run (1, impulse);
    EXPECT_EQ (current.resets, currentResets + 1);
    EXPECT_EQ (previous.resets, previousResets + 1);
    // The delay line was cleared before the block: the first 10 samples are pure silence
    // from the delay's side (what remains is the dry share of the bypass-off ramp).
    EXPECT_NEAR (impulse.getSample (0, 5), 0.0f, 1.0e-7f);
}

TEST_F (ChainFixture, OrderChangesArriveWholeAndBadOrdersAreIgnored)
{
    const EffectChain::Order identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    EXPECT_EQ (chain.getOrder(), identity);

    const EffectChain::Order reversed { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
    chain.setOrder (reversed);
    EXPECT_EQ (chain.getOrder(), reversed);

    // The first order repeats 0 and omits 1; the others hold 10 and -1, which lie outside 0 to 9.
    // The reversed order must remain in full after each, with no entry taken over.
    const EffectChain::Order bad[] = { { 0, 0, 2, 3, 4, 5, 6, 7, 8, 9 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10 }, { -1, 1, 2, 3, 4, 5, 6, 7, 8, 9 } };
    for (const auto& order : bad)
    {
        chain.setOrder (order);
        EXPECT_EQ (chain.getOrder(), reversed);
    }
}

TEST_F (ChainFixture, OrderDecidesWhatTheSlotsDoToTheSignal)
{
    // Slot 0 a 10-sample delay, slot 1 gain 2: either order gives the same result for a pure
    // gain and delay, so slot 1 is made the constant 3, which hides whatever came before it.
    chain.setSlotType (0, Type (2));
    chain.setSlotType (1, Type (4));
    chain.prepare (48000.0, 256);

    // Sends silence through slots 0 and 1 in the chain's current order, so whatever is heard comes
    // from the constant and its place relative to the delay.
    auto runChain = [this] {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        for (const int slot : chain.getOrder())
            if (slot < 2)   // the other slots hold constants of their own
                run (slot, block);
        return block;
    };

    chain.setOrder ({ 1, 0, 2, 3, 4, 5, 6, 7, 8, 9 });   // constant, then delay: 10 samples of 0 first
    auto a = runChain();
    EXPECT_FLOAT_EQ (a.getSample (0, 9), 0.0f);
    EXPECT_FLOAT_EQ (a.getSample (0, 10), 3.0f);

    // The delay line still holds the constant from the run above, but the constant effect now
    // comes last and overwrites it.
    chain.setOrder ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });   // delay, then constant
    auto b = runChain();
    EXPECT_FLOAT_EQ (b.getSample (0, 0), 3.0f);
}

TEST_F (ChainFixture, MonoBlockGivesTheOutgoingEffectACleanSecondChannel)
{
    chain.prepare (48000.0, 256);
    chain.setSlotType (0, Type (6));                 // gain 1; outgoing gain 2 sees stereo noise
    // Stereo noise during the fade leaves audio in the second scratch channel, which the mono
    // block below must not expose.
    auto noise = VondTest::makeNoise (256);
    run (0, noise);

    chain.setSlotType (0, Type (7));                 // outgoing is now the gain-1 effect
    auto& outgoing = static_cast<TestEffect&> (*chain.previousEffect (0));
    auto mono = VondTest::makeNoise (256, 1, 0.5f, 5);
    run (0, mono);
    // The outgoing effect is handed two channels even for a mono block, while the current effect
    // sees the single channel of the block itself.
    EXPECT_EQ (outgoing.lastChannels, 2);
    EXPECT_EQ (outgoing.secondChannelPeak, 0.0f) << "stale audio in the second scratch channel";
    EXPECT_EQ (effect (0).lastChannels, 1);
}

TEST_F (ChainFixture, NonFiniteAudioIsSilencedForTheBlockAndDoesNotLatch)
{
    chain.setSlotType (0, Type (5));
    chain.prepare (48000.0, 256);
    runBlocks (0, 1, 256, 0.5f);

    effect (0).poisoned = true;                      // the effect starts to emit NaN
    const int resets = effect (0).resets;
    auto out = runBlocks (0, 1, 256, 0.5f);
    // The whole block must be silent, not just the bad samples. The chain also resets the effect,
    // which clears the poisoned flag, so the next block passes 0.5 again.
    EXPECT_TRUE (VondTest::bitExactSilence (out));
    EXPECT_EQ (effect (0).resets, resets + 1);
    out = runBlocks (0, 1, 256, 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f) << "the reset cleared the fault";

    // NaN and infinity from the host.
    chain.setSlotType (3, Type (2));
    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        auto block = VondTest::makeNoise (256);
        block.setSample (1, 77, bad);
        run (3, block);
        EXPECT_TRUE (VondTest::allFinite (block));
        auto next = VondTest::makeNoise (256);
        run (3, next);
        EXPECT_TRUE (VondTest::allFinite (next));
    }
}

TEST_F (ChainFixture, TempoReachesTheEffectsThroughTheGuard)
{
    chain.prepare (48000.0, 256);
    struct Row { double host, expected; };
    // Values that are no usable tempo become 120 and are not moved to the nearest bound: -5 gives
    // 120, while 5 is a real tempo below the range and gives 20.
    const Row rows[] = { { 128.0, 128.0 }, { 0.0, 120.0 }, { -5.0, 120.0 }, { std::nan (""), 120.0 },
                         { std::numeric_limits<double>::infinity(), 120.0 }, { 5.0, 20.0 }, { 1000.0, 400.0 } };
    for (const auto& row : rows)
    {
        juce::AudioBuffer<float> block (2, 16);
        block.clear();
        run (4, block, row.host);
        EXPECT_EQ (effect (4).lastBpm, row.expected) << "host tempo " << row.host;
    }
}

TEST_F (ChainFixture, VisualPhaseClampsTheSlot)
{
    EXPECT_EQ (chain.getSlotVisualPhase (3), 0.0f);    // empty slot
    chain.prepare (48000.0, 256);
    // After prepare slot n holds type n, so the phase names the slot that was read: -5 goes to
    // slot 0 with phase 0, and 12 goes to slot 9 with 0.09.
    EXPECT_FLOAT_EQ (chain.getSlotVisualPhase (-5), 0.0f);
    EXPECT_FLOAT_EQ (chain.getSlotVisualPhase (12), 0.09f);
    EXPECT_FLOAT_EQ (chain.getSlotVisualPhase (7), 0.07f);
}

TEST_F (ChainFixture, ProcessingAllocatesAndFreesNothingWhileTypesChange)
{
    chain.prepare (48000.0, 256);
    setBypass (2, true);
    engine.slotOnAmount[1] = 0.5f;
    auto block = VondTest::makeNoise (256);
    // One pass through all slots before counting begins, so first-use work is not measured.
    for (const int slot : chain.getOrder())
        run (slot, block);

    for (int round = 0; round < 4; ++round)
    {
        // Each slot gets a type different from the one it holds, so all ten start a crossfade in
        // each round. Effects are created here, outside the counted scope.
        for (int s = 0; s < EffectChain::numSlots; ++s)
            chain.setSlotType (s, Type ((s + round + 1) % 8));   // retires records on this thread

        // Counting starts after the type changes. The eight blocks make 2048 samples, so the scope
        // covers the 960-sample fades, their end and the blocks after them. Here b also picks the
        // slot to reset.
        const VondTest::ScopedAllocationCounter counter;
        for (int b = 0; b < 8; ++b)
        {
            chain.requestReset (b);
            for (const int slot : chain.getOrder())
                run (slot, block);
        }
        // Wraps the first channel of the existing block instead of allocating audio of its own, so
        // it adds nothing to the count.
        juce::AudioBuffer<float> mono (block.getArrayOfWritePointers(), 1, 256);
        run (0, mono);
        chain.reset();
        EXPECT_EQ (counter.allocations(), 0u) << "round " << round;
        EXPECT_EQ (counter.frees(), 0u) << "round " << round;
    }
}

// The chain hands every effect the host's tempo through one guard: 120 BPM when it is not a
// finite positive number, else clamped to 20..400 BPM. A playing TRANCE GATE at "1/16" shows
// the tempo it was given: its clock advances bpm / 60 x 4 steps per second.
TEST (EffectChain, EveryEffectRunsAtTheGuardedHostTempo)
{
    VondTest::ChainRig rig;
    constexpr int slot = 4;
    rig.chain.setSlotType (slot, VondEffects::Type::tranceGate);
    rig.chain.prepare (48000.0, 480);
    // The gate is the real effect here, not a test one, so its clock shows the tempo after the
    // guard.
    VondTest::setSlotValues (rig.processor, slot, VondEffects::Type::tranceGate, { { "mix", 1.0f } });

    struct Row { double host, used; };
    const Row rows[] { { 120.0, 120.0 }, { 87.5, 87.5 }, { 20.0, 20.0 }, { 400.0, 400.0 }, { 19.0, 20.0 }, { 1.0, 20.0 },
                       { 1000.0, 400.0 }, { 0.0, 120.0 }, { -60.0, 120.0 }, { std::nan (""), 120.0 },
                       { std::numeric_limits<double>::infinity(), 120.0 } };
    for (const auto& row : rows)
    {
        // Sets the clock back to the start, so the position read below counts the steps of this
        // row alone.
        rig.chain.reset();
        // 100 blocks of 480 samples are 48000 samples. At 120 BPM the clock should then stand at 8
        // steps, and at the upper limit of 400 BPM at about 26.67.
        for (int b = 0; b < 100; ++b)   // one second
        {
            auto block = VondTest::makeConstant (480, 0.5f);
            rig.chain.processSlot (slot, block, rig.processor.tree, rig.engine, row.host, false, false, true, false, std::nullopt);
        }
        // The raw pointer stays valid because the chain still holds the effect and its type does
        // not change in the loop.
        const auto* gate = dynamic_cast<VondSlotDSP::TranceGateEffect*> (rig.chain.currentEffect (slot).get());
        ASSERT_NE (gate, nullptr);
        EXPECT_NEAR (gate->clockPosition(), row.used / 60.0 * 4.0, 1e-6) << "host tempo " << row.host;
    }
}
