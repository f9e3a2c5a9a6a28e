/*
 * Runs the randomise command in-process and checks its exit code, its printed steps and the state
 * file it writes. A helper captures both output streams for one call; the tests then compare files
 * byte by byte or print them back through the state command. Repeatability is the main rule under
 * test: the same arguments and seed must give the same report and the same bytes. The remaining
 * tests cover a profile read from a file and arguments that must be refused without writing.
 */
#include "Randomise.h"
#include "State.h"
#include "random/Profile.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
// Builds a path only; nothing is created or removed. The names are the same on each run, so files
// from an earlier run may still be there.
juce::File scratch (const char* name) { return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name); }

struct Run
{
    int code = -1;
    juce::StringArray out;
    juce::String err;
};

// Runs the command with both streams captured. Google Test allows one capture per stream at a
// time, so the caller must not hold one already. Trimming drops the final line break, which would
// otherwise add an empty last entry and upset the line counts.
Run randomise (std::vector<juce::String> args)
{
    Run run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.code = randomiseCommand (args);
    // Output redirected to a file is buffered, so it is flushed into the capture before the
    // capture is read.
    std::fflush (stdout);
    run.out = juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStdout()).trim());
    run.err = juce::String (testing::internal::GetCapturedStderr()).trim();
    return run;
}

// An unreadable file gives an empty block, and two empty blocks compare equal, so callers check
// the exit codes before they compare contents.
juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (CliRandomise, PrintsEachStepWithItsDrawsAndRerunsByteIdentically)
{
    const auto first = scratch ("randomised-1.vstate"), second = scratch ("randomised-2.vstate");
    const auto state = scratch ("randomise-source.vstate");
    ASSERT_EQ (stateCommand ({ "--out", state.getFullPathName(), "--set", "slot03Lock=1", "--set", "slot08Lock=1" }), 0);

    // The five --what options give five printed lines in this order. Page 1 is locked by --set, so
    // the fourth step, matrix-page-1, reports no change and 0 draws.
    const std::vector<juce::String> args { "--state", state.getFullPathName(), "--seed", "18446744", "--what", "order",
                                           "--what", "lfos", "--what", "matrix-page-2", "--set", "matrixPage1Lock=1",
                                           "--what", "matrix-page-1", "--what", "all" };
    // Copies the arguments and puts --out in front, so the two runs differ in nothing but the
    // output path.
    auto withOut = [&] (const juce::File& out) { auto a = args; a.insert (a.begin(), { "--out", out.getFullPathName() }); return a; };

    const auto run = randomise (withOut (first));
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err;
    ASSERT_EQ (run.out.size(), 5) << run.out.joinIntoString ("\n");
    // The order has ten entries and the source state locks slots 3 and 8; the step reports 8
    // draws.
    EXPECT_EQ (run.out[0], "Randomise effect order\t8");
    EXPECT_EQ (run.out[1], "Randomise internal modulation sources\t93");
    EXPECT_EQ (run.out[2], "Randomise matrix page\t79");
    EXPECT_EQ (run.out[3], "(no change)\t0");
    EXPECT_TRUE (run.out[4].startsWith ("Randomise all\t")) << run.out[4];

    ASSERT_EQ (randomise (withOut (second)).code, 0);
    EXPECT_TRUE (contentsOf (first) == contentsOf (second));

    testing::internal::CaptureStdout();
    EXPECT_EQ (stateCommand ({ "--in", first.getFullPathName() }), 0);
    const auto printed = juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStdout()));
    // One lock came from the source state and the other from --set; both must survive the final
    // step, which randomises all.
    EXPECT_TRUE (printed.contains ("slot03Lock=1"));
    EXPECT_TRUE (printed.contains ("matrixPage1Lock=1"));
}

