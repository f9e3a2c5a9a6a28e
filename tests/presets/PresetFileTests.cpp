/*
 * Builds preset banks and preset files by hand and checks what the parsing, naming, listing,
 * saving and loading functions make of them. The bank tests lay out a block byte by byte, then
 * damage single bytes or cut it short to see the whole bank refused. The tests that touch the disk
 * work in a folder of their own, which goes away with the test. A preset's path runs from a
 * parameter value through a save into a file, then through a read or load back into a state, so
 * the round trip uses a second processor that cannot already hold the saved value.
 */
#include "presets/PresetFiles.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace VondPresets;

// Layout of a bank: 8 bytes of magic and a 4-byte count make a 12-byte header, then each entry has
// a 2-byte name length, a 4-byte data length, the name and the data. The count is passed apart
// from the entries so that a test can make the two disagree. The byte offsets in the damage tests
// depend on this layout.
juce::MemoryBlock bank (juce::uint32 count, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VMPBANK1", 8);
    out.writeInt ((int) count);
    for (const auto& [name, data] : entries)
    {
        out.writeShort ((short) name.getNumBytesAsUTF8());
        out.writeInt ((int) data.getSize());
        out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
        out.write (data.getData(), data.getSize());
    }
    // The stream grows its block ahead of need; the flush trims it to the bytes written. Without
    // it the returned size could include spare bytes at the end, and the truncation cases would
    // not cut where they mean to.
    out.flush();
    return block;
}

// The length comes from strlen, so the terminating zero is not part of the data: "aaaa" gives 4
// bytes.
juce::MemoryBlock bytes (const char* text) { return juce::MemoryBlock (text, std::strlen (text)); }

// The folder name is picked as one that does not exist yet, before the constructor's body creates
// it. Each test thus starts with an empty folder, and the destructor removes it with its contents,
// also when an ASSERT leaves the test early.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("presets", "");
};
} // namespace

TEST (FactoryBank, ParsesEveryEntryInOrder)
{
    // The three entries cover the plain case, an empty name and empty data; neither of the empty
    // ones may be dropped or shift the entries after it.
    const auto good = bank (3, { { "Glass Pad", bytes ("first") }, { "", bytes ("second") }, { "Empty", {} } });
    const auto presets = parseFactoryBank (good.getData(), good.getSize());
    ASSERT_EQ (presets.size(), 3u);
    EXPECT_EQ (presets[0].name, "Glass Pad");
    EXPECT_EQ (presets[0].data, bytes ("first"));
    EXPECT_EQ (presets[1].name, "");
    EXPECT_EQ (presets[2].data.getSize(), 0u);
}

