// The audio thread's side of the table: mappings with pickup, boolean targets, pitch bend,
// learn capture and the moved counters.

#include "midi/MidiTestRig.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using VondMidiCc::Slot;

namespace
{
// Each test gets a fresh fixture, so slots, counters and learn state never carry over. The
// reference binds to a member of rig, which must therefore stay declared first.
struct MidiApply : ::testing::Test
{
    VondTest::MidiRig rig;
    VondMidiCc::ControllerTable& table = rig.table;

    juce::RangedAudioParameter& parameter (const juce::String& id) { return rig.processor.parameter (id); }
    // Counts moves per parameter, not per slot, and keeps adding up within a test, so the tests
    // either zero it or compare it with an earlier reading.
    int moved (const juce::String& id) const { return table.getMovedCount (rig.index (id)); }
    // Writes through the same state tree the rig's processor holds, with no undo manager. Passing
    // Slot {} clears the slot.
    void assign (int slot, Slot s) { table.setMidiCcSlot (slot, s, rig.state(), nullptr); }
};
} // namespace

TEST_F (MidiApply, PickupWaitsUntilTheControllerReachesOrCrossesTheValue)
{
    auto& gain = parameter ("inputDb");
    struct Case
    {
        const char* name;
        std::vector<int> waiting;  // values that must not move the parameter
        int catching;              // the value that picks it up
    };
    // The start value 0.2 lies at 25.4 on the 0..127 scale. The value 25 is only 0.4 of a step
    // away, while 10 and 100 are far off and catch because the previous value (89 or 5) was on the
    // other side.
    const Case cases[] = {
        { "within one step", { 114, 102, 89 }, 25 },
        { "crossing from above", { 114, 102, 89 }, 10 },
        { "crossing from below", { 0, 5 }, 100 },
    };

    for (const auto& c : cases)
    {
        gain.setValueNotifyingHost (0.2f);
        assign (0, rig.slot ("inputDb", 7, 0, true));  // a changed word resets the pickup
        // Read back from the parameter, so the check below does not depend on how it rounds 0.2.
        const float start = gain.getValue();

        for (int v : c.waiting)
            rig.controlChange (7, v);
        EXPECT_FLOAT_EQ (gain.getValue(), start) << c.name;
        EXPECT_EQ (moved ("inputDb"), 0) << c.name;

        rig.controlChange (7, c.catching);
        EXPECT_NEAR (gain.getValue(), c.catching / 127.0f, 1.0e-4f) << c.name;

        // Engaged: every later value applies, however far.
        rig.controlChange (7, 127);
        EXPECT_NEAR (gain.getValue(), 1.0f, 1.0e-4f) << c.name;
        // The two moves are the catching value and 127; values that only waited are not counted.
        EXPECT_EQ (moved ("inputDb"), 2) << c.name;

        // Clearing the slot makes the next case's assignment a changed word again. Without it the
        // same word would be written over itself and the pickup could stay engaged.
        assign (0, Slot {});
        table.midiMovedCounters[(size_t) rig.index ("inputDb")] = 0;
    }

    // Without pickup the first value applies at once; a version change (another slot edited)
    // puts a pickup slot back to waiting.
    gain.setValueNotifyingHost (0.2f);
    assign (1, rig.slot ("inputDb", 8, 0, false));
    rig.controlChange (8, 120);
    EXPECT_NEAR (gain.getValue(), 120.0f / 127.0f, 1.0e-4f);

    // The parameter now stands at 120. 127 is above it and seven steps away, so it waits; 30 is
    // below it, so the pair 127, 30 passes over the value and catches.
    assign (2, rig.slot ("inputDb", 9, 0, true));
    rig.controlChange (9, 127);
    EXPECT_NEAR (gain.getValue(), 120.0f / 127.0f, 1.0e-4f) << "first value on the far side waits";
    rig.controlChange (9, 30);
    EXPECT_NEAR (gain.getValue(), 30.0f / 127.0f, 1.0e-4f) << "crossed from above";
    // This edit touches another slot, parameter and controller, yet it sends slot 2 back to
    // waiting. The pickup had been engaged at 30, where 127 would otherwise have applied directly.
    assign (5, rig.slot ("outputDb", 60));
    rig.controlChange (9, 127);
    EXPECT_NEAR (gain.getValue(), 30.0f / 127.0f, 1.0e-4f) << "waiting again after the version change";
}

