/*
 * Checks how a target reaches the opener, using a stub script on PATH that records its arguments,
 * and what is returned when PATH holds no opener.
 */
#include "system/ExternalOpener.h"

#include "support/StubOpener.h"

#include <gtest/gtest.h>

using VondTest::StubOpener;

TEST (ExternalOpener, HandsTheTargetOverAsOneArgumentWithoutAShell)
{
    const StubOpener stub;
    const juce::String target ("https://example.invalid/a b;$(touch x)`id`'\"|&");
    ASSERT_TRUE (VondSystem::openExternally (target));
    // The stub writes one line per argument, so a target split at its space would give two lines.
    EXPECT_EQ (stub.recorded(), target + "\n");
    EXPECT_FALSE (stub.folder.getChildFile ("x").exists());
}

TEST (ExternalOpener, RefusesWhatWouldReadAsAnOptionOrBreakTheLine)
{
    const StubOpener stub;
    for (const auto* target : { "", "-", "--help", "-https://x", "https://x\nsecond", "https://x\r", "a\tb" })
        EXPECT_FALSE (VondSystem::openExternally (target)) << target;
    // A stub started by mistake writes its record a little later, so checking at once could pass
    // too early.
    juce::Thread::sleep (100);
    EXPECT_FALSE (stub.record.exists());
}

TEST (ExternalOpener, ReportsThatNoOpenerCouldStart)
{
    const juce::String oldPath (std::getenv ("PATH"));
    const auto empty = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-opener-none");
    empty.createDirectory();
    ::setenv ("PATH", empty.getFullPathName().toRawUTF8(), 1);
    const bool opened = VondSystem::openExternally (empty.getFullPathName());
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    empty.deleteRecursively();
    EXPECT_FALSE (opened);
}
