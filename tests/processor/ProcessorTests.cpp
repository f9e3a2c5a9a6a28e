/*
 * Runs the processor as a host would and checks its state, names, routing and sound. Most audio
 * tests prepare a processor, set parameters in plain units and push a long buffer through it in
 * place, block by block, comparing samples or the state of the engine afterwards. Transport comes
 * from play heads that the tests move by hand. MIDI enters through the block callback, and its
 * effects are followed from the raw parameter values to the state tree, the listeners and the undo
 * history. Play heads and listeners live inside a test, so they have to be detached before they
 * are destroyed.
 */
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "dsp/effects/BeatRepeaterEffect.h"
#include "processor/OfflinePlayHead.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using VondTest::setPlain;
using VondTest::plain;
using Order = std::array<int, 10>;
// The order of a fresh chain, and also what a text that is not a valid order is read as.
constexpr Order identity { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };

// A play head the tests drive block by block.
struct TestPlayHead : juce::AudioPlayHead
{
    // An empty result stands for a host without transport information. With hasPpq off the
    // position is there but lacks its beat position, so code reading it has to cope with both
    // gaps.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! present)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        if (hasPpq)
            info.setPpqPosition (ppq);
        return info;
    }
    // The defaults describe a host that is present but stopped, at 120 bpm and at the start of the
    // song.
    bool present = true, playing = false, hasPpq = true;
    double bpm = 120.0, ppq = 0.0;
};

struct PreparedProcessor
{
    explicit PreparedProcessor (double rate = 48000.0, int block = 256)
        : sampleRate (rate), blockSize (block)
    {
        // The channel layout, rate and block size are announced first and the processor is
        // prepared with the same values. Blocks longer than the prepared size are not meant to be
        // run through it.
        processor.setPlayConfigDetails (2, 2, rate, block);
        processor.prepareToPlay (rate, block);
    }

    void run (juce::AudioBuffer<float>& buffer)
    {
        // Each block gets a fresh, empty MIDI buffer, so no event carries over from one block to
        // the next.
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    VondMurvAudioProcessor processor;
    double sampleRate;
    int blockSize;
};
} // namespace

