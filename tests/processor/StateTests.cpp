/*
 * Checks how a processor's whole sound is saved to a binary block and read back. The helpers build
 * blocks in two ways: a processor writes its own, or a test assembles the XML text by hand and
 * wraps it, so that damaged documents can be made as well as good ones. Reading goes through two
 * entrances, setStateInformation for a host restore and loadPresetFromData for a preset, and they
 * differ over editor size and MIDI assignments. The colour tests work on one store outside the
 * processor, so they put its values back before they end.
 */
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "theme/ColourRecall.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using VondTest::setPlain;
using VondTest::plain;
using VondTest::wrapState;

// Captures the complete saved state as bytes, so comparing two results with == compares everything
// the document holds in one step.
juce::MemoryBlock write (VondMurvAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.writeState (blob);
    return blob;
}

// Attributes and children go in verbatim, with no escaping or checking, which lets the loading
// tests pass text that an XML writer would refuse to produce.
juce::String stateText (const juce::String& attributes, const juce::String& children)
{
    return "<VondMurvState " + attributes + ">" + children + "</VondMurvState>";
}

juce::String param (const juce::String& id, const juce::String& value)
{
    // The value is not escaped either: "&x;" reaches the parser as an entity reference, not as
    // literal text.
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

// getDefaultValue is normalised to 0..1, so it is converted to plain units to be comparable with
// plain() and with the document's values. The id must exist, because the pointer is used
// unchecked.
float defaultOf (VondMurvAudioProcessor& p, const juce::String& id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getDefaultValue());
}

// Moves everything the document carries apart from colours and MIDI mappings. The same seed gives
// the same sound, so a failing seed can be repeated.
void randomise (VondMurvAudioProcessor& p, int seed)
{
    juce::Random random (seed);
    for (auto* parameter : p.parameterList)
        parameter->setValueNotifyingHost (random.nextFloat());

    std::array<int, 10> order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // Fisher-Yates shuffle: nextInt (i + 1) gives 0 to i, so an entry may stay where it is, and
    // the result is still a permutation of 0 to 9, which a valid effect order has to be.
    for (int i = 9; i > 0; --i)
        std::swap (order[(size_t) i], order[(size_t) random.nextInt (i + 1)]);
    p.setOrderProperty (order, nullptr);
    // nextInt (24) gives 0 to 23, the same range that loading clamps slot types to.
    for (int slot = 0; slot < 10; ++slot)
        p.setSlotType (slot, static_cast<VondEffects::Type> (random.nextInt (24)), false);
    p.limiterLocked.store (true);
    // 1400 x 900 is above the minimum of 1220 x 760, so the size is written and takes part in the
    // round trip.
    p.editorWidth.store (1400);
    p.editorHeight.store (900);
}

juce::String documentText (const juce::MemoryBlock& blob)
{
    auto xml = VondMurvAudioProcessor::openStateBlob (blob.getData(), (int) blob.getSize());
    return xml == nullptr ? juce::String() : xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

// Returns null when the block is refused. Tests that call it on a block they have just written use
// the result directly.
std::unique_ptr<juce::XmlElement> rootOf (const juce::MemoryBlock& blob)
{
    return VondMurvAudioProcessor::openStateBlob (blob.getData(), (int) blob.getSize());
}
} // namespace

// The layout is four magic bytes, a little-endian 32-bit text length, the text from byte 8 and a
// closing NUL. The length leaves out the header and the NUL: a block of 109 bytes states 100.
TEST (StateDocument, WrapperLayoutAndRootAttributes)
{
    VondMurvAudioProcessor p;
    const auto blob = write (p);
    const auto* bytes = static_cast<const char*> (blob.getData());

    // Has to stop the test on failure, since the lines below read the header and the last byte
    // straight from the buffer.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    // Pins the attribute order and the single space after the XML declaration. Both matter to
    // anything that compares documents byte by byte.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VondMurvState effectOrder=\"0,1,2,3,4,5,6,7,8,9\" "
                                  "limiterRandomLocked=\"0\" vondStateVersion=\"24\" slot01Type=\"0\""));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // A new processor has no editor size yet, and the colour store has recall off, so neither
    // optional attribute may appear.
    EXPECT_FALSE (text.contains ("editorWidth"));
    EXPECT_FALSE (text.contains ("uiColourHues"));

    auto root = rootOf (blob);
    ASSERT_NE (root, nullptr);
    // One child per parameter and nothing more: without MIDI assignments there is no mappings
    // child either.
    EXPECT_EQ (root->getNumChildElements(), (int) p.parameterList.size());
    auto* cutoff = root->getChildByAttribute ("id", "slot01_aperture_cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_FLOAT_EQ ((float) cutoff->getDoubleAttribute ("value"), defaultOf (p, "slot01_aperture_cutoff"));
}