TEST_F (MidiApply, BooleanTargetsPitchBendChannelsAndDisabledSlots)
{
    auto& bypass = parameter ("inputBypass");
    // The switch point lies between 63 and 64. The first message already sets the parameter
    // although the slot asks for pickup.
    assign (0, rig.slot ("inputBypass", 20, 0, true));  // pickup does not apply to on/off
    rig.controlChange (20, 64);
    EXPECT_EQ (bypass.getValue(), 1.0f);
    rig.controlChange (20, 63);
    EXPECT_EQ (bypass.getValue(), 0.0f);

    // With invert the same threshold gives the opposite state: 64 switches off and 0 switches on.
    auto inverted = rig.slot ("inputBypass", 20);
    inverted.invert = true;
    assign (0, inverted);
    rig.controlChange (20, 64);
    EXPECT_EQ (bypass.getValue(), 0.0f);
    rig.controlChange (20, 0);
    EXPECT_EQ (bypass.getValue(), 1.0f);

    // Pitch bend: 14 bits, centre 8192 / 16383.
    auto& amount = parameter ("limiterAmount");
    // The bend code takes the place of a controller number. The slot keeps channel 0, which
    // accepts every channel, so the bend on channel 3 reaches it.
    assign (1, rig.slot ("limiterAmount", VondMidiCc::pitchBendCode));
    table.applyMidiCcMessage (juce::MidiMessage::pitchWheel (3, 8192));
    EXPECT_NEAR (amount.getValue(), 8192.0f / 16383.0f, 1.0e-3f);

    // Channel filter: slot on channel 2 ignores channel 3; two slots on one controller both move.
    auto& output = parameter ("outputDb");
    auto& input = parameter ("inputDb");
    // Starts at 0 so that a message wrongly let through by the channel filter would show: 100 on
    // channel 3 must move inputDb only.
    output.setValueNotifyingHost (0.0f);
    assign (2, rig.slot ("outputDb", 30, 2));
    assign (3, rig.slot ("inputDb", 30));
    rig.controlChange (30, 100, 3);
    EXPECT_EQ (output.getValue(), 0.0f);
    EXPECT_NEAR (input.getValue(), 100.0f / 127.0f, 1.0e-4f);
    rig.controlChange (30, 90, 2);
    EXPECT_NEAR (output.getValue(), 90.0f / 127.0f, 1.0e-4f);

    // A disabled slot is assigned but never applied.
    auto disabled = rig.slot ("outputDb", 31);
    disabled.enabled = false;
    assign (4, disabled);
    rig.controlChange (31, 5, 1);
    EXPECT_NEAR (output.getValue(), 90.0f / 127.0f, 1.0e-4f);

    // Other messages change nothing; a value the parameter already has is neither set nor counted.
    const int before = moved ("outputDb");
    // The note uses channel 2 and number 30, the same pair slot 2 listens to as a controller, so
    // only the message type keeps it from applying.
    table.applyMidiCcMessage (juce::MidiMessage::noteOn (2, 30, (juce::uint8) 100));
    EXPECT_EQ (moved ("outputDb"), before);
    // Slot 0 is still inverted and the bypass is already 1 from the last message. Values 0 and 1
    // are both below 64 and map to 1 again, so the count must stay put.
    const int bypassMoves = moved ("inputBypass");
    rig.controlChange (20, 0);
    rig.controlChange (20, 1);
    EXPECT_EQ (moved ("inputBypass"), bypassMoves);
}