TEST (Processor, ConstructionState)
{
    VondMurvAudioProcessor p;
    EXPECT_EQ (p.getName(), "VondMurv");
    EXPECT_EQ (p.getTailLengthSeconds(), 30.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_TRUE (p.hasEditor());

    EXPECT_EQ (p.apvts.state.getType().toString(), "VondMurvState");
    EXPECT_EQ (p.apvts.state["effectOrder"].toString(), "0,1,2,3,4,5,6,7,8,9");
    EXPECT_FALSE ((bool) p.apvts.state["limiterRandomLocked"]);
    // Fixed values such as the state version and the parameter count below make a change to the
    // state's format or to the parameter layout show up here.
    EXPECT_EQ ((int) p.apvts.state["vondStateVersion"], 24);
    for (int s = 0; s < 10; ++s)
    {
        EXPECT_EQ ((int) p.apvts.state[VondEffects::slotTypeIdRef (s)], s);
        EXPECT_EQ (p.displayNameForSlot (s), VondEffects::typeName (static_cast<VondEffects::Type> (s)));
    }

    EXPECT_EQ (p.parameterList.size(), 3260u);
    // The map has to give each parameter's position in the list, because MIDI mappings store that
    // index as their target.
    for (size_t i = 0; i < p.parameterList.size(); ++i)
        ASSERT_EQ (p.parameterIndexById.at (p.parameterList[i]->getParameterID()), (int) i);

    for (int s = 0; s < 10; ++s)
        for (int t = 0; t < 24; ++t)
        {
            // An effect type without a mix has an empty id here. The cached flag and the cached
            // value pointer must agree with it for all 240 pairs of slot and type, and the pointer
            // is null where there is no mix.
            const auto& mix = VondEffects::slotParameterIdRef (s, static_cast<VondEffects::Type> (t), "mix");
            EXPECT_EQ (p.slotHasMix[(size_t) s][(size_t) t], mix.isNotEmpty());
            EXPECT_EQ (p.slotMixValues[(size_t) s][(size_t) t] != nullptr, mix.isNotEmpty());
        }
}

TEST (Processor, OrderText)
{
    using P = VondMurvAudioProcessor;
    EXPECT_EQ (P::orderToString (identity), "0,1,2,3,4,5,6,7,8,9");
    const Order reversed { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };

    struct Case { const char* text; Order expected; };
    // Spaces and empty pieces are skipped, so "9,,8" still counts as two numbers. A repeated slot,
    // a missing one or the number 10 makes the text no permutation, and the default order is used.
    // "3x" is read by its leading digit as 3.
    const Case cases[] = {
        { "0,1,2,3,4,5,6,7,8,9", identity },
        { " 9 , 8 ,7,6,5,4,3,2,1,0 ", reversed },
        { "9,,8,7,6,5,4,3,2,1,0", reversed },
        { "0,0,2,3,4,5,6,7,8,9", identity },
        { "1,2,3,4,5,6,7,8,9", identity },
        { "0,1,2,3,4,5,6,7,8,10", identity },
        { "", identity },
        { "x,1,2,3,4,5,6,7,8,9", identity },
        { "3x,1,2,0,4,5,6,7,8,9", { 3, 1, 2, 0, 4, 5, 6, 7, 8, 9 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (P::orderFromString (c.text), c.expected) << "'" << c.text << "'";
}

TEST (Processor, OrderPropertyAndChain)
{
    VondMurvAudioProcessor p;
    const Order order { 2, 0, 1, 3, 4, 5, 6, 7, 8, 9 };
    // One call updates the stored text and the running chain together.
    p.setOrderProperty (order, &p.undoManager);
    EXPECT_EQ (p.apvts.state["effectOrder"].toString(), "2,0,1,3,4,5,6,7,8,9");
    EXPECT_EQ (p.chainOrder(), order);

    // Not a permutation: neither stored nor used.
    p.setOrderProperty ({ 0, 0, 1, 3, 4, 5, 6, 7, 8, 9 }, &p.undoManager);
    EXPECT_EQ (p.apvts.state["effectOrder"].toString(), "2,0,1,3,4,5,6,7,8,9");
    EXPECT_EQ (p.chainOrder(), order);

    // Writing the property directly, as an undo does, changes the state alone; the sync call then
    // carries the order over to the chain.
    p.apvts.state.setProperty ("effectOrder", "9,8,7,6,5,4,3,2,1,0", nullptr);
    p.syncOrderFromStateProperty();
    EXPECT_EQ (p.chainOrder(), (Order { 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }));
}

TEST (Processor, SlotNamesCountOccurrencesInChainOrder)
{
    VondMurvAudioProcessor p;
    for (int s = 0; s < 3; ++s)
        p.setSlotType (s, VondEffects::Type::comb, true);
    // The numbers follow the position in the chain and not the slot index. With 2, 0, 1 in front,
    // slot 2 is COMB 1, slot 0 is COMB 2 and slot 1 is COMB 3.
    p.setOrderProperty ({ 2, 0, 1, 3, 4, 5, 6, 7, 8, 9 }, nullptr);

    EXPECT_EQ (p.displayNameForSlot (0), "COMB 2");
    EXPECT_EQ (p.displayNameForSlot (1), "COMB 3");
    EXPECT_EQ (p.displayNameForSlot (2), "COMB 1");
    // A type that occurs once gets no number.
    EXPECT_EQ (p.displayNameForSlot (3), "CORRODE");
    // A negative slot is clamped to 0 and gives that slot's name.
    EXPECT_EQ (p.displayNameForSlot (-4), "COMB 2");
}

TEST (Processor, SetSlotTypeKeepsOnlyMatchingRoutings)
{
    VondMurvAudioProcessor p;
    using VondParameters::modDestination;
    using VondParameters::modEnabled;
    const int slot = 8; // AFTERIMAGE DELAY
    const auto d = [] (int s, VondEffects::TargetKey k) { return (float) VondEffects::slotDestination (s, k); };

    // Each row routes to one destination and says whether the routing should outlive the change
    // from the delay to the reverb.
    struct Row { float destination; bool keptOnReverb; };
    const Row rows[] = {
        { d (slot, VondEffects::TargetKey::Mix), true },        // the reverb has a mix
        { d (slot, VondEffects::TargetKey::Time), false },      // ... but no delay time
        { d (slot, VondEffects::TargetKey::Io), true },         // every type has I|O
        { d (slot, VondEffects::TargetKey::Beat), false },
        { d (3, VondEffects::TargetKey::Mix), true },           // another slot
        { 1.0f, true }, { 2.0f, true }, { 794.0f, true },        // globals
    };
    // All routings are written and enabled before the change, so one call has to sort the ones to
    // keep from the ones to drop.
    for (int r = 0; r < (int) std::size (rows); ++r)
    {
        setPlain (p, modDestination[r].get(), rows[r].destination);
        setPlain (p, modEnabled[r].get(), 1.0f);
    }

    // The history is emptied so that the next check can see whether a change to the same type
    // opens a step.
    p.undoManager.clearUndoHistory();
    p.setSlotType (slot, VondEffects::Type::afterimageDelay, true);  // already that type
    EXPECT_FALSE (p.undoManager.canUndo());

    p.setSlotType (slot, VondEffects::Type::nullspaceReverb, true);
    EXPECT_EQ ((int) p.apvts.state[VondEffects::slotTypeIdRef (slot)], 9);
    EXPECT_EQ (p.chainSlotType (slot), VondEffects::Type::nullspaceReverb);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Swap slot effect");

    for (int r = 0; r < (int) std::size (rows); ++r)
    {
        // A dropped routing is both pointed at Off and disabled. A kept one retains its
        // destination number, since that number depends on the slot and the key and not on the
        // effect.
        EXPECT_EQ (plain (p, modDestination[r].get()), rows[r].keptOnReverb ? rows[r].destination : 0.0f) << "row " << r;
        EXPECT_EQ (plain (p, modEnabled[r].get()), rows[r].keptOnReverb ? 1.0f : 0.0f) << "row " << r;
    }

    // A Beat routing survives a change to BEAT REPEATER.
    setPlain (p, modDestination[0].get(), d (slot, VondEffects::TargetKey::Beat));
    p.setSlotType (slot, VondEffects::Type::beatRepeater, true);
    EXPECT_EQ (plain (p, modDestination[0].get()), d (slot, VondEffects::TargetKey::Beat));
}

TEST (Processor, ActiveDestinationsAndDisplayNames)
{
    VondMurvAudioProcessor p;
    std::vector<int> ids;
    p.activeDestinationIds (ids);
    ASSERT_EQ (ids.size(), 83u);
    // The list goes slot by slot and not by number: 704 is the I|O of the first slot and comes
    // before 56, and 705 opens the second slot.
    const std::vector<int> head { 0, 1, 2, 704, 56, 57, 58, 55, 95, 705, 120, 124, 125, 126, 160 };
    EXPECT_EQ (std::vector<int> (ids.begin(), ids.begin() + (long) head.size()), head);
    // The global MURV has a display name but is not in the list of active destinations.
    EXPECT_EQ (std::count (ids.begin(), ids.end(), 794), 0);

    EXPECT_EQ (p.destinationDisplayName (0), "Off");
    EXPECT_EQ (p.destinationDisplayName (1), "GLOBAL Input");
    EXPECT_EQ (p.destinationDisplayName (794), "GLOBAL MURV");
    // A number that belongs to no current target still gets a readable name, which keeps old
    // routings visible.
    EXPECT_EQ (p.destinationDisplayName (7), "Legacy target 7");
    EXPECT_EQ (p.destinationDisplayName (249), "Legacy target 249");
    EXPECT_EQ (p.destinationDisplayName (704), "APERTURE FILTER I|O");
    EXPECT_EQ (p.destinationDisplayName (56), "APERTURE FILTER CUTOFF");
    // The first slot does not hold a BEAT REPEATER here, yet its Beat destination has a general
    // name. Once the type fits, the effect's own spelling BEAT is used.
    EXPECT_EQ (p.destinationDisplayName (714), "APERTURE FILTER Beat");

    p.setSlotType (0, VondEffects::Type::beatRepeater, false);
    EXPECT_TRUE (p.destinationDisplayName (714).endsWith (" BEAT"));

    p.setSlotType (1, VondEffects::Type::timeSlicer, false);
    // The vector still holds the ids of the first call. The function has to replace them, or the
    // old 705 would remain and be counted.
    p.activeDestinationIds (ids);
    EXPECT_EQ (std::count (ids.begin(), ids.end(), 705), 0);   // a TIME SLICER slot offers nothing
}

TEST (Processor, BusLayouts)
{
    VondMurvAudioProcessor p;
    using Set = juce::AudioChannelSet;
    auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    // Input and output have to match and be mono or stereo; a mono input with a stereo output is
    // refused.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (Set::create5point1(), Set::create5point1())));
}

TEST (Processor, DefaultSoundIsBitExactDryAndAllocatesNothing)
{
    PreparedProcessor pp;
    auto input = VondTest::makeNoise (pp.blockSize * 20);
    auto buffer = input;

    for (int start = 0; start < buffer.getNumSamples(); start += pp.blockSize)
    {
        // The buffer refers to a stretch of the long one, so each block is processed in place
        // without a copy.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, pp.blockSize);
        // The count is taken in the eleventh block, when one-time work of the first blocks is
        // over. It covers the audio callback in its steady state.
        if (start == pp.blockSize * 10)
        {
            VondTest::ScopedAllocationCounter counter;
            pp.run (block);
            EXPECT_EQ (counter.allocations(), 0u);
            EXPECT_EQ (counter.frees(), 0u);
        }
        else
        {
            pp.run (block);
        }
    }

    // Every mix at 0, gains at 0 dB and the limiter idle: the output is the input, bit for bit.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << " " << i;
}

TEST (Processor, GainsAndBypasses)
{
    PreparedProcessor pp;
    setPlain (pp.processor, "inputDb", 6.0f);
    setPlain (pp.processor, "outputDb", -12.0f);
    auto buffer = VondTest::makeSine (1000.0, 48000.0, pp.blockSize, 2, 0.25f);
    const auto input = buffer;
    pp.run (buffer);
    // +6 dB at the input and -12 dB at the output make -6 dB, a factor of about 0.501.
    const float expected = std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (buffer.getSample (0, 100), input.getSample (0, 100) * expected, 1e-5f);

    // The bypassed output gives exact zeros from its first block on, so no fade from the previous
    // block is left in it.
    setPlain (pp.processor, "outputBypass", 1.0f);
    buffer = input;
    pp.run (buffer);
    EXPECT_TRUE (VondTest::bitExactSilence (buffer));
}

TEST (Processor, LimiterFollowsItsAmountOnlyWhenSomethingIsWet)
{
    PreparedProcessor pp;
    // At full amount the limiter would hold a sine of 0.9 well below its peak, which makes an
    // unchanged peak proof that it was left out.
    setPlain (pp.processor, "limiterAmount", 1.0f);
    auto loud = VondTest::makeSine (200.0, 48000.0, pp.blockSize * 8, 2, 0.9f);
    auto buffer = loud;
    for (int start = 0; start < buffer.getNumSamples(); start += pp.blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, pp.blockSize);
        pp.run (block);
    }
    EXPECT_NEAR (VondTest::peak (buffer), 0.9f, 1e-5f);  // every slot dry: no limiting

    // One slot at mix 0.5: threshold -12 dB, then a gain of 10^(-0.6) after the limiter's clip.
    setPlain (pp.processor, VondEffects::slotParameterIdRef (0, VondEffects::Type::apertureFilter, "mix"), 0.5f);
    buffer = loud;
    for (int start = 0; start < buffer.getNumSamples(); start += pp.blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, pp.blockSize);
        pp.run (block);
    }
    // 10^(-0.6) is about 0.251, far below the 0.9 of the input. The lower bound that follows rules
    // out passing the test with silence.
    EXPECT_LE (VondTest::peak (buffer), std::pow (10.0f, -0.6f) + 1e-4f);
    EXPECT_GT (VondTest::peak (buffer), 0.05f);
}

// The limiter's threshold and release follow the amount: T = -(amount^1.53 x 11.9) - 0.1 dB and
// 150 - 70 x amount ms, then the output is lowered by T. A transparent wet slot (a TRANCE GATE of
// depth 0) keeps it active; the framework's limiter set from the formulas is the reference.
TEST (Processor, LimiterThresholdAndReleaseFollowTheAmount)
{
    constexpr int block = 256;
    // 96 blocks are 24576 samples, a little over half a second at 48 kHz: 256 ms of loud signal
    // and 256 ms in which the limiter recovers.
    juce::AudioBuffer<float> input (2, block * 96);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        // Far above both thresholds (the first stage of the framework's limiter takes 4:1 above
        // -10 dB), then quiet: the second half shows the release.
        const float level = i < block * 48 ? 8.0f : 0.3f;
        const float v = level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 150.0 * i / 48000.0);
        input.setSample (0, i, v);
        input.setSample (1, i, v);
    }
    // The reference has to go through the same steps as the processor: the same block size, and
    // threshold and release set again before each block. Its start is part of the comparison too,
    // since the first samples are compared as well.
    auto throughLimiter = [&] (float thresholdDb, float releaseMs)
    {
        juce::dsp::Limiter<float> limiter;
        limiter.prepare ({ 48000.0, (juce::uint32) block, 2 });
        limiter.setRelease (45.0f);
        limiter.reset();
        auto out = input;
        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> part (out.getArrayOfWritePointers(), 2, start, block);
            juce::dsp::AudioBlock<float> audio (part);
            limiter.setThreshold (thresholdDb);
            limiter.setRelease (releaseMs);
            limiter.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }
        // The framework's limiter raises the signal by the inverse of its threshold, so this gain
        // brings the level back down to the threshold.
        out.applyGain (juce::Decibels::decibelsToGain (thresholdDb));
        return out;
    };
    // The largest difference of a single sample decides, so a short deviation is not hidden by an
    // average.
    auto maxDifference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float worst = 0.0f;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        return worst;
    };

    // For an amount of 0.5, 0.5^1.53 is about 0.346; times 11.9 plus 0.1 this gives about -4.22
    // dB, and 150 - 35 gives 115 ms. For 1.0 the results are -12 dB and 80 ms.
    const struct { float amount, thresholdDb, releaseMs; } rows[] { { 0.5f, -4.22107f, 115.0f }, { 1.0f, -12.0f, 80.0f } };
    for (const auto& row : rows)
    {
        PreparedProcessor pp (48000.0, block);
        pp.processor.setSlotType (0, VondEffects::Type::tranceGate, false);
        setPlain (pp.processor, "slot01_trancegate_mix", 1.0f);
        setPlain (pp.processor, "slot01_trancegate_depth", 0.0f);
        setPlain (pp.processor, "limiterAmount", row.amount);
        auto output = input;
        for (int start = 0; start < output.getNumSamples(); start += block)
        {
            juce::AudioBuffer<float> part (output.getArrayOfWritePointers(), 2, start, block);
            pp.run (part);
        }
        EXPECT_LT (maxDifference (output, throughLimiter (row.thresholdDb, row.releaseMs)), 1.0e-4f) << row.amount;
        // The signal tells the release apart: the default release of 150 ms would not match.
        EXPECT_GT (maxDifference (output, throughLimiter (row.thresholdDb, 150.0f)), 1.0e-3f) << row.amount;
        // A threshold half a decibel off must be told apart too; otherwise the close match above
        // would say little about the formula.
        EXPECT_GT (maxDifference (output, throughLimiter (row.thresholdDb + 0.5f, row.releaseMs)), 1.0e-3f) << row.amount;
    }
}

