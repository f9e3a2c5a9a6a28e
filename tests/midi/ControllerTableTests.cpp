// The controller table: packing, the state form, map trees and the learn fields.

#include "midi/MidiCcTable.h"
#include "midi/MidiTestRig.h"

#include <gtest/gtest.h>

using VondMidiCc::Slot;

namespace
{
juce::ValueTree mapSlot (const juce::String& targetId, juce::var cc, juce::var channel = 0)
{
    juce::ValueTree s (VondMidiCc::midiSlotType);
    s.setProperty ("index", 7, nullptr).setProperty ("cc", cc, nullptr).setProperty ("channel", channel, nullptr);
    s.setProperty ("targetId", targetId, nullptr);
    return s;
}
} // namespace

TEST (MidiCcWords, PackingClampsAndMasksEveryField)
{
    EXPECT_EQ (VondMidiCc::packSlot (Slot {}), VondMidiCc::emptyWord);

    struct Case
    {
        Slot slot;
        Slot expected;
    };
    const Case cases[] = {
        { { 7, 3, 41, true, false, true }, { 7, 3, 41, true, false, true } },
        { { 200, -5, 0, false, true, false }, { 128, 0, 0, false, true, false } },
        { { 128, 20, 3259, false, true, true }, { 128, 16, 3259, false, true, true } },
        // A target beyond the 24-bit field saturates instead of spilling into bits 40 and up.
        { { 1, 1, 0x7FFFFFFF, false, true, true }, { 1, 1, 0xFFFFFE, false, true, true } },
    };
    for (const auto& c : cases)
    {
        const auto word = VondMidiCc::packSlot (c.slot);
        EXPECT_EQ (word >> 40, 0u);
        EXPECT_TRUE (VondMidiCc::isAssigned (word));
        EXPECT_EQ (VondMidiCc::unpackWord (word), c.expected) << "cc " << c.slot.cc;
    }
    EXPECT_EQ (VondMidiCc::packSlot ({ 7, 3, 41, true, false, true }), 8u | (3u << 8) | (1u << 13) | (1u << 15) | (42ull << 16));

    const auto capture = VondMidiCc::decodeCapture (5 * 8192 + 16 * 256 + 128 + 1);
    ASSERT_TRUE (capture.has_value());
    EXPECT_EQ (capture->slot, 5);
    EXPECT_EQ (capture->channel, 16);
    EXPECT_EQ (capture->cc, 128);
    EXPECT_FALSE (VondMidiCc::decodeCapture (-1).has_value());
    EXPECT_FALSE (VondMidiCc::decodeCapture (32 * 8192 + 256 + 1).has_value());
}

TEST (ControllerTable, SetSlotWritesStateAndWordTogether)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;

    for (auto& w : t.midiCcTable)
        EXPECT_EQ (w.load(), VondMidiCc::emptyWord);

    // Indices outside the table change nothing, not even the version.
    t.setMidiCcSlot (32, rig.slot ("inputDb", 1), rig.state(), &rig.processor.undoManager);
    t.setMidiCcSlot (-1, rig.slot ("inputDb", 1), rig.state(), &rig.processor.undoManager);
    EXPECT_EQ (t.midiCcVersion.load(), 0u);
    EXPECT_FALSE (rig.mappings().isValid());

    // Emptying a slot that has no child still creates the mappings child and bumps the version.
    t.setMidiCcSlot (4, Slot {}, rig.state(), nullptr);
    EXPECT_TRUE (rig.mappings().isValid());
    EXPECT_EQ (rig.mappings().getNumChildren(), 0);
    EXPECT_EQ (t.midiCcVersion.load(), 1u);

    rig.processor.undoManager.beginNewTransaction();
    t.setMidiCcSlot (4, { 200, -5, rig.index ("limiterAmount"), true, false, false }, rig.state(), &rig.processor.undoManager);
    const auto child = rig.mappings().getChild (0);
    EXPECT_EQ ((int) child["index"], 4);
    EXPECT_EQ ((int) child["cc"], 128);
    EXPECT_EQ ((int) child["channel"], 0);
    EXPECT_TRUE ((bool) child["invert"]);
    EXPECT_FALSE ((bool) child["enabled"]);
    EXPECT_EQ (child["targetId"].toString(), "limiterAmount");
    EXPECT_EQ (t.getSlot (4), Slot ({ 128, 0, rig.index ("limiterAmount"), true, false, false }));
    // Disabled still counts as assigned.
    EXPECT_EQ (t.midiCcAssignedCount.load(), 1);

    // A target equal to the parameter count empties the slot.
    t.setMidiCcSlot (4, { 1, 0, (int) rig.list.size(), false, true, true }, rig.state(), nullptr);
    EXPECT_EQ (rig.mappings().getNumChildren(), 0);
    EXPECT_EQ (t.midiCcTable[4].load(), VondMidiCc::emptyWord);
    EXPECT_EQ (t.midiCcAssignedCount.load(), 0);

    // One transaction per assignment; undo and redo reach the table through a sync.
    auto* undo = &rig.processor.undoManager;
    undo->clearUndoHistory();
    undo->beginNewTransaction();
    t.setMidiCcSlot (2, rig.slot ("outputDb", 7), rig.state(), undo);
    undo->undo();
    t.syncMidiCcMappingsFromState (rig.state());
    EXPECT_EQ (t.midiCcTable[2].load(), VondMidiCc::emptyWord);
    undo->redo();
    t.syncMidiCcMappingsFromState (rig.state());
    EXPECT_EQ (t.getSlot (2).target, rig.index ("outputDb"));
}