TEST_F (MidiApply, LearnCapturesTheFirstControllerOnceAndMovesNothing)
{
    auto& input = parameter ("inputDb");
    // Controller 1 is mapped before learning starts, so the captured message would move inputDb if
    // it were also applied.
    assign (0, rig.slot ("inputDb", 1));
    input.setValueNotifyingHost (0.5f);
    table.armMidiLearn (rig.index ("outputDb"), 5);

    table.applyMidiCcMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    EXPECT_EQ (table.midiLearnCaptured.load(), -1) << "notes are not captured";

    rig.controlChange (1, 10, 4);
    EXPECT_NEAR (input.getValue(), 0.5f, 1.0e-4f) << "the captured message is not applied";
    // The capture packs slot, channel and controller into one number plus 1: 40960 + 1024 + 1 + 1
    // = 41986.
    EXPECT_EQ (table.midiLearnCaptured.load(), 5 * 8192 + 4 * 256 + 1 + 1);
    // Capturing disarms the audio side at once, which is why the repeat below applies normally.
    // The parameter being learned stays known until the capture is taken.
    EXPECT_EQ (table.midiLearnAudioSlot.load(), -1);
    EXPECT_EQ (table.currentMidiLearnParameter(), rig.index ("outputDb"));

    rig.controlChange (1, 10, 4);
    EXPECT_NEAR (input.getValue(), 10.0f / 127.0f, 1.0e-4f) << "the next message applies";

    // Taking the capture also empties it, so a second take returns -1.
    const auto capture = VondMidiCc::decodeCapture (table.takeMidiLearnCapture());
    ASSERT_TRUE (capture.has_value());
    EXPECT_EQ (capture->slot, 5);
    EXPECT_EQ (capture->channel, 4);
    EXPECT_EQ (capture->cc, 1);
    EXPECT_EQ (table.takeMidiLearnCapture(), -1);

    table.armMidiLearn (rig.index ("outputDb"), 7);
    table.applyMidiCcMessage (juce::MidiMessage::pitchWheel (16, 0));
    // Pitch bend is captured as code 128, one above the highest controller number: 57344 + 4096 +
    // 128 + 1 = 61569.
    EXPECT_EQ (table.midiLearnCaptured.load(), 7 * 8192 + 16 * 256 + 128 + 1);
}

TEST_F (MidiApply, AudioPathNeitherAllocatesNorFrees)
{
    // Every slot is filled, sharing controllers 0 to 3. Controller 2 falls on even slots only, so
    // every slot the test message matches uses pickup.
    for (int i = 0; i < VondMidiCc::numSlots; ++i)
        assign (i, rig.slot (rig.list[(size_t) (460 + i)]->getParameterID(), i % 4, 0, i % 2 == 0));

    const auto cc = juce::MidiMessage::controllerEvent (1, 2, 77);
    const auto bend = juce::MidiMessage::pitchWheel (1, 1000);
    // Learn is armed so that the first controller message takes the capture path and the later
    // ones take the mapping path, both inside the counted region.
    table.armMidiLearn (3, 3);

    // Counting starts only after the slots and messages are built, since that setup may allocate.
    VondTest::ScopedAllocationCounter counter;
    for (int round = 0; round < 50; ++round)
    {
        table.applyMidiCcMessage (cc.getRawData(), cc.getRawDataSize());
        table.applyMidiCcMessage (bend.getRawData(), bend.getRawDataSize());
        const juce::uint8 truncated[] = { 0xB0, 0x07 };
        // A control change cut off before its value byte.
        table.applyMidiCcMessage (truncated, 2);
    }
    EXPECT_EQ (counter.allocations(), 0u);
    EXPECT_EQ (counter.frees(), 0u);
}

TEST_F (MidiApply, MessageThreadEditsWhileTheAudioThreadApplies)
{
    // Meant for the thread-sanitiser build as much as for the plain one: the words, count and
    // version are the only shared state, and the audio side must always see whole words.
    std::atomic<bool> done { false };
    std::thread audio ([&] {
        const auto cc = juce::MidiMessage::controllerEvent (1, 3, 100);
        // Spins without pause to overlap the edits as often as possible; the flag is atomic
        // because the other thread sets it.
        while (! done.load())
            if (table.wantsMidiThisBlock())
                table.applyMidiCcMessage (cc.getRawData(), cc.getRawDataSize());
    });

    for (int round = 0; round < 300; ++round)
    {
        const int slot = round % VondMidiCc::numSlots;
        // Every third round clears a slot and the others map controller 3, the one the audio
        // thread sends, so slots appear and vanish while being applied.
        assign (slot, round % 3 == 0 ? VondMidiCc::Slot {} : rig.slot (rig.list[(size_t) (460 + slot)]->getParameterID(), 3));
        if (round % 50 == 0)
            table.syncMidiCcMappingsFromState (rig.state());
    }
    done = true;
    // Joining before the final check means no other thread touches the table while words and count
    // are compared.
    audio.join();

    table.syncMidiCcMappingsFromState (rig.state());
    int assigned = 0;
    for (const auto& word : table.midiCcTable)
        assigned += VondMidiCc::isAssigned (word.load()) ? 1 : 0;
    EXPECT_EQ (table.midiCcAssignedCount.load(), assigned);
}