TEST (Processor, TransportStopFadesOutOverItsLength)
{
    // The fade lasts 25 ms: 1200 samples at 48 kHz, and 1102.5 rounded up to 1103 at 44.1 kHz.
    struct Case { double rate; int fadeLength; };
    for (const auto c : { Case { 48000.0, 1200 }, Case { 44100.0, 1103 } })
    {
        PreparedProcessor pp (c.rate, 512);
        TestPlayHead head;
        pp.processor.setPlayHead (&head);

        // One block is run while playing, because the fade is started by the change from playing
        // to stopped and not by being stopped.
        head.playing = true;
        auto buffer = VondTest::makeSine (440.0, c.rate, 512, 2, 0.5f);
        pp.run (buffer);
        EXPECT_TRUE (pp.processor.transportPlaying.load());

        head.playing = false;
        juce::AudioBuffer<float> out (2, 2048);
        // With a constant input of 1.0 each output sample is the fade's gain itself.
        for (int i = 0; i < 2048; ++i)
            out.setSample (0, i, 1.0f), out.setSample (1, i, 1.0f);
        for (int start = 0; start < 2048; start += 512)
        {
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, start, 512);
            pp.run (block);
        }
        EXPECT_FALSE (pp.processor.transportPlaying.load());
        // The gain is already one step down on the first sample (1199/1200 at 48 kHz) and reaches
        // exactly zero on the last sample of the fade.
        EXPECT_NEAR (out.getSample (0, 0), (float) (c.fadeLength - 1) / c.fadeLength, 1e-6f) << c.rate;
        EXPECT_EQ (out.getSample (0, c.fadeLength - 1), 0.0f) << c.rate;
        // The fade ends inside the third block, which runs from sample 1024 to 1535. What follows
        // it in that block stays silent, and the fourth block passes the signal again.
        EXPECT_EQ (out.getSample (0, c.fadeLength + 5), 0.0f) << c.rate;
        EXPECT_EQ (out.getSample (0, 2047), 1.0f) << c.rate;   // the blocks after the fade run normally
        // The play head is declared after the processor and so is destroyed before it; the
        // processor must not keep a pointer to it.
        pp.processor.setPlayHead (nullptr);
    }
}

