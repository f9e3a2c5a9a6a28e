// The stored state follows the sound: a change arms a write, which runs once the sound has been
// still for two seconds (or at the latest six seconds after the first unwritten change), and
// the settings file it lands in is replaced whole, never rewritten in place.

#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
struct Counted
{
    StateAutosave autosave;
    int writes = 0;

    explicit Counted (juce::ValueTree& tree) : autosave (tree)
    {
        autosave.setWriter ([this] { ++writes; });
    }
};
} // namespace

TEST (StateAutosave, WritesOnceTheSoundHasBeenStillOrWaitedTooLong)
{
    juce::ValueTree tree ("T");
    Counted c (tree);

    // A single change: nothing before two seconds, one write at two, nothing after.
    c.autosave.noteChange (1000);
    c.autosave.poll (2999);
    EXPECT_EQ (c.writes, 0);
    c.autosave.poll (3000);
    EXPECT_EQ (c.writes, 1);
    c.autosave.poll (9000);
    EXPECT_EQ (c.writes, 1);

    // A change every second: each one postpones the write, up to six seconds after the first.
    for (juce::uint32 t = 10000; t < 16000; t += 1000)
    {
        c.autosave.noteChange (t);
        c.autosave.poll (t + 999);
    }
    EXPECT_EQ (c.writes, 1);
    c.autosave.noteChange (16000);
    c.autosave.poll (16000);
    EXPECT_EQ (c.writes, 2);
    EXPECT_FALSE (c.autosave.isPending());
}

TEST (StateAutosave, EveryKindOfSoundChangeArmsAWriteOfTheCurrentState)
{
    VondMurvAudioProcessor processor;
    juce::MemoryBlock written;
    int writes = 0;
    processor.stateAutosave->setWriter ([&]
    {
        ++writes;
        processor.getStateInformation (written);
    });
    ASSERT_FALSE (processor.stateAutosave->isPending()) << "the default state at construction is no change";

    const std::vector<std::pair<const char*, std::function<void()>>> changes {
        // The parameter tree takes parameter values on the framework's timer; copyState does the same.
        { "a parameter", [&] { VondTest::setPlain (processor, "outputDb", -7.0f); processor.apvts.copyState(); } },
        { "the order", [&] { processor.setOrderProperty ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 }, nullptr); } },
        { "a slot type", [&] { processor.setSlotType (3, VondEffects::Type::granularDelay, false); } },
        { "a MIDI mapping", [&] {
              VondMidiCc::Slot slot;
              slot.cc = 7;
              slot.target = processor.parameterIndexById.at ("inputDb");
              processor.setMidiCcSlot (0, slot); } },
        { "a loaded state", [&] {
              VondMurvAudioProcessor other;
              VondTest::setPlain (other, "inputDb", 5.0f);
              juce::MemoryBlock state;
              other.getStateInformation (state);
              processor.setStateInformation (state.getData(), (int) state.getSize()); } },
    };
    for (const auto& [what, change] : changes)
    {
        SCOPED_TRACE (what);
        const int before = writes;
        change();
        ASSERT_TRUE (processor.stateAutosave->isPending());
        processor.stateAutosave->poll (juce::Time::getMillisecondCounter() + StateAutosave::settleMs);
        EXPECT_EQ (writes, before + 1);
        EXPECT_FALSE (processor.stateAutosave->isPending()) << "writing the state is no change of its own";

        VondMurvAudioProcessor restored;
        ASSERT_TRUE (restored.loadStateBlob (written.getData(), (int) written.getSize()));
        juce::MemoryBlock now, again;
        processor.getStateInformation (now);
        restored.getStateInformation (again);
        EXPECT_EQ (now, again);
    }
}

// The wrapper keeps its settings in a properties file of this kind; the write must leave either
// the old file or the new one, so the new one arrives as a different file moved into place.
TEST (StateAutosave, TheSettingsFileIsReplacedWholeNotRewrittenInPlace)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "VondMurv";
    options.filenameSuffix = ".settings";
    options.folderName = "~/.config";
    juce::PropertiesFile settings (options);
    const auto file = settings.getFile();
    ASSERT_TRUE (file.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    auto inode = [&file]
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (long long) info.st_ino : -1LL;
    };

    settings.setValue ("filterState", "first");
    ASSERT_TRUE (settings.saveIfNeeded());
    const auto first = inode();
    settings.setValue ("filterState", "second");
    ASSERT_TRUE (settings.saveIfNeeded());
    EXPECT_NE (inode(), first);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "VondMurv*"), 1) << "a temporary file was left";
    EXPECT_EQ (juce::PropertiesFile (options).getValue ("filterState"), "second");
}
