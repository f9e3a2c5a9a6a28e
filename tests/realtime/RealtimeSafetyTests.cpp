// The whole processBlock, with all ten slots busy, every matrix row routed and MIDI in the
// buffer, may neither allocate, free nor lock a mutex, from its very first block on. The
// allocation counter replaces operator new/delete; MutexInterposer.cpp (linked only into this
// executable) counts pthread_mutex_lock and pthread_mutex_trylock on the audio thread. Three
// runs give every effect type a turn, with and without mapped controllers moving parameters.

#include "MutexInterposer.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace
{
struct RtCase
{
    int run;                 // slot s gets type (run * 10 + s) % 24
    bool mappedControllers;  // mapped CCs in the MIDI buffer, not just notes
};

std::string subCaseName (const RtCase& c) { return c.mappedControllers ? "MappedControllers" : "NotesOnly"; }

class RealtimeSafety : public ::testing::TestWithParam<RtCase> {};

void setNormalised (VondMurvAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (value);
}

// A few slot values of the current types get random values, as a host automation lane would.
void moveSlotValues (VondMurvAudioProcessor& p, std::mt19937& rng, int count)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
    {
        const int s = (int) (rng() % 10);
        const auto type = VondEffects::clampType ((int) p.apvts.state[VondEffects::slotTypeIdRef (s)]);
        const auto& ids = VondEffects::slotParameterIds (s, type);
        if (! ids.empty())
            p.apvts.getParameter (ids[rng() % ids.size()])->setValueNotifyingHost (unit (rng));
    }
}
} // namespace

TEST_P (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocks)
{
    const auto c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int block = 256;
    std::mt19937 rng (31u + (unsigned) c.run);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    VondMurvAudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, block);
    for (int s = 0; s < 10; ++s)
    {
        const auto type = VondEffects::clampType ((c.run * 10 + s) % VondEffects::numTypes);
        p.setSlotType (s, type, false);
        for (const auto& id : VondEffects::slotParameterIds (s, type))
            p.apvts.getParameter (id)->setValueNotifyingHost (unit (rng));
        if (const auto& mix = VondEffects::slotParameterIdRef (s, type, "mix"); mix.isNotEmpty())
            setNormalised (p, mix, 1.0f);
    }
    for (int r = 0; r < 32; ++r)
    {
        setNormalised (p, VondParameters::modEnabled[r].get(), 1.0f);
        setNormalised (p, VondParameters::modSource[r].get(), unit (rng));
        setNormalised (p, VondParameters::modDestination[r].get(), unit (rng));
        setNormalised (p, VondParameters::modAmount[r].get(), r % 2 == 0 ? 0.0f : 1.0f);
    }

    // Four controllers: a slot mix, the output level, a matrix amount and a slot value.
    const auto firstType = VondEffects::clampType (c.run * 10 % VondEffects::numTypes);
    const juce::String targets[] = { VondEffects::slotParameterIdRef (1, VondEffects::clampType ((c.run * 10 + 1) % VondEffects::numTypes), "mix"),
                                     "outputDb", VondParameters::modAmount[3].get(),
                                     VondEffects::slotParameterIds (0, firstType).front() };
    int mapped = 0;
    for (const auto& id : targets)
    {
        const auto found = p.parameterIndexById.find (id);
        if (id.isEmpty() || found == p.parameterIndexById.end())
            continue;
        VondMidiCc::Slot slot;
        slot.cc = 20 + mapped;
        slot.channel = 0;
        slot.target = found->second;
        // Pickup on every other controller: the sweeping values below cross the parameter's
        // value, so both the waiting and the following path of pickup run.
        slot.pickup = mapped % 2 == 0;
        p.setMidiCcSlot (mapped++, slot);
    }
    ASSERT_GE (mapped, 3);
    p.prepareToPlay (rate, block);

    const auto noise = VondTest::makeNoise (block * 16, 2, 0.7f, 3);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    std::size_t allocations = 0, frees = 0, locks = 0;
    bool stackShown = false;
    for (int b = 0; b < 48; ++b)
    {
        if (b % 6 == 5)
            moveSlotValues (p, rng, 6);
        if (b % 3 == 2)
            p.midiCc.publishControllerMoves();   // the message thread's timer, between blocks

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + b % 24, (juce::uint8) 100), 3);
        midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (b + 23) % 24), block / 2);
        if (c.mappedControllers)
            for (int k = 0; k < mapped; ++k)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 20 + k, (b * 37 + k * 11) % 128), 10 + k * 40);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, (b % 16) * block, block);

        VondTest::ScopedAllocationCounter allocationCounter;
        VondTest::ScopedMutexLockCounter lockCounter;
        p.processBlock (buffer, midi);
        const auto blockLocks = lockCounter.locks();
        allocations += allocationCounter.allocations();
        frees += allocationCounter.frees();
        locks += blockLocks;
        if (blockLocks > 0 && ! stackShown)
        {
            lockCounter.printFirstLockStack();
            stackShown = true;
        }
        ASSERT_TRUE (VondTest::allFinite (buffer));
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (frees, 0u);
    EXPECT_EQ (locks, 0u);
}

INSTANTIATE_TEST_SUITE_P (AllTypes, RealtimeSafety,
                          ::testing::Values (RtCase { 0, false }, RtCase { 1, false }, RtCase { 2, false },
                                             RtCase { 0, true }, RtCase { 1, true }, RtCase { 2, true }),
                          [] (const auto& info) {
                              return "run" + std::to_string (info.param.run) + "_" + subCaseName (info.param);
                          });

#if defined(VOND_REALTIME_SANITIZER)
// The RealtimeSanitizer build checks processBlock as well, through VOND_NONBLOCKING: a play head
// that allocates when the block asks it for the position must end the process with the
// sanitizer's report. This keeps that build from passing with the checking lost.
TEST (RealtimeSanitizer, ReportsAnAllocationInsideProcessBlock)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct AllocatingPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            kept = std::malloc (64);
            std::free (kept);
            return {};
        }
        mutable void* volatile kept = nullptr;
    };

    EXPECT_DEATH (
        {
            VondMurvAudioProcessor p;
            p.setPlayConfigDetails (2, 2, 48000.0, 256);
            p.prepareToPlay (48000.0, 256);
            AllocatingPlayHead head;
            p.setPlayHead (&head);
            juce::AudioBuffer<float> buffer (2, 256);
            buffer.clear();
            juce::MidiBuffer midi;
            p.processBlock (buffer, midi);
        },
        "RealtimeSanitizer");
}
#endif