// Comparing bytes instead of values also catches number formatting that loses precision, since a
// value that reads back slightly different would print differently the second time. Seed 0 stands
// for the untouched default sound.
TEST (StateDocument, RewriteIsByteIdenticalForDefaultAndRandomisedSounds)
{
    for (int seed : { 0, 1, 2 })
    {
        VondMurvAudioProcessor first;
        if (seed != 0)
            randomise (first, seed);
        const auto written = write (first);

        VondMurvAudioProcessor second;
        // Must be the host restore: a preset load keeps the processor's own editor size, so the
        // 1400 x 900 of the randomised sounds would be absent from the second document.
        second.setStateInformation (written.getData(), (int) written.getSize());
        const auto rewritten = write (second);
        EXPECT_TRUE (written == rewritten) << "seed " << seed;
        EXPECT_EQ (second.chainOrder(), first.chainOrder()) << "seed " << seed;
        EXPECT_EQ (second.limiterLocked.load(), first.limiterLocked.load());
    }
}

// Width and height are written together or not at all. 1219 x 900 fails by width alone and 1300 x
// 759 by height alone, and in both cases neither attribute appears.
TEST (StateDocument, EditorSizeIsWrittenOnlyFromTheMinimumUp)
{
    struct Case { int width, height; bool written; };
    for (const auto& c : { Case { 0, 0, false }, Case { 1219, 900, false }, Case { 1300, 759, false }, Case { 1220, 760, true } })
    {
        VondMurvAudioProcessor p;
        p.editorWidth.store (c.width);
        p.editorHeight.store (c.height);
        auto root = rootOf (write (p));
        EXPECT_EQ (root->hasAttribute ("editorWidth"), c.written) << c.width << "x" << c.height;
        EXPECT_EQ (root->hasAttribute ("editorHeight"), c.written) << c.width << "x" << c.height;
    }
}

// While a slot is soloed its neighbours' live bypasses are temporary, so the document takes them
// from soloSavedBypass. Otherwise a sound saved during a solo would come back with nine slots
// bypassed.
TEST (StateDocument, SoloedSlotWritesTheSavedBypasses)
{
    VondMurvAudioProcessor p;
    // Slot 4 soloed: the others bypassed by the solo, slot 2 bypassed by the user before it.
    for (int slot = 0; slot < 10; ++slot)
        setPlain (p, VondEffects::slotBypassIdRef (slot), slot == 3 ? 0.0f : 1.0f);
    // Slot indices count from 0 here: index 1 is the user's bypassed slot 2, and soloSlot 3 is
    // slot 4.
    p.soloSavedBypass = {};
    p.soloSavedBypass[1] = true;
    p.soloSlot = 3;

    auto root = rootOf (write (p));
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (root->getChildByAttribute ("id", VondEffects::slotBypassIdRef (slot))->getDoubleAttribute ("value"),
                   slot == 1 ? 1.0 : 0.0) << "slot " << slot;

    // The live bypasses are the solo's until the solo ends.
    EXPECT_EQ (plain (p, VondEffects::slotBypassIdRef (0)), 1.0f);
}

TEST (StateDocument, ColourListFollowsTheRecallStore)
{
    VondMurvAudioProcessor p;
    auto& store = VondColourRecall::store();
    VondColourRecall::ensureLoaded();
    const std::array<float, 4> hues { 198.18f, 256.54f, 313.3f, 228.57f };
    for (size_t k = 0; k < 4; ++k)
    {
        store.hue[k].store (hues[k]);
        // 1.00005 is close enough to 1 to count as unchanged, so the list holds the four hues
        // only.
        store.bright[k].store (1.00005f);
    }

    store.recall.store (true);
    EXPECT_EQ (rootOf (write (p))->getStringAttribute ("uiColourHues"), "198.18,256.54,313.30,228.57");

    // One brightness off by 0.0002 is enough to append all four. They are printed with three
    // decimals, so 1.0002 itself still reads 1.000.
    store.bright[2].store (1.0002f);
    EXPECT_EQ (rootOf (write (p))->getStringAttribute ("uiColourHues"), "198.18,256.54,313.30,228.57,1.000,1.000,1.000,1.000");

    // With recall off the attribute disappears although the hues are still set, so the switch
    // decides, not the values.
    store.recall.store (false);
    EXPECT_FALSE (rootOf (write (p))->hasAttribute ("uiColourHues"));
    // The store outlives this test and is read by each processor that writes a document, so it
    // returns to hue 0 and brightness 1 with recall off.
    for (size_t k = 0; k < 4; ++k)
    {
        store.hue[k].store (0.0f);
        store.bright[k].store (1.0f);
    }
}