TEST (Processor, OnsetDetectionAndHold)
{
    PreparedProcessor pp (48000.0, 64);
    // One sample in an otherwise silent block carries the level, so the engine has to work with
    // the block's peak and not with its average.
    auto block = [&] (float level)
    {
        auto b = VondTest::makeSilence (64);
        b.setSample (0, 10, level);
        pp.run (b);
    };
    // The hold state is internal; the engine's input level follows the input peak.
    block (0.1f);
    EXPECT_NEAR (pp.processor.modulationEngine.inputLevel, 0.1f, 1e-6f);
    for (int i = 0; i < 9; ++i)
        block (0.0f);
    // Each silent block multiplies the level by 0.94; after nine of them 0.1 has fallen to about
    // 0.057.
    EXPECT_NEAR (pp.processor.modulationEngine.inputLevel, 0.1f * std::pow (0.94f, 9.0f), 1e-6f);
}

// The block callback's onset reaches the slots: a BEAT REPEATER with probability 1 starts a new
// capture on every onset it is handed (its loops are 8 ms, so it is idle again before each hit).
// The detector reports a hit of -20 dBFS after quiet, holds for 45 ms after a report, and
// refuses a hit while its follower has not fallen below -26.85 dBFS.
TEST (Processor, OnsetsReachTheSlotsAfterTheFollowerAndTheHold)
{
    struct Hit { int block; float level; bool reported; };
    struct Case { const char* name; std::vector<Hit> hits; float background; };
    // 64-sample blocks at 48 kHz: a block is 1.33 ms; hits start at block 100.
    const Case cases[] {
        { "a hit after silence", { { 100, 0.1f, true } }, 0.0f },
        { "15 ms later: held although the follower has fallen", { { 100, 0.1f, true }, { 111, 0.1f, false } }, 0.0f },
        { "50 ms later: reported again", { { 100, 0.1f, true }, { 138, 0.1f, true } }, 0.0f },
        { "after a loud passage: the follower is still high", { { 100, 0.1f, false } }, 0.3f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor pp (48000.0, 64);
        OfflinePlayHead transport (48000.0, 120.0, true);
        pp.processor.setPlayHead (&transport);
        pp.processor.setSlotType (0, VondEffects::Type::beatRepeater, false);
        // With timing 0 and a length of 8 ms a loop takes six blocks. One repeat and a probability
        // of 1 leave nothing to chance, so whether a capture starts depends on the onset alone.
        for (const auto& [key, value] : std::vector<std::pair<const char*, float>> {
                 { "mix", 1.0f }, { "timing", 0.0f }, { "length", 8.0f }, { "repeats", 1.0f }, { "probability", 1.0f } })
            setPlain (pp.processor, VondEffects::slotParameterIdRef (0, VondEffects::Type::beatRepeater, key), value);
        // The effect is looked up afresh at each use, and the cast gives null if the slot holds
        // another type, which the assertion in the loop catches.
        auto repeater = [&] { return dynamic_cast<VondSlotDSP::BeatRepeaterEffect*> (pp.processor.effectChain.currentEffect (0).get()); };

        size_t next = 0;
        for (int b = 0; b <= c.hits.back().block; ++b)
        {
            auto block = VondTest::makeSilence (64);
            // The background runs from block 30 up to the first hit, about 93 ms, and stops there,
            // so the hit itself stands in a silent block.
            const bool loud = b >= 30 && b < c.hits.front().block;
            // The sign changes with each sample, which gives a steady peak without a constant
            // offset.
            for (int i = 0; i < 64; ++i)
                block.setSample (0, i, loud ? c.background * (i % 2 == 0 ? 1.0f : -1.0f) : 0.0f);
            const bool hit = next < c.hits.size() && c.hits[next].block == b;
            if (hit)
                block.setSample (0, 10, c.hits[next].level);
            ASSERT_NE (repeater(), nullptr);
            // A capture still running from before would look the same as one started by this hit,
            // so the check after the block would prove nothing.
            if (hit)
                ASSERT_FALSE (repeater()->isCapturing()) << "still capturing before the hit at block " << b;
            pp.run (block);
            // The play head does not move by itself; it has to be advanced by the length of each
            // block.
            transport.samples += 64;
            if (hit)
                EXPECT_EQ (repeater()->isCapturing(), c.hits[next++].reported) << "hit at block " << b;
        }
        pp.processor.setPlayHead (nullptr);
    }
}

TEST (Processor, DestructionStopsTheUpdateThreadQuickly)
{
    // The time covers construction and destruction. The inner braces end the processor's life
    // before the clock is read again, so a thread that has to be waited for would show in the
    // difference.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    {
        VondMurvAudioProcessor p;
    }
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 6500.0);
}