TEST (FactoryBank, DamagedBanksGiveNoPresetsAtAll)
{
    const auto good = bank (2, { { "One", bytes ("aaaa") }, { "Two", bytes ("bbbb") } });
    auto wrongMagic = good;
    // Byte 7 is the last character of the magic, so seven of its eight bytes still match.
    static_cast<char*> (wrongMagic.getData())[7] = '2';
    auto badName = good;
    // Offset 18 is the first name byte: 12 bytes of header, then 6 of lengths. 0xc3 opens a
    // two-byte character, but the "n" after it is not a continuation byte.
    static_cast<juce::uint8*> (badName.getData())[12 + 6] = 0xc3;   // "One" becomes a cut-off sequence

    struct Case { const char* name; juce::MemoryBlock block; };
    // Here "good" has 38 bytes: 12 for the header and 13 for each entry (6 + 3 + 4). The cut to 28
    // keeps the first entry whole and 3 bytes of the second one's lengths, so an entry already
    // parsed has to be given up too. The cut to 10 ends inside the count.
    const Case cases[] {
        { "count above the entries", bank (3, { { "One", bytes ("aaaa") }, { "Two", bytes ("bbbb") } }) },
        { "count 2049", bank (2049, {}) },
        { "wrong magic", wrongMagic },
        { "truncated document", juce::MemoryBlock (good.getData(), good.getSize() - 1) },
        { "truncated entry header", juce::MemoryBlock (good.getData(), 12 + 6 + 3 + 4 + 3) },
        { "header only", juce::MemoryBlock (good.getData(), 10) },
        { "name not UTF-8", badName },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (parseFactoryBank (c.block.getData(), c.block.getSize()).empty()) << c.name;

    // An entry whose length field points past the end.
    auto huge = bank (1, { { "One", bytes ("aaaa") } });
    // Offset 17 is the top byte of the little-endian data length, which turns 4 into 0xff000004.
    // Read as a signed int this is negative, so a check that only compares signed sizes would let
    // it through.
    static_cast<juce::uint8*> (huge.getData())[12 + 2 + 3] = 0xff;
    EXPECT_TRUE (parseFactoryBank (huge.getData(), huge.getSize()).empty());

    // A well-formed bank of no entries gives the same empty result as a damaged one; the caller
    // cannot tell them apart by the list.
    const auto none = bank (0, {});
    EXPECT_TRUE (parseFactoryBank (none.getData(), none.getSize()).empty());
}

TEST (PresetNames, CleanedNamesAreOnePlainFileInTheFolder)
{
    const TempFolder temp;
    struct Case { const char* typed; const char* file; };
    // In "../../escape" the slashes become underscores and so does the leading dot, giving
    // "_._.._escape"; what follows the last dot then gives way to the extension, which leaves
    // "_._..vmpreset". The same replacement makes "Pad.Bright" and "Pad" share one file.
    const Case cases[] {
        { "  my:new/preset  ", "my_new_preset.vmpreset" },
        { "a__b", "a_b.vmpreset" },
        { "???", "_.vmpreset" },
        { "", "VondMurv Preset.vmpreset" },
        { "   ", "VondMurv Preset.vmpreset" },
        { "Pad.Bright", "Pad.vmpreset" },
        { "Pad", "Pad.vmpreset" },
        { ".", "_.vmpreset" },
        { "..", "_.vmpreset" },
        { "../../escape", "_._..vmpreset" },
        { "~home", "_home.vmpreset" },
        { ".hidden", "_hidden.vmpreset" },
        { "tab\there\nnew", "tab_here_new.vmpreset" },
    };
    for (const auto& c : cases)
    {
        const auto file = presetFileFor (temp.folder, juce::String::fromUTF8 (c.typed));
        EXPECT_EQ (file.getFileName(), juce::String::fromUTF8 (c.file)) << c.typed;
        // The parent is compared as well as the name, since a separator or ".." that survived
        // would put the file in another folder.
        EXPECT_EQ (file.getParentDirectory(), temp.folder) << c.typed;
    }

    EXPECT_EQ (cleanPresetName (juce::String::repeatedString ("x", 120)).length(), 96);
    // 96 two-byte characters are 192 bytes and stay as they are, so the limit of 96 counts
    // characters, not bytes.
    const auto wide = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 96);
    EXPECT_EQ (cleanPresetName (wide), wide);

    // A file name holds 255 bytes: 96 three-byte characters are cut, at a character boundary,
    // to what fits with the extension, and such a preset saves.
    const auto widest = juce::String ("a") + juce::String::repeatedString (juce::String::fromUTF8 ("\xe8\xaa\x9e"), 95);
    const auto cut = cleanPresetName (widest);
    // The name has 1 + 95 x 3 = 286 bytes, and the nine bytes of ".vmpreset" leave room for 246.
    // One "a" and 81 wide characters take 244; one more would make 247, so 82 characters stay.
    EXPECT_EQ (cut, widest.substring (0, 82));
    EXPECT_LE (cut.getNumBytesAsUTF8() + fileExtension.getNumBytesAsUTF8(), 255u);
    VondMurvAudioProcessor p;
    const auto saved = saveUserPreset (p, temp.folder, widest, false);
    EXPECT_EQ (saved.outcome, SaveResult::saved) << saved.message;
    EXPECT_TRUE (saved.file.existsAsFile());
}

TEST (UserPresets, ListingIsNaturalOrderOfPresetFilesOnly)
{
    const TempFolder temp;
    for (const auto* name : { "Pad 10.vmpreset", "pad 2.vmpreset", "Bass.vmpreset", "notes.txt" })
        temp.folder.getChildFile (name).replaceWithText ("x");
    temp.folder.getChildFile ("Old.vmpreset").createDirectory();
    // create() also makes the missing parent, so this preset lies one level down, where the
    // listing must not look.
    temp.folder.getChildFile ("Sub").getChildFile ("Deep.vmpreset").create();

    juce::StringArray names;
    for (const auto& file : listUserPresets (temp.folder))
        names.add (file.getFileNameWithoutExtension());
    // Natural order compares the numbers as numbers and ignores case: 2 comes before 10, though as
    // text "1" sorts before "2".
    EXPECT_EQ (names.joinIntoString ("|"), "Bass|pad 2|Pad 10");
    EXPECT_TRUE (listUserPresets (temp.folder.getChildFile ("missing")).empty());
}

