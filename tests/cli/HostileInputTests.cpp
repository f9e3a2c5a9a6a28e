// The command-line tool against hostile files and arguments: every case is refused with exit
// code 2 and one stderr line, at once and without a burst of memory, and nothing on disk is
// written or changed (no output, no temporary file left, no device, pipe or folder replaced).

#include "Bank.h"
#include "Render.h"
#include "Screenshot.h"
#include "State.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <functional>

namespace
{
// A PCM WAV file written byte by byte, so its header can claim what the tests need.
juce::MemoryBlock wavBytes (juce::uint32 sampleRate, juce::uint32 declaredDataBytes, int actualFrames)
{
    // One channel of 16 bits makes a frame two bytes, so the file holds a 44-byte header and then
    // actualFrames * 2 bytes of audio, whatever the data chunk declares.
    constexpr juce::uint16 channels = 1, bits = 16;
    juce::MemoryBlock data;
    juce::MemoryOutputStream out (data, false);
    out.write ("RIFF", 4);
    out.writeInt (36 + actualFrames * 2);   // the true size: only the data chunk claims more
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) (sampleRate * channels * bits / 8));
    out.writeShort ((short) (channels * bits / 8));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    // The cast keeps the bit pattern, so a claim such as 0xfffffff0 (4294967280 bytes) reaches the
    // file unchanged although it is too large for a signed int.
    out.writeInt ((int) declaredDataBytes);
    for (int i = 0; i < actualFrames; ++i)
        out.writeShort ((short) ((i % 100) * 100));
    // The stream grows its block with spare room. Flushing trims the block to the bytes written,
    // which the callers need for an exact file size.
    out.flush();
    return data;
}

juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& data)
{
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// The tests open no writer on this pipe, so a plain blocking open for reading would hang. A
// command has to look at the kind of the file before it opens it.
juce::File makeFifo (const juce::File& file)
{
    ::mkfifo (file.getFullPathName().toRawUTF8(), 0600);
    return file;
}

// Uses lstat, which does not follow links, so a link left in place of the pipe gives false, as
// does a missing entry.
bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// The peak belongs to the whole process and never falls, so the difference between two calls shows
// only growth beyond the earlier peak. Linux reports it in kilobytes.
long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Owns a folder on disk with one entry of each kind the cases need: a valid input, a file that
// must keep its text, a pipe and two empty folders. Construction fills it and destruction removes
// it with whatever the commands left there.
struct Hostile
{
    Hostile()
    {
        folder.createDirectory();
        const auto frames = 4800;
        // An honest file: 4800 frames fill the 9600 bytes declared, so a case that reads it is
        // refused because of its other arguments.
        good = writeBytes (folder.getChildFile ("good.wav"), wavBytes (48000, frames * 2, frames));
        existing = writeBytes (folder.getChildFile ("existing.wav"), juce::MemoryBlock ("keep me", 7));
        fifo = makeFifo (folder.getChildFile ("fifo"));
        emptyFolder = folder.getChildFile ("empty-folder");
        emptyFolder.createDirectory();
        presets = folder.getChildFile ("presets");
        presets.createDirectory();
    }
    ~Hostile() { folder.deleteRecursively(); }

    // Both tests use this fixed path, so one fixture must be destroyed before the next is built.
    // It is initialised ahead of the constructor body, which derives the other paths from it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("hostile-cli");
    juce::File good, existing, fifo, emptyFolder, presets;
};

// Lists files and folders of one level, hidden ones included, so a leftover dot file is noticed.
// The order of a directory listing is unspecified, hence the sort before two lists are compared.
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (CliHostileInput, EveryCaseIsRefusedAtOnceWithOneLineAndNothingChanged)
{
    const Hostile h;
    const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
    const auto dir = h.folder;
    // Only the sample rate is out of bounds here: 1000 frames match the declared 2000 bytes, so a
    // size check cannot be what refuses the file.
    const auto rate100M = writeBytes (dir.getChildFile ("rate-100M.wav"), wavBytes (100000000, 2000, 1000));
    const auto rate2M5 = writeBytes (dir.getChildFile ("rate-2M5.wav"), wavBytes (2500000, 2000, 1000));
    // The file holds 19000 bytes of audio against a claim of 4294967280, so a buffer sized and
    // filled by the claim would show in the peak memory.
    const auto data4G = writeBytes (dir.getChildFile ("data-4G.wav"), wavBytes (48000, 0xfffffff0u, 9500));
    const auto full = wavBytes (48000, 2000, 1000);
    // Thirty bytes end inside the body of the format chunk, which covers bytes 20 to 35. The next
    // file keeps all 44 header bytes, so its claim of 2000 bytes is readable but nothing follows
    // it.
    const auto cutHeader = writeBytes (dir.getChildFile ("cut-header.wav"), juce::MemoryBlock (full.getData(), 30));
    const auto headerOnly = writeBytes (dir.getChildFile ("header-only.wav"), juce::MemoryBlock (full.getData(), 44));
    const auto silentNothing = writeBytes (dir.getChildFile ("no-frames.wav"), wavBytes (48000, 0, 0));
    // This path does not exist, so a write to it would add a name to the folder listing. Cases
    // that use the existing file instead show that its contents survive a refusal.
    const auto noWav = path (dir.getChildFile ("never.wav"));
    const auto in = path (h.good);
    const auto kept = path (h.existing);

    using Command = std::function<int (const std::vector<juce::String>&)>;
    const Command render = renderCommand, state = stateCommand, bank = bankCommand, screenshot = screenshotCommand;

    struct Case
    {
        const char* name;
        Command command;
        std::vector<juce::String> args;
        const char* says;   // a piece of the one stderr line
    };
    // Several malformed numbers begin with a usable one, such as 1.2.3, 3- and 9x, so a parser
    // that stops at the first odd character would accept them. 4294967295 is 2^32 - 1, which turns
    // into -1 when forced into a signed 32-bit integer.
    const Case cases[] {
        // What the input file claims.
        { "rate 100 MHz", render, { "--in", path (rate100M), "--out", noWav }, "sample rate" },
        { "rate 2.5 MHz", render, { "--in", path (rate2M5), "--out", kept }, "sample rate" },
        { "data chunk of 4 GB", render, { "--in", path (data4G), "--out", noWav }, "longer than the file" },
        { "header cut short", render, { "--in", path (cutHeader), "--out", noWav }, "audio file" },
        { "header and no audio", render, { "--in", path (headerOnly), "--out", kept }, "longer than the file" },
        { "no audio at all", render, { "--in", path (silentNothing), "--out", kept }, "no audio" },
        // Devices, pipes and folders are neither read nor replaced.
        { "input is a pipe", render, { "--in", path (h.fifo), "--out", noWav }, "cannot read audio file" },
        { "state is a device", render, { "--in", in, "--out", noWav, "--state", "/dev/zero" }, "cannot read state file" },
        { "state is a pipe", render, { "--in", in, "--out", noWav, "--state", path (h.fifo) }, "cannot read state file" },
        { "MIDI is a device", render, { "--in", in, "--out", noWav, "--midi", "/dev/zero" }, "cannot read MIDI file" },
        { "render to a pipe", render, { "--in", in, "--out", path (h.fifo) }, "not a regular file" },
        { "render to a folder", render, { "--in", in, "--out", path (h.emptyFolder) }, "not a regular file" },
        { "read a device", state, { "--in", "/dev/zero" }, "cannot read state file" },
        { "read a pipe", state, { "--in", path (h.fifo) }, "cannot read state file" },
        { "state to a pipe", state, { "--out", path (h.fifo) }, "not a regular file" },
        { "state to a folder", state, { "--out", path (h.emptyFolder) }, "not a regular file" },
        { "bank to a pipe", bank, { "--in", path (h.presets), "--out", path (h.fifo) }, "not a regular file" },
        { "bank to a folder", bank, { "--in", path (h.presets), "--out", path (h.emptyFolder) }, "not a regular file" },
        { "screenshot to a pipe", screenshot, { "--out", path (h.fifo) }, "not a regular file" },
        { "screenshot to a folder", screenshot, { "--out", path (h.emptyFolder) }, "not a regular file" },
        // Numbers are read whole.
        { "double sign", render, { "--in", in, "--out", kept, "--set", "inputDb=--3" }, "inputDb" },
        { "two points", render, { "--in", in, "--out", kept, "--set", "inputDb=1.2.3" }, "inputDb" },
        { "two exponents", render, { "--in", in, "--out", kept, "--set", "inputDb=1e5e5" }, "inputDb" },
        { "trailing sign", state, { "--out", kept, "--set", "inputDb=3-" }, "inputDb" },
        { "type past 32 bits", render, { "--in", in, "--out", kept, "--set", "slot01Type=4294967295" }, "slot01Type" },
        { "type with an exponent", state, { "--out", kept, "--set", "slot01Type=1e1" }, "slot01Type" },
        { "order with a suffix", state, { "--out", kept, "--set", "effectOrder=9x,8,7,6,5,4,3,2,1,0" }, "effectOrder" },
        { "rate with two points", render, { "--in", in, "--out", kept, "--rate", "1.2.3" }, "--rate" },
        { "rate too high", render, { "--in", in, "--out", kept, "--rate", "768001" }, "--rate" },
        { "block with a fraction", render, { "--in", in, "--out", kept, "--block", "64.5" }, "--block" },
    };

    // Taken once the input files above are in place, so a difference after a case comes from a
    // command.
    const auto before = namesIn (dir);
    const long memoryBefore = peakMemoryKb();
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const int code = c.command (c.args);
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
        // Removing the final line break first means that a line break still found below belongs to
        // a second line.
        const auto message = juce::String (testing::internal::GetCapturedStderr()).trimEnd();

        EXPECT_EQ (code, 2) << c.name;
        EXPECT_EQ (message.indexOfChar ('\n'), -1) << c.name << ": " << message;
        EXPECT_TRUE (message.startsWith ("vondmurv-cli ") && message.contains (c.says)) << c.name << ": " << message;
        EXPECT_LT (seconds, 1.0) << c.name;
        // The limit is 256 MB for the whole loop, since the starting value is read once and the
        // peak cannot fall between cases.
        EXPECT_LT (peakMemoryKb() - memoryBefore, 256 * 1024) << c.name;

        // Equal names do not rule out a replaced entry, so the checks below also look at the
        // contents or the kind of the three possible targets.
        EXPECT_EQ (namesIn (dir), before) << c.name;
        EXPECT_EQ (h.existing.loadFileAsString(), "keep me") << c.name;
        EXPECT_TRUE (isFifo (h.fifo)) << c.name;
        EXPECT_TRUE (h.emptyFolder.isDirectory()) << c.name;
    }
}