TEST (ControllerTable, SyncReadsStateAsOutsideInput)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;

    juce::ValueTree mappings (VondMidiCc::midiMappingsType);
    const auto add = [&] (juce::var index, juce::var cc, juce::var channel, const juce::String& target) {
        juce::ValueTree s (VondMidiCc::midiSlotType);
        s.setProperty ("index", index, nullptr).setProperty ("cc", cc, nullptr).setProperty ("channel", channel, nullptr);
        s.setProperty ("targetId", target, nullptr);
        mappings.appendChild (s, nullptr);
    };
    add (0, 10, 99, "inputDb");          // channel 16
    add (0, 11, 1, "outputDb");          // later duplicate of index 0: no effect
    add (1, 300, "-4", "outputDb");      // cc 128, channel 0
    add (2, 5, 1, "noSuchParameter");    // unknown target: empty
    add (3, -1, 1, "inputDb");           // no controller: empty
    add (32, 5, 1, "inputDb");           // outside the table
    add ("1e12", 5, 1, "inputDb");       // absurd index
    add (5, 1.0e30, 2, "limiterAmount"); // huge number clamps to pitch bend
    add (6, "nan", 1, "inputDb");        // a controller that does not read: empty
    add (7, "7x", 1, "inputDb");         // likewise
    rig.state().appendChild (mappings, nullptr);

    t.armMidiLearn (rig.index ("inputDb"), 9);
    t.syncMidiCcMappingsFromState (rig.state());

    EXPECT_EQ (t.getSlot (0), Slot ({ 10, 16, rig.index ("inputDb"), false, true, true }));
    EXPECT_EQ (t.getSlot (1), Slot ({ 128, 0, rig.index ("outputDb"), false, true, true }));
    EXPECT_EQ (t.getSlot (5).cc, 128);
    for (int i : { 2, 3, 4, 6, 7, 31 })
        EXPECT_EQ (t.midiCcTable[(size_t) i].load(), VondMidiCc::emptyWord) << i;
    EXPECT_EQ (t.midiCcAssignedCount.load(), 3);
    EXPECT_EQ (t.midiCcVersion.load(), 1u);

    // Learning is cancelled by every sync.
    EXPECT_EQ (t.midiLearnAudioSlot.load(), -1);
    EXPECT_EQ (t.midiLearnArmedParameter.load(), -1);
    EXPECT_EQ (t.currentMidiLearnParameter(), -1);

    // Emptying slot 0 removes its later duplicate as well, so it does not come back.
    t.setMidiCcSlot (0, Slot {}, rig.state(), nullptr);
    t.syncMidiCcMappingsFromState (rig.state());
    EXPECT_EQ (t.midiCcTable[0].load(), VondMidiCc::emptyWord);
}