// The switch is 1 from the start, but one of the four hues is missing, which keeps recall off. The
// values that are present are still taken over, while a missing hue reads 0 and a missing
// brightness 1.
TEST (ColourRecall, SettingsNeedAllFourHuesForRecall)
{
    auto& store = VondColourRecall::store();
    auto settings = juce::parseXML ("<UiSettings colourPresetRecall=\"1\" hueCyan=\"10\" huePurple=\"20\" hueMagenta=\"30\" "
                                    "brightCyan=\"1.5\"/>");
    VondColourRecall::loadFromSettings (settings.get());
    EXPECT_FALSE (store.recall.load());
    EXPECT_EQ (store.hue[0].load(), 10.0f);
    EXPECT_EQ (store.hue[3].load(), 0.0f);
    EXPECT_EQ (store.bright[0].load(), 1.5f);
    EXPECT_EQ (store.bright[1].load(), 1.0f);

    // The fourth hue is the only change, so it alone turns recall on.
    settings->setAttribute ("hueBackground", 40);
    VondColourRecall::loadFromSettings (settings.get());
    EXPECT_TRUE (store.recall.load());

    store.recall.store (false);
    for (size_t k = 0; k < 4; ++k)
    {
        store.hue[k].store (0.0f);
        store.bright[k].store (1.0f);
    }
}

//==============================================================================
TEST (StateLoading, BlocksThatAreNotStateDocumentsChangeNothing)
{
    VondMurvAudioProcessor p;
    // 1234 differs from the 500 in the bad documents, so even a partly applied block would show up
    // in the comparison with before.
    setPlain (p, "slot01_aperture_cutoff", 1234.0f);
    const auto before = write (p);

    auto good = wrapState (stateText ("vondStateVersion=\"24\"", param ("slot01_aperture_cutoff", "500.0")));
    // Each damaged block is a copy of a good one with a small change, so a refusal can be put down
    // to that change. The last check of the test proves that the good text itself loads.
    auto wrongMagic = good;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = good;
    // The text is far shorter than 65536 bytes, so the two upper length bytes are already 0 and
    // clearing these two makes the whole length 0.
    static_cast<char*> (zeroLength.getData())[4] = 0;
    static_cast<char*> (zeroLength.getData())[5] = 0;

    // A text cut inside a UTF-8 sequence.
    auto cutCharacter = good;
    // Finds the quote that ends value="500.0". The byte before it, the last 0, becomes 0xf0, which
    // opens a four-byte sequence, but the quote that follows is no continuation byte.
    const auto closing = (size_t) juce::String (static_cast<const char*> (good.getData()) + 8).lastIndexOf ("\"");
    static_cast<char*> (cutCharacter.getData())[8 + closing - 1] = (char) 0xf0;

    // The wrapper's length is a positive signed 32-bit value.
    auto negativeLength = good;
    // Byte 7 is the most significant byte of the little-endian length, so 0x80 sets the sign bit
    // and the length reads as negative.
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0x80;

    // What follows a NUL would be parsed unchecked by the framework's parser.
    const auto withNul = [] (const char* before, const char* after)
    {
        // Assembled by hand because the text must contain a NUL that the stated length counts.
        // Appending one byte of an empty literal copies its terminator, which is that NUL.
        juce::MemoryBlock text (before, std::strlen (before));
        text.append ("", 1);
        text.append (after, std::strlen (after));
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);
        // Written low byte first, this integer becomes the bytes "VC2!".
        out.writeInt (0x21324356);
        out.writeInt ((int) text.getSize());
        out << text;
        out.writeByte (0);
        return blob;
    };

    struct Case { const char* name; juce::MemoryBlock blob; };
    const Case cases[] {
        { "8 bytes", juce::MemoryBlock (good.getData(), 8) },
        { "length 0x80000000", negativeLength },
        { "NUL before more text", withNul ("<VondMurvState vondStateVersion=\"24\"/>", "<PARAM id=\"slot01_aperture_cutoff\" value=\"500.0\"/>") },
        { "NUL after a reference", withNul ("<VondMurvState a=\"&#x", "\"><a><?pi?>text</a></VondMurvState>") },
        { "reference at the end", wrapState ("<VondMurvState a=\"&#x") },
        { "invalid UTF-8", cutCharacter },
        { "wrong magic", wrongMagic },
        { "length 0", zeroLength },
        { "unparseable", wrapState ("<VondMurvState <PARAM") },
        { "other root", wrapState ("<VondMurvMidiMap>" + param ("slot01_aperture_cutoff", "500.0") + "</VondMurvMidiMap>") },
        { "DOCTYPE", wrapState ("<!DOCTYPE VondMurvState [<!ENTITY x \"500.0\">]>" + stateText ("", param ("slot01_aperture_cutoff", "&x;"))) },
    };

    for (const auto& c : cases)
    {
        // Both entrances get each block. The host restore returns nothing, so only the unchanged
        // document can show that it refused.
        EXPECT_FALSE (p.loadPresetFromData (c.blob.getData(), (int) c.blob.getSize())) << c.name;
        p.setStateInformation (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_TRUE (write (p) == before) << c.name;
    }
    EXPECT_FALSE (p.loadPresetFromData (nullptr, 100));

    // A length that also counts the closing NUL still reads.
    auto countedNul = good;
    // Adds 1 to the low byte of the length, so the stated text now ends after the NUL instead of
    // before it.
    static_cast<unsigned char*> (countedNul.getData())[4] += 1;
    EXPECT_TRUE (p.loadPresetFromData (countedNul.getData(), (int) countedNul.getSize()));
    EXPECT_EQ (plain (p, "slot01_aperture_cutoff"), 500.0f);
}