TEST (Processor, MidiMappingsAndLearnThroughTheBlockCallback)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    const int target = p.parameterIndexById.at ("outputBypass");

    VondMidiCc::Slot slot;
    slot.cc = 20;
    // Channel 0 listens to every channel: the messages below arrive on channel 3 and still reach
    // the target.
    slot.channel = 0;
    slot.target = target;
    // Without pickup the first message already takes effect, however far the controller is from
    // the parameter's present value.
    slot.pickup = false;
    p.setMidiCcSlot (0, slot);

    // The event sits at the start of a silent block, so it is handled by the same callback that
    // processes the audio.
    auto runWith = [&] (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        auto buffer = VondTest::makeSilence (pp.blockSize);
        p.processBlock (buffer, midi);
    };

    // A boolean target turns on at 64 and off at 63.
    runWith (juce::MidiMessage::controllerEvent (3, 20, 64));
    EXPECT_EQ (plain (p, "outputBypass"), 1.0f);
    // The count goes up once for the message that moved the target, which lets other code notice a
    // move without comparing values.
    EXPECT_EQ (p.midiCc.getMovedCount (target), 1);
    runWith (juce::MidiMessage::controllerEvent (3, 20, 63));
    EXPECT_EQ (plain (p, "outputBypass"), 0.0f);

    // Learn: the next controller is captured, not applied, and still moves the mod wheel.
    p.midiCc.armMidiLearn (p.parameterIndexById.at ("murv"), 5);
    runWith (juce::MidiMessage::controllerEvent (2, 1, 127));
    // The capture packs the 5 given when arming, channel 2 and controller 1 into one number, here
    // 41474. Taking it apart depends on the factors 8192 and 256.
    EXPECT_EQ (p.midiCc.takeMidiLearnCapture(), 5 * 8192 + 2 * 256 + 1 + 1);
    EXPECT_EQ (p.modulationEngine.modWheel, 1.0f);

    // Notes reach the engine.
    runWith (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    EXPECT_NEAR (p.modulationEngine.lastVelocity, 100.0f / 127.0f, 1e-6f);
}