TEST (CliRandomise, WithoutASeedPrintsTheSeedThatRepeatsTheRun)
{
    const auto first = scratch ("unseeded-1.vstate"), second = scratch ("unseeded-2.vstate");
    const auto run = randomise ({ "--out", first.getFullPathName() });
    ASSERT_EQ (run.code, 0);
    ASSERT_TRUE (run.err.startsWith ("seed ")) << run.err;
    ASSERT_EQ (run.out.size(), 1);
    EXPECT_TRUE (run.out[0].startsWith ("Randomise all\t"));

    // Takes the text after the first space, so a line "seed 42" yields "42". Passing it back must
    // reproduce the unseeded run exactly.
    const auto again = randomise ({ "--out", second.getFullPathName(), "--seed", run.err.fromFirstOccurrenceOf (" ", false, false) });
    ASSERT_EQ (again.code, 0);
    EXPECT_EQ (again.out, run.out);
    EXPECT_TRUE (contentsOf (first) == contentsOf (second));
}

TEST (CliRandomise, AProfileFileReplacesTheCurrentProfile)
{
    VondRandom::Profile profile;
    // With this value at zero the matrix step has nothing to change, which makes the effect of the
    // loaded profile visible in the printed line.
    profile.matrixRandomLeft = 0.0f;
    const auto file = scratch ("no-matrix.vmsettings");
    ASSERT_TRUE (VondRandom::writeProfileFile (profile, file));

    const auto run = randomise ({ "--out", scratch ("profiled.vstate").getFullPathName(), "--seed", "1", "--profile",
                                  file.getFullPathName(), "--what", "matrix-page-1" });
    ASSERT_EQ (run.code, 0) << run.err;
    EXPECT_EQ (run.out, juce::StringArray ({ "(no change)\t0" }));
}

TEST (CliRandomise, BadInputExitsWithTwoAndWritesNothing)
{
    const auto out = scratch ("never-written.vstate");
    // A file left by an earlier run would make the final existence check fail.
    out.deleteFile();
    const auto notAState = scratch ("randomise-not-a-state.txt");
    notAState.replaceWithText ("hello");
    const auto wrongRoot = scratch ("wrong-root.vmsettings");
    wrongRoot.replaceWithText ("<SomethingElse allAmount0=\"0.5\"/>");
    VondRandom::Profile profile;
    // The contents are a valid profile, so only the file extension can be the reason for the
    // refusal.
    const auto wrongExtension = scratch ("profile.xml");
    ASSERT_TRUE (VondRandom::writeProfileFile (profile, wrongExtension));
    const auto folder = scratch ("randomise-folder.vstate");
    folder.createDirectory();

    const auto o = out.getFullPathName();
    // The seed of twenty nines exceeds 18446744073709551615, the largest unsigned 64-bit number,
    // while 12x starts with valid digits. Both must be refused rather than cut down to something
    // usable.
    const std::vector<std::vector<juce::String>> cases {
        {},
        { "--seed", "1" },
        { "--out" },
        { "--out", o, "--what", "everything" },
        { "--out", o, "--seed", "12x" },
        { "--out", o, "--seed", "99999999999999999999" },
        { "--out", o, "--seed", "" },
        { "--out", o, "--state", scratch ("missing.vstate").getFullPathName() },
        { "--out", o, "--state", notAState.getFullPathName() },
        { "--out", o, "--set", "noSuchId=1" },
        { "--out", o, "--set", "outputDb=loud" },
        { "--out", o, "--profile", wrongRoot.getFullPathName() },
        { "--out", o, "--profile", wrongExtension.getFullPathName() },
        { "--out", o, "--profile", scratch ("missing.vmsettings").getFullPathName() },
        { "--out", o, "--bogus", "1" },
        { "--out", folder.getFullPathName(), "--seed", "1" },
    };
    for (const auto& args : cases)
    {
        const auto run = randomise (args);
        const auto line = juce::StringArray (args.data(), (int) args.size()).joinIntoString (" ");
        EXPECT_EQ (run.code, 2) << line;
        EXPECT_EQ (run.err.indexOfChar ('\n'), -1) << line << ": " << run.err;
        EXPECT_TRUE (run.err.isNotEmpty()) << line;
    }
    // One check after the loop is enough, because the cases that name a file share this output
    // path and none of them deletes it.
    EXPECT_FALSE (out.exists());
    EXPECT_TRUE (folder.isDirectory());
}