// A readable document always loads: what it gives badly or leaves out falls back to a default or a
// limit, and the rest is applied.
TEST (StateLoading, DocumentValuesAreRepairedNotRefused)
{
    VondMurvAudioProcessor p;
    // These values and the reversed order are set beforehand to show that loading starts from the
    // defaults and does not leave the previous sound in the gaps.
    setPlain (p, "slot02_comb_feedback", 0.9f);
    setPlain (p, "slot01_aperture_resonance", 0.9f);
    p.setOrderProperty ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, nullptr);

    // Each entry has one defect: an unknown id, no value, a value that is not finite, text after
    // the number, a repeated id, a wrong tag name, or a second exponent. None of them may stop the
    // entries after it from being read.
    const auto children = param ("slot01_aperture_cutoff", "700.0")
                          + param ("noSuchParameter", "1.0")
                          + "<PARAM id=\"slot01_aperture_drive\"/>"
                          + param ("slot01_aperture_mix", "nan")
                          + param ("slot01_aperture_bias", "inf")
                          + param ("slot01_aperture_resonance", "0.3x")
                          + param ("slot01_aperture_cutoff", "800.0")
                          + "<NOTPARAM id=\"slot02_comb_feedback\" value=\"0.1\"/>"
                          + param ("slot02_comb_mix", "1e5e5");
    // The order names 8 twice and lacks 9, so it is no permutation. The slot types cover too high,
    // too low and not a whole number as written.
    const auto blob = wrapState (stateText ("vondStateVersion=\"24\" effectOrder=\"0,1,2,3,4,5,6,7,8,8\" slot03Type=\"99\" slot04Type=\"-4\" "
                                       "slot05Type=\"1e9\" slot06Type=\"3x\" "
                                       "limiterRandomLocked=\"1\" somethingElse=\"x\"",
                                       children));
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    EXPECT_EQ (plain (p, "slot01_aperture_cutoff"), 800.0f) << "the later of two children with one id wins";
    for (const auto* id : { "slot02_comb_feedback", "slot01_aperture_drive", "slot01_aperture_mix", "slot01_aperture_bias",
                            "slot01_aperture_resonance", "slot02_comb_mix" })
        EXPECT_EQ (plain (p, id), defaultOf (p, id)) << id;

    EXPECT_EQ (p.chainOrder(), (std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    // The repaired order is also put back in the tree as text, so the property and chainOrder()
    // agree.
    EXPECT_EQ (p.apvts.state.getProperty ("effectOrder").toString(), "0,1,2,3,4,5,6,7,8,9");
    // Whole numbers are clamped to 0..23: 99 becomes 23 and -4 becomes 0. slot03Type belongs to
    // index 2.
    EXPECT_EQ (p.chainSlotType (2), VondEffects::Type (23));
    EXPECT_EQ (p.chainSlotType (3), VondEffects::Type (0));
    // A type that does not read whole keeps the slot's own default type.
    EXPECT_EQ (p.chainSlotType (4), VondEffects::Type (4));
    EXPECT_EQ (p.chainSlotType (5), VondEffects::Type (5));
    EXPECT_TRUE (p.limiterLocked.load());

    // Unknown ids and attributes are dropped instead of being carried along in the live tree.
    EXPECT_FALSE (p.apvts.state.getChildWithProperty ("id", "noSuchParameter").isValid());
    EXPECT_FALSE (p.apvts.state.hasProperty ("somethingElse"));
    EXPECT_EQ ((int) p.apvts.state.getProperty ("vondStateVersion"), 24);
}

// Undo steps and solo data describe the sound that was replaced. Kept after a load, they would
// apply old values to the new sound.
TEST (StateLoading, EndsWithNoUndoHistoryAndNoSolo)
{
    VondMurvAudioProcessor p;
    p.undoManager.beginNewTransaction();
    p.setSlotType (0, VondEffects::Type (12), false);
    p.setOrderProperty ({ 1, 0, 2, 3, 4, 5, 6, 7, 8, 9 }, &p.undoManager);
    // Without a step to undo at this point, the checks after the load would pass for no reason.
    ASSERT_TRUE (p.undoManager.canUndo());
    p.soloSlot = 4;
    p.pannerLinkSuspendedDestinations.fill (300);

    const auto blob = wrapState (stateText ("vondStateVersion=\"24\"", param ("slot01_aperture_cutoff", "700.0")));
    ASSERT_TRUE (p.loadPresetFromData (blob.getData(), (int) blob.getSize()));
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_FALSE (p.undoManager.canRedo());
    EXPECT_EQ (p.soloSlot, -1);
    // The document has no slot01Type, so slot 0 goes back from type 12 to its default, 0.
    EXPECT_EQ (p.chainSlotType (0), VondEffects::Type (0));
    for (const auto d : p.pannerLinkSuspendedDestinations)
        EXPECT_EQ (d, 0);
}

// A host restore clamps the size to its limits, 3000 wide to 2200 and 500 high to 760. A preset
// leaves the open editor as it is.
TEST (StateLoading, EditorSizeIsClampedOnRestoreAndKeptByPresets)
{
    const auto blob = wrapState (stateText ("vondStateVersion=\"24\" editorWidth=\"3000\" editorHeight=\"500\"", {}));
    {
        VondMurvAudioProcessor p;
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (p.editorWidth.load(), 2200);
        EXPECT_EQ (p.editorHeight.load(), 760);
    }
    {
        VondMurvAudioProcessor p;
        p.editorWidth.store (1300);
        p.editorHeight.store (800);
        ASSERT_TRUE (p.loadPresetFromData (blob.getData(), (int) blob.getSize()));
        EXPECT_EQ (p.editorWidth.load(), 1300);
        EXPECT_EQ (p.editorHeight.load(), 800);
    }
    {
        VondMurvAudioProcessor p;
        // Width without height is ignored, so the new processor stays at 0.
        const auto onlyWidth = wrapState (stateText ("editorWidth=\"1500\"", {}));
        p.setStateInformation (onlyWidth.getData(), (int) onlyWidth.getSize());
        EXPECT_EQ (p.editorWidth.load(), 0);
    }
}

// The global map outranks everything and keeps the current assignments. Without it, a host restore
// takes the document as it is, even when that means no assignments, while a preset replaces them
// only if saving with presets is on and it has some.
TEST (StateLoading, MidiPoliciesDecideWhoseAssignmentsStay)
{
    // The current processor maps controller 7 to its first parameter; the document maps 20 to its second.
    const auto document = [&]
    {
        // A temporary processor writes the document, so the mappings have the form the program
        // itself produces.
        VondMurvAudioProcessor source;
        VondMidiCc::Slot slot;
        slot.cc = 20;
        slot.target = 1;
        source.setMidiCcSlot (0, slot);
        return write (source);
    }();
    const auto withoutMappings = wrapState (stateText ("vondStateVersion=\"24\"", {}));

    enum Expect { none, current, fromDocument };
    struct Case { const char* name; bool host, hasMappings, savesWithPresets, global; Expect expect; };
    const Case cases[] {
        { "host restore with mappings", true, true, false, false, fromDocument },
        { "host restore without mappings", true, false, false, false, none },
        { "preset, SAVE WITH PRESETS off", false, true, false, false, current },
        { "preset, SAVE WITH PRESETS on", false, true, true, false, fromDocument },
        { "preset without mappings, SAVE WITH PRESETS on", false, false, true, false, current },
        { "host restore, global map on", true, true, false, true, current },
        { "host restore without mappings, global map on", true, false, false, true, current },
        { "preset, SAVE WITH PRESETS on, global map on", false, true, true, true, current },
    };

    for (const auto& c : cases)
    {
        // A new processor for each case, because a load that replaces the assignments would spoil
        // the starting point of the next one.
        VondMurvAudioProcessor p;
        VondMidiCc::Slot slot;
        slot.cc = 7;
        slot.target = 0;
        p.setMidiCcSlot (0, slot);
        p.midiCc.saveMidiWithPresets = c.savesWithPresets;
        p.midiCc.globalMidiMapEnabled = c.global;

        const auto& blob = c.hasMappings ? document : withoutMappings;
        if (c.host)
            p.setStateInformation (blob.getData(), (int) blob.getSize());
        else
            ASSERT_TRUE (p.loadPresetFromData (blob.getData(), (int) blob.getSize())) << c.name;

        const auto loaded = p.midiCc.getSlot (0);
        switch (c.expect)
        {
            case none:         EXPECT_EQ (p.midiCc.midiCcAssignedCount.load(), 0) << c.name; break;
            case current:      EXPECT_EQ (loaded.cc, 7) << c.name; EXPECT_EQ (loaded.target, 0) << c.name; break;
            case fromDocument: EXPECT_EQ (loaded.cc, 20) << c.name; EXPECT_EQ (loaded.target, 1) << c.name; break;
        }
        // The mappings in the state tree must match the live ones, or the next save would write
        // different assignments. A missing child counts as 0 children, the same as an empty one.
        EXPECT_EQ (p.apvts.state.getChildWithName ("MidiCcMappings").getNumChildren() > 0, c.expect != none) << c.name;
    }
}

// A list is usable with exactly four or eight numbers, and spaces around them are allowed. Hues
// are clamped to 0..360 and gains to 0..2, so 400 becomes 360 and a gain of 3 becomes 2. With four
// numbers the gains are 1. One bad entry rejects the whole list.
TEST (ColourRecall, HueListsAreReadOnlyWhenWholeAndClamped)
{
    struct Case { const char* text; bool usable; std::array<float, 4> hues; std::array<float, 4> gains; };
    const Case cases[] {
        { "400,-3,10,20", true, { 360, 0, 10, 20 }, { 1, 1, 1, 1 } },
        { " 1.5 ,2,3,4,0.5,3,1,-1", true, { 1.5f, 2, 3, 4 }, { 0.5f, 2, 1, 0 } },
        { "1,2,3,4,5", false, {}, {} },
        { "1,2,12a,4", false, {}, {} },
        { "1,2,3", false, {}, {} },
        { "", false, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto colours = VondColourRecall::parseHueList (c.text);
        ASSERT_EQ (colours.has_value(), c.usable) << c.text;
        if (! c.usable)
            continue;
        EXPECT_EQ (colours->hues, c.hues) << c.text;
        EXPECT_EQ (colours->gains, c.gains) << c.text;
    }

    // Hues are rounded to two decimals and not wrapped, so 359.999 prints as 360.00. Gains that
    // are all 1 are left out.
    VondColourRecall::Colours written { { 198.175f, 0.0f, 359.999f, 12.5f }, { 1.0f, 1.0f, 1.0f, 1.0f } };
    EXPECT_EQ (VondColourRecall::formatHueList (written), "198.18,0.00,360.00,12.50");
}