// A mapped controller moves its parameter on the audio thread without the listener lock: the
// DSP's raw value changes within the block, while the state tree, the parameter's listeners and
// the undo history follow once the message thread takes the move.
TEST (Processor, MappedControllerReachesTheDspAtOnceAndListenersLater)
{
    PreparedProcessor pp;
    auto& p = pp.processor;

    // One parameter of each kind, each on its own controller.
    std::vector<juce::String> ids { "outputDb", "outputBypass" };
    // The first choice and the first integer parameter of the list are taken, so the test does not
    // depend on their names. The assertion on four ids fails if the layout has lost one of the
    // kinds.
    for (auto* parameter : p.parameterList)
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) != nullptr)
        {
            ids.push_back (parameter->getParameterID());
            break;
        }
    for (auto* parameter : p.parameterList)
        if (dynamic_cast<juce::AudioParameterInt*> (parameter) != nullptr)
        {
            ids.push_back (parameter->getParameterID());
            break;
        }
    ASSERT_EQ (ids.size(), 4u);

    // It records how often it was told and the last normalised value, which separates a missing
    // notice from a doubled one.
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override { ++calls; last = value; }
        void parameterGestureChanged (int, bool) override {}
        int calls = 0;
        float last = -1.0f;
    };
    // The vector gets its full size at once, since the parameters keep pointers to its elements
    // and a later growth would move them.
    std::vector<CountingListener> listeners (ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        VondMidiCc::Slot slot;
        slot.cc = 40 + (int) i;
        slot.target = p.parameterIndexById.at (ids[i]);
        slot.pickup = false;
        p.setMidiCcSlot ((int) i, slot);
        p.apvts.getParameter (ids[i])->addListener (&listeners[i]);
    }
    // Moves left from the setup are published and a new undo step is opened before the
    // measurement, so the later undo covers just the moves made by this test.
    p.midiCc.publishControllerMoves();
    p.undoManager.beginNewTransaction();

    // The tree keeps one child per parameter, found by its "id" property; its "value" is what undo
    // and saving work with.
    auto node = [&] (const juce::String& id) { return p.apvts.state.getChildWithProperty ("id", id); };
    std::vector<float> before;
    for (const auto& id : ids)
        before.push_back (*p.apvts.getRawParameterValue (id));

    juce::MidiBuffer midi;
    for (size_t i = 0; i < ids.size(); ++i)
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 40 + (int) i, 100), 0);
    auto buffer = VondTest::makeSilence (pp.blockSize);
    p.processBlock (buffer, midi);

    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* parameter = p.apvts.getParameter (ids[i]);
        // The raw value is what the DSP reads. It has to be new right after the block, while the
        // tree node checked further down still holds the old one.
        const float raw = *p.apvts.getRawParameterValue (ids[i]);
        EXPECT_NE (raw, before[i]) << ids[i];
        // The value the APVTS itself derives from the parameter, snapped for choices and ints.
        EXPECT_EQ (raw, parameter->convertFrom0to1 (parameter->getValue())) << ids[i];
        EXPECT_EQ (listeners[i].calls, 0) << ids[i] << ": no listener runs on the audio thread";
        EXPECT_EQ ((float) node (ids[i])["value"], before[i]) << ids[i];
    }

    // A state written before the timer fires carries the moves.
    juce::MemoryBlock saved;
    // The nodes are still old at this point, so writing the state has to bring in the pending
    // moves first; otherwise a save right after a controller move would lose it.
    p.writeState (saved);
    const auto xml = VondMurvAudioProcessor::openStateBlob (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto& id : ids)
    {
        const auto* param = xml->getChildByAttribute ("id", id);
        ASSERT_NE (param, nullptr) << id;
        EXPECT_EQ ((float) param->getDoubleAttribute ("value"), (float) *p.apvts.getRawParameterValue (id)) << id;
    }

    // This is the message thread's part: it hands the pending moves to the listeners and to the
    // tree. Afterwards the raw value, the parameter and the node agree.
    p.midiCc.publishControllerMoves();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto* parameter = p.apvts.getParameter (ids[i]);
        const float raw = *p.apvts.getRawParameterValue (ids[i]);
        EXPECT_EQ (listeners[i].calls, 1) << ids[i];
        EXPECT_EQ (listeners[i].last, parameter->getValue()) << ids[i];
        EXPECT_EQ ((float) node (ids[i])["value"], raw) << ids[i];
        EXPECT_EQ (raw, parameter->convertFrom0to1 (parameter->getValue())) << ids[i];
    }
    // With no new move waiting, a second publish must not call the listeners again.
    p.midiCc.publishControllerMoves();
    EXPECT_EQ (listeners[0].calls, 1) << "a move is told once";

    // The moves are one undo step, as a host's automation flush would be.
    p.undoManager.undo();
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ ((float) *p.apvts.getRawParameterValue (ids[i]), before[i]) << ids[i];

    // A controller message that lands while the message thread writes the node: the APVTS
    // answers the write by setting the parameter to the node's (older) value, and the move is
    // put back. The node's own listener runs before the APVTS's and stands in for the audio thread.
    struct MoveDuringWrite : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            // The flag is cleared before the message is applied, so the listener acts once even if
            // its own action leads to another write of the node.
            if (std::exchange (armed, false))
                processor->midiCc.applyMidiCcMessage (juce::MidiMessage::controllerEvent (1, 40, 5));
        }
        VondMurvAudioProcessor* processor = nullptr;
        bool armed = true;
    } moveDuringWrite;
    moveDuringWrite.processor = &p;

    midi.clear();
    // The value 90 is the move being published, and 5 is the one that arrives during the write.
    // They lie far apart, so the end value shows which one won.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 90), 0);
    p.processBlock (buffer, midi);
    // The listener is attached to this ValueTree object and not to the data it shares with others,
    // so the variable has to stay alive until the listener is removed.
    auto outputNode = node ("outputDb");
    outputNode.addListener (&moveDuringWrite);
    p.midiCc.publishControllerMoves();
    outputNode.removeListener (&moveDuringWrite);
    // A cleared flag shows that the late move really happened during the publish; without it the
    // next checks would prove nothing.
    EXPECT_FALSE (moveDuringWrite.armed);
    auto* output = p.apvts.getParameter ("outputDb");
    // 5/127 is about 0.039, while the move being published would have left about 0.709.
    EXPECT_NEAR (output->getValue(), 5.0f / 127.0f, 1.0e-3f) << "the later move stays";
    EXPECT_EQ ((float) *p.apvts.getRawParameterValue ("outputDb"), output->convertFrom0to1 (output->getValue()));
    EXPECT_EQ ((float) outputNode["value"], (float) *p.apvts.getRawParameterValue ("outputDb"));

    // The listeners are destroyed before the processor, as they were declared later, so the
    // parameters must let go of them first.
    for (size_t i = 0; i < ids.size(); ++i)
        p.apvts.getParameter (ids[i])->removeListener (&listeners[i]);
}

