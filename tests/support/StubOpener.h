#pragma once

// xdg-open replaced, for one test, by a script first on PATH that records its arguments one per
// line, beside a program "vondmarker" that leaves a marker file whenever anything runs it. The
// opener forks without the message loop, so waiting for the record needs no pumping.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace VondTest
{
struct StubOpener
{
    StubOpener()
    {
        folder.deleteRecursively();
        bin.createDirectory();
        const auto stub = bin.getChildFile ("xdg-open");
        stub.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.getFullPathName() + ".part'\n"
                              "mv '" + record.getFullPathName() + ".part' '" + record.getFullPathName() + "'\n",
                              false, false, "\n");
        stub.setExecutePermission (true);
        const auto markerProgram = bin.getChildFile ("vondmarker");
        markerProgram.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n");
        markerProgram.setExecutePermission (true);
        ::setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }
    ~StubOpener()
    {
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    // The record as written, once it exists or the time is up.
    juce::String recorded (int timeoutMs = 5000) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);
        return record.loadFileAsString();
    }
    juce::StringArray arguments (int timeoutMs = 5000) const
    {
        return juce::StringArray::fromLines (recorded (timeoutMs).trimEnd());
    }

    const juce::String oldPath { std::getenv ("PATH") };
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-opener-stub");
    const juce::File bin = folder.getChildFile ("bin");
    const juce::File record = folder.getChildFile ("arguments.txt");
    const juce::File marker = folder.getChildFile ("marker");
};
} // namespace VondTest