TEST (ControllerTable, MapTreesReplaceTheMappingsOrChangeNothing)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;
    auto* undo = &rig.processor.undoManager;

    t.setMidiCcSlot (0, rig.slot ("inputDb", 20), rig.state(), nullptr);
    const auto before = rig.state().createCopy();

    // 40 valid slots (distinct targets): the first 32 load, renumbered.
    juce::ValueTree big (VondMidiCc::midiMapFileType);
    for (int i = 0; i < 40; ++i)
        big.appendChild (mapSlot (rig.list[(size_t) (500 + i)]->getParameterID(), i), nullptr);
    ASSERT_TRUE (t.applyMidiMapTree (big, rig.state(), nullptr));
    EXPECT_EQ (t.midiCcAssignedCount.load(), 32);
    EXPECT_EQ (t.getSlot (31).target, 531);

    // Repeated target: the first only; cc -1 dropped; channel 99 loads as 16; other nodes ignored.
    juce::ValueTree map (VondMidiCc::midiMapFileType);
    map.appendChild (mapSlot ("inputDb", 1), nullptr);
    map.appendChild (mapSlot ("inputDb", 2), nullptr);
    map.appendChild (juce::ValueTree ("Other"), nullptr);
    map.appendChild (mapSlot ("outputDb", -1), nullptr);
    map.appendChild (mapSlot ("limiterAmount", 3, 99), nullptr);
    map.appendChild (mapSlot ("inputBypass", 129), nullptr);
    undo->beginNewTransaction();
    ASSERT_TRUE (t.applyMidiMapTree (map, rig.state(), undo));
    EXPECT_EQ (t.midiCcAssignedCount.load(), 2);
    EXPECT_EQ (t.getSlot (0), Slot ({ 1, 0, rig.index ("inputDb"), false, true, true }));
    EXPECT_EQ (t.getSlot (1), Slot ({ 3, 16, rig.index ("limiterAmount"), false, true, true }));
    EXPECT_EQ ((int) rig.mappings().getChild (1)["index"], 1);

    // One undo step restores the previous mappings.
    undo->undo();
    t.syncMidiCcMappingsFromState (rig.state());
    EXPECT_EQ (t.midiCcAssignedCount.load(), 32);

    // Foreign types and maps whose every slot fails change nothing and say so.
    juce::ValueTree hopeless (VondMidiCc::midiMapFileType);
    hopeless.appendChild (mapSlot ("gone", 1), nullptr);
    hopeless.appendChild (mapSlot ("inputDb", 500), nullptr);
    const auto version = t.midiCcVersion.load();
    const auto stateBefore = rig.state().createCopy();
    EXPECT_FALSE (t.applyMidiMapTree (hopeless, rig.state(), nullptr));
    EXPECT_FALSE (t.applyMidiMapTree (juce::ValueTree ("VondMurvState"), rig.state(), nullptr));
    EXPECT_FALSE (t.applyMidiMapTree (juce::ValueTree(), rig.state(), nullptr));
    EXPECT_EQ (t.midiCcVersion.load(), version);
    EXPECT_TRUE (rig.state().isEquivalentTo (stateBefore));

    // The state form is accepted too; an empty map clears.
    juce::ValueTree stateForm (VondMidiCc::midiMappingsType);
    stateForm.appendChild (mapSlot ("outputDb", 9), nullptr);
    EXPECT_TRUE (t.applyMidiMapTree (stateForm, rig.state(), nullptr));
    EXPECT_EQ (t.getSlot (0).target, rig.index ("outputDb"));
    EXPECT_TRUE (t.applyMidiMapTree (juce::ValueTree (VondMidiCc::midiMapFileType), rig.state(), nullptr));
    EXPECT_EQ (t.midiCcAssignedCount.load(), 0);
    EXPECT_EQ (rig.state().getNumChildren(), before.getNumChildren());
}

TEST (ControllerTable, MapWriterWritesOnlyActiveSlots)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;

    t.setMidiCcSlot (3, rig.slot ("inputDb", 20, 2), rig.state(), nullptr);
    t.setMidiCcSlot (9, { 128, 0, rig.index ("inputBypass"), true, false, false }, rig.state(), nullptr);
    // A state child that has no effect (unknown target) must not reach the file.
    auto dead = mapSlot ("noSuchParameter", 5);
    dead.setProperty ("index", 12, nullptr);
    rig.mappings().appendChild (dead, nullptr);

    const auto map = t.createMidiMapTree();
    EXPECT_TRUE (map.hasType (VondMidiCc::midiMapFileType));
    ASSERT_EQ (map.getNumChildren(), 2);
    EXPECT_EQ (map.getChild (0)["targetId"].toString(), "inputDb");
    EXPECT_EQ ((int) map.getChild (1)["index"], 9);

    // Read back into another table: the same assignments, renumbered in order.
    VondTest::MidiRig other;
    ASSERT_TRUE (other.table.applyMidiMapTree (juce::ValueTree::fromXml (map.toXmlString()), other.state(), nullptr));
    EXPECT_EQ (other.table.getSlot (0), t.getSlot (3));
    EXPECT_EQ (other.table.getSlot (1), t.getSlot (9));
}

TEST (ControllerTable, LearnFieldsFollowArmCaptureAndCancel)
{
    VondTest::MidiRig rig;
    auto& t = rig.table;

    EXPECT_FALSE (t.wantsMidiThisBlock());
    t.armMidiLearn (rig.index ("outputDb"), 6);
    EXPECT_TRUE (t.wantsMidiThisBlock());
    EXPECT_EQ (t.currentMidiLearnParameter(), rig.index ("outputDb"));
    EXPECT_EQ (t.midiLearnUiSlot.load(), 6);

    // Out-of-range arming is ignored.
    t.armMidiLearn (-3, 6);
    t.armMidiLearn (0, 32);
    EXPECT_EQ (t.midiLearnAudioSlot.load(), 6);

    t.cancelMidiLearn();
    EXPECT_EQ (t.currentMidiLearnParameter(), -1);
    EXPECT_EQ (t.takeMidiLearnCapture(), -1);
    for (auto* field : { &t.midiLearnArmedParameter, &t.midiLearnAudioSlot, &t.midiLearnUiSlot, &t.midiLearnCaptured })
        EXPECT_EQ (field->load(), -1);
}