TEST (Processor, InputBypassKeepsTheTailsOfTheSlots)
{
    PreparedProcessor pp;
    auto& p = pp.processor;
    p.setSlotType (0, VondEffects::Type::nullspaceReverb, false);
    setPlain (p, VondEffects::slotParameterIdRef (0, VondEffects::Type::nullspaceReverb, "mix"), 1.0f);
    // The processor is prepared again after the slot has its new type, so the reverb starts from
    // the prepared rate and block size.
    p.prepareToPlay (pp.sampleRate, pp.blockSize);

    // 40 blocks of noise, about 213 ms, fill the reverb before the input is cut. The seed differs
    // in each block, so the noise does not repeat.
    for (int i = 0; i < 40; ++i)
    {
        auto burst = VondTest::makeNoise (pp.blockSize, 2, 0.5f, 100 + i);
        pp.run (burst);
    }

    setPlain (p, "inputBypass", 1.0f);
    auto block = VondTest::makeNoise (pp.blockSize, 2, 0.5f, 7);
    pp.run (block);
    EXPECT_GT (VondTest::rms (block, 0), 1.0e-3);      // the reverb's tail goes on
    EXPECT_TRUE (VondTest::allFinite (block));

    // The sources keep publishing while the output is bypassed.
    setPlain (p, "outputBypass", 1.0f);
    // 200 blocks are a little over a second, time enough for the LFO to leave its start. The
    // output has to be exactly silent in every one of them.
    for (int i = 0; i < 200; ++i)
    {
        auto silent = VondTest::makeSilence (pp.blockSize);
        pp.run (silent);
        ASSERT_TRUE (VondTest::bitExactSilence (silent));
    }
    // The processor still runs its modulation while muted; if the bypass returned early, the
    // published value would stand still.
    EXPECT_GT (p.modSourceValues[0].load(), 0.0f);    // LFO 1 (unipolar, synced) has moved
}

