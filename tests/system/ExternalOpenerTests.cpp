#include "system/ExternalOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// xdg-open replaced by a script first on PATH that records its arguments, one per line.
struct StubOpener
{
    StubOpener()
    {
        folder.createDirectory();
        const auto stub = folder.getChildFile ("xdg-open");
        stub.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.getFullPathName() + ".part'\n"
                              "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                              false, false, "\n");
        stub.setExecutePermission (true);
        ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }
    ~StubOpener()
    {
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::String recorded (int timeoutMs = 5000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);
        return record.loadFileAsString();
    }

    const juce::String oldPath { std::getenv ("PATH") };
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-opener-stub");
    const juce::File record = folder.getChildFile ("arguments.txt");
};
} // namespace

TEST (ExternalOpener, HandsTheTargetOverAsOneArgumentWithoutAShell)
{
    const StubOpener stub;
    const juce::String target ("https://example.invalid/a b;$(touch x)`id`'\"|&");
    ASSERT_TRUE (VondSystem::openExternally (target));
    EXPECT_EQ (stub.recorded(), target + "\n");
    EXPECT_FALSE (stub.folder.getChildFile ("x").exists());
}

TEST (ExternalOpener, RefusesWhatWouldReadAsAnOptionOrBreakTheLine)
{
    const StubOpener stub;
    for (const auto* target : { "", "-", "--help", "-https://x", "https://x\nsecond", "https://x\r", "a\tb" })
        EXPECT_FALSE (VondSystem::openExternally (target)) << target;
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