TEST (UserPresets, SaveAsksBeforeReplacingAndRoundTrips)
{
    const TempFolder temp;
    VondMurvAudioProcessor p;
    auto* cutoff = p.apvts.getParameter ("slot01_aperture_cutoff");
    cutoff->setValueNotifyingHost (0.25f);

    const auto first = saveUserPreset (p, temp.folder, "Lead", false);
    ASSERT_EQ (first.outcome, SaveResult::saved);
    EXPECT_EQ (first.file, temp.folder.getChildFile ("Lead.vmpreset"));

    cutoff->setValueNotifyingHost (0.75f);
    // Without leave to overwrite, an existing file is reported back as a question for the caller;
    // the repeated call with true is the confirmed answer.
    EXPECT_EQ (saveUserPreset (p, temp.folder, "Lead", false).outcome, SaveResult::needsConfirmation);
    ASSERT_EQ (saveUserPreset (p, temp.folder, "Lead", true).outcome, SaveResult::saved);
    EXPECT_EQ (listUserPresets (temp.folder).size(), 1u);

    VondMurvAudioProcessor other;
    ASSERT_TRUE (loadUserPreset (other, first.file));
    // The file was written with 0.25 first and 0.75 on the confirmed save. A match with the
    // present value shows that the second write replaced the content.
    EXPECT_FLOAT_EQ (other.apvts.getParameter ("slot01_aperture_cutoff")->getValue(), cutoff->getValue());

    // A folder where the file would go: the write fails with the status text.
    temp.folder.getChildFile ("Taken.vmpreset").createDirectory();
    // Overwriting is allowed here, so the result has to be a failure and not another question.
    const auto blocked = saveUserPreset (p, temp.folder, "Taken", true);
    EXPECT_EQ (blocked.outcome, SaveResult::failed);
    EXPECT_EQ (blocked.message, "Could not save preset to " + temp.folder.getChildFile ("Taken.vmpreset").getFullPathName());
}

TEST (UserPresets, MidiAssignmentsTravelOnlyWithSaveWithPresets)
{
    const TempFolder temp;
    VondMurvAudioProcessor p;
    VondMidiCc::Slot slot;
    slot.cc = 20;
    slot.target = 3;
    p.setMidiCcSlot (0, slot);

    for (const bool saveWithPresets : { false, true })
    {
        p.midiCc.saveMidiWithPresets = saveWithPresets;
        // Each pass saves under its own name; with one name the second save would stop at the
        // confirmation.
        const auto result = saveUserPreset (p, temp.folder, saveWithPresets ? "With" : "Without", false);
        ASSERT_EQ (result.outcome, SaveResult::saved);
        juce::MemoryBlock blob;
        ASSERT_TRUE (readUserPreset (result.file, blob));
        auto xml = VondMurvAudioProcessor::openStateBlob (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        // The mapping itself stays set in both passes, so the presence of the element depends on
        // the flag alone.
        EXPECT_EQ (xml->getChildByName ("MidiCcMappings") != nullptr, saveWithPresets);
    }
}

TEST (UserPresets, UnreadableFilesLoadNothing)
{
    const TempFolder temp;
    VondMurvAudioProcessor p;
    const auto empty = temp.folder.getChildFile ("Empty.vmpreset");
    empty.create();
    const auto text = temp.folder.getChildFile ("Text.vmpreset");
    text.replaceWithText ("<VondMurvState/>");
    const auto large = temp.folder.getChildFile ("Large.vmpreset");
    large.create();
    // The file is stretched to one byte over the limit without writing that much data from memory.
    std::filesystem::resize_file (large.getFullPathName().toStdString(), (std::uintmax_t) maxPresetFileBytes + 1);

    juce::MemoryBlock blob;
    for (const auto& file : { empty, text, large, temp.folder.getChildFile ("Missing.vmpreset"), temp.folder })
        EXPECT_FALSE (loadUserPreset (p, file)) << file.getFileName();
    // The size limit is checked by the reading function itself, not just by the load that is built
    // on it.
    EXPECT_FALSE (readUserPreset (large, blob));
}