// A number that is well formed but out of range is a warning, not a refusal: the command exits
// with 0 and writes the clamped value, which is then read back from the file.
TEST (CliHostileInput, ValuesOutsideTheirRangeAreClampedAndSaidSo)
{
    const Hostile h;
    const auto out = h.folder.getChildFile ("clamped.vstate");

    testing::internal::CaptureStderr();
    const int code = stateCommand ({ "--out", out.getFullPathName(), "--set", "inputDb=100", "--set", "outputDb=-3" });
    const auto message = juce::String (testing::internal::GetCapturedStderr()).trimEnd();
    ASSERT_EQ (code, 0) << message;
    // Comparing the whole text also shows that outputDb=-3, which lies within its range, causes no
    // warning.
    EXPECT_EQ (message, "vondmurv-cli state: inputDb=100 is outside -24 to 24; clamped to 24");

    testing::internal::CaptureStdout();
    ASSERT_EQ (stateCommand ({ "--in", out.getFullPathName() }), 0);
    const auto printed = juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStdout()));
    // The array compares whole lines, so a printed inputDb=24.5 would not pass for inputDb=24.
    EXPECT_TRUE (printed.contains ("inputDb=24"));
    EXPECT_TRUE (printed.contains ("outputDb=-3"));

    // Writing over an existing file replaces it and leaves no temporary file behind.
    ASSERT_EQ (stateCommand ({ "--out", h.existing.getFullPathName() }), 0);
    EXPECT_NE (h.existing.loadFileAsString(), "keep me");
    // The pattern picks names that start with a dot. The fixture creates none, so a match would be
    // left over from one of the writes.
    EXPECT_EQ (h.folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
}