TEST (Processor, ReadsTheProfileAndMidiSettingsAtConstruction)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VondMurv");
    folder.createDirectory();

    {
        // The defaults can be seen only if no profile or settings file is there yet, so nothing
        // may leave such files behind before this test.
        VondMurvAudioProcessor fresh;
        EXPECT_EQ (fresh.randomProfile, VondRandom::Profile());
        EXPECT_FALSE (fresh.midiCc.saveMidiWithPresets);
        EXPECT_FALSE (fresh.midiCc.globalMidiMapEnabled);
    }

    VondRandom::Profile changed;
    // 0.125 is exact in binary, so the value can be compared exactly after its way through the
    // file.
    changed.allAmount[3] = 0.125f;
    ASSERT_TRUE (VondRandom::writeCurrentProfile (changed));
    ASSERT_TRUE (folder.getChildFile ("midi-settings.xml")
                     .replaceWithText ("<VondMurvMidiSettings saveWithPresets=\"1\"/>"));

    // The files are read when a processor is constructed, so a new one is needed after each change
    // to them.
    VondMurvAudioProcessor p;
    EXPECT_EQ (p.randomProfile.allAmount[3], 0.125f);
    EXPECT_TRUE (p.midiCc.saveMidiWithPresets);

    // The attribute is the same but the root element has another name, so the file is not taken as
    // settings and the default stays.
    folder.getChildFile ("midi-settings.xml").replaceWithText ("<SomethingElse saveWithPresets=\"1\"/>");
    VondMurvAudioProcessor other;
    EXPECT_FALSE (other.midiCc.saveMidiWithPresets);

    // Both files lie in the user's application data folder, outside the test. They are removed
    // here, as any processor constructed later would read them and start with changed settings.
    folder.getChildFile ("midi-settings.xml").deleteFile();
    VondRandom::currentProfileFile().deleteFile();
}
