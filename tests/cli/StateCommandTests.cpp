/*
 * Checks that the state command writes parameter changes to a file, prints them back and produces
 * the same bytes for the same arguments. Refused input must give exit code 2, at most one line of
 * error text and no output file. The tests call the command in-process, with files in the
 * temporary folder.
 */
#include "State.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
int state (std::initializer_list<juce::String> args) { return stateCommand (std::vector<juce::String> (args)); }

// Returns the printed lines and passes the exit code out through the reference. The text is
// flushed before it is read and trimmed so that the final line break adds no empty entry.
juce::StringArray printedLines (std::initializer_list<juce::String> args, int& exitCode)
{
    testing::internal::CaptureStdout();
    exitCode = state (args);
    std::fflush (stdout);
    return juce::StringArray::fromLines (juce::String (testing::internal::GetCapturedStdout()).trim());
}
} // namespace

TEST (CliState, WrittenChangesArePrintedBackAndTheFileRewritesIdentically)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto first = dir.getChildFile ("first.vstate"), second = dir.getChildFile ("second.vstate");

    ASSERT_EQ (state ({ "--out", first.getFullPathName(), "--set", "slot01_aperture_cutoff=1234", "--set", "outputDb=-6",
                        "--set", "effectOrder=9,8,7,6,5,4,3,2,1,0", "--set", "slot03Type=15" }), 0);

    int code = -1;
    const auto lines = printedLines ({ "--in", first.getFullPathName() }, code);
    ASSERT_EQ (code, 0);
    EXPECT_TRUE (lines.contains ("slot01_aperture_cutoff=1234"));
    EXPECT_TRUE (lines.contains ("outputDb=-6"));
    EXPECT_TRUE (lines.contains ("effectOrder=9,8,7,6,5,4,3,2,1,0"));
    EXPECT_TRUE (lines.contains ("slot03Type=15"));
    // Slot 10 was not set, yet its type is printed, so the list of slot types is complete.
    EXPECT_TRUE (lines.contains ("slot10Type=9"));
    // Two changed parameters, one order and ten slot types make 13 lines. A parameter left at its
    // default would show up here as an extra line.
    EXPECT_EQ (lines.size(), 2 + 1 + 10) << lines.joinIntoString ("\n");

    // Repeats the arguments instead of copying the first file, so equal bytes mean that nothing in
    // the file varies from one run to the next.
    ASSERT_EQ (state ({ "--out", second.getFullPathName(), "--set", "slot01_aperture_cutoff=1234", "--set", "outputDb=-6",
                        "--set", "effectOrder=9,8,7,6,5,4,3,2,1,0", "--set", "slot03Type=15" }), 0);
    juce::MemoryBlock a, b;
    first.loadFileAsData (a);
    second.loadFileAsData (b);
    EXPECT_TRUE (a == b);
}

TEST (CliState, BadInputExitsWithTwo)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto notAState = dir.getChildFile ("not-a-state.txt");
    notAState.replaceWithText ("hello");
    const auto out = dir.getChildFile ("bad.vstate");

    // The case with both --in and --out requires the input to be refused before the output is
    // created. The bad order names 1 twice and omits 0.
    const std::vector<std::vector<juce::String>> cases {
        {},
        { "--in" },
        { "--in", dir.getChildFile ("missing.vstate").getFullPathName() },
        { "--in", notAState.getFullPathName() },
        { "--in", notAState.getFullPathName(), "--out", out.getFullPathName() },
        { "--out", out.getFullPathName(), "--set", "noSuchId=1" },
        { "--out", out.getFullPathName(), "--set", "outputDb" },
        { "--out", out.getFullPathName(), "--set", "effectOrder=1,1,2,3,4,5,6,7,8,9" },
        { "--out", out.getFullPathName(), "--bogus", "1" },
    };
    for (const auto& args : cases)
    {
        testing::internal::CaptureStderr();
        const int code = stateCommand (args);
        const juce::String message (testing::internal::GetCapturedStderr());
        EXPECT_EQ (code, 2) << juce::StringArray (args.data(), (int) args.size()).joinIntoString (" ");
        // The final line break is trimmed, so one that remains means a second line.
        EXPECT_EQ (message.trim().indexOfChar ('\n'), -1) << message;
    }
    EXPECT_FALSE (out.exists());
}
