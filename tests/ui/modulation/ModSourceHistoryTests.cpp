/*
 * Feeds block entries into the processor's ring, lets the history turn them into evenly spaced
 * points on tick, and checks the stored points and the traces drawn from them. Points live in a
 * circle of 1024 per source, and the write position names the next slot to fill, so the newest
 * point is one slot behind it. At 48 kHz one point covers 400 samples, which is why many cases
 * push entries of exactly that size. Time is passed to tick as an argument, so idle periods are
 * simulated without waiting.
 */
#include "support/AllocationCounter.h"
#include "ui/modulation/ModSources.h"
#include "ui/modulation/ModulationTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using VondUiTest::CountingListener;
using VondUiTest::ModulationRig;

namespace
{
// Counts sub-path starts and line ends, and reports the first and last of them. firstX must be
// given whenever firstY is, and lastX whenever lastY is, since each pair is written together. With
// an empty path it returns 0 and leaves the outputs as they were.
int vertexCount (const juce::Path& path, float* firstY = nullptr, float* lastY = nullptr, float* firstX = nullptr,
                 float* lastX = nullptr)
{
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType != juce::Path::Iterator::startNewSubPath && it.elementType != juce::Path::Iterator::lineTo)
            continue;
        if (count == 0 && firstY != nullptr)
            *firstY = it.y1, *firstX = it.x1;
        if (lastY != nullptr)
            *lastY = it.y1, *lastX = it.x1;
        ++count;
    }
    return count;
}
} // namespace

TEST (ModSourceHistory, ResamplesRingEntriesTo120PointsPerSecond)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        double sampleRate;
        std::vector<int> blocks;   // numSamples of each entry, pushed before one tick
        float value;
        int points;
        float newest;
    };
    // Points are total samples divided by the interval, 48000 / 120 = 400. One block of 4800 and
    // 150 blocks of 32 both make 12, while ten blocks of 32 make 320 samples and no point. A rate
    // of 0 must not lead to a division by zero, so the same 400 is expected there.
    const std::vector<Case> cases {
        { "one 4800-sample block at 48 kHz", 48000.0, { 4800 }, 0.5f, 12, 0.5f },
        { "rate 0 spaces points by 400 samples", 0.0, { 4800 }, 0.5f, 12, 0.5f },
        { "150 blocks of 32 samples", 48000.0, std::vector<int> (150, 32), 0.25f, 12, 0.25f },
        { "ten 32-sample blocks stay below one interval", 48000.0, std::vector<int> (10, 32), 0.5f, 0, 0.0f },
        { "an entry of 0 samples changes nothing", 48000.0, { 0 }, 0.9f, 0, 0.0f },
        { "a value beyond 1 is stored as 1", 48000.0, { 4800 }, 1.7f, 12, 1.0f },
        { "NaN counts as 0", 48000.0, { 400, 400 }, nan, 2, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulationRig rig (c.sampleRate);
        const auto before = rig.history->getWritePosition();
        for (const auto n : c.blocks)
            rig.push (n, c.value);
        rig.history->tick (juce::Time::getMillisecondCounterHiRes());
        // Adding 1024 before the modulo keeps the difference positive if the write position has
        // wrapped. It tells counts apart only below 1024, and the largest here is 12.
        EXPECT_EQ ((rig.history->getWritePosition() - before + 1024) % 1024, c.points);
        EXPECT_FLOAT_EQ (rig.newest(), c.newest);
        // Source 8 is the last of the nine, so the highest index is covered as well as source 0.
        EXPECT_TRUE (std::isfinite (rig.newest (8)));
    }
}

// Samples short of a full interval must be kept between ticks. If they were dropped, small blocks
// read by frequent ticks would never add up to a point.
TEST (ModSourceHistory, CarriesThePartOfAnIntervalIntoTheNextTick)
{
    ModulationRig rig;
    for (int i = 0; i < 12; ++i)   // 384 samples: no point yet
        rig.push (32, 1.0f);
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (rig.history->getWritePosition(), 0);
    rig.push (32, 1.0f);           // 416: the first point falls at 400
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (rig.history->getWritePosition(), 1);
    EXPECT_FLOAT_EQ (rig.newest(), 1.0f);
}

TEST (ModSourceHistory, AStalledReaderSkipsToTheNewest1984Entries)
{
    ModulationRig rig;
    for (int i = 0; i < 3000; ++i)
        rig.push (400, (float) i / 3000.0f);
    // A single tick meets 3000 entries and takes the newest 1984, so 1016 are dropped. The
    // position then reads 960, where counting all 3000 would give 952.
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());
    EXPECT_EQ (rig.history->getWritePosition(), 1984 % 1024);   // one point per entry, no gap
    EXPECT_FLOAT_EQ (rig.newest(), 2999.0f / 3000.0f);
    // The oldest point kept is from entry 3000 - 1024.
    EXPECT_FLOAT_EQ (rig.history->points()[0][(size_t) rig.history->getWritePosition()], 1976.0f / 3000.0f);
}

// With no new entries the history goes on from the processor's current values, so the trace keeps
// moving. Reading an entry starts the 150 ms wait again, but writing idle points does not.
TEST (ModSourceHistory, IdleTicksHoldTheCurrentValuesAfter150Ms)
{
    ModulationRig rig;
    CountingListener listener;
    rig.history->addListener (&listener);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    rig.processor->modSourceValues[3].store (0.75f);

    rig.history->tick (start + 140.0);
    EXPECT_EQ (rig.history->getWritePosition(), 0);
    EXPECT_EQ (listener.calls, 0);

    rig.history->tick (start + 400.0);
    // Four points are written although 400 ms would hold 48 at 120 per second, so a long pause is
    // not filled in afterwards.
    EXPECT_EQ (rig.history->getWritePosition(), 4);
    EXPECT_EQ (listener.calls, 1);
    EXPECT_FLOAT_EQ (rig.newest (3), 0.75f);

    rig.processor->modSourceValues[3].store (std::numeric_limits<float>::infinity());
    // Only 33 ms after the last idle tick, yet four more points follow, as the history is still
    // idle. Four points last 33.3 ms, so ticks at this pace keep the trace at its normal speed.
    // The infinite value is stored as 0.
    rig.history->tick (start + 433.0);
    EXPECT_EQ (rig.history->getWritePosition(), 8);
    EXPECT_FLOAT_EQ (rig.newest (3), 0.0f);

    // Entries that write no point still notify once and restart the idle time.
    rig.push (32, 0.0f);
    rig.push (32, 0.0f);
    // Ticks up to start + 433 have already been simulated, ahead of the real clock. The extra
    // second keeps the time passed to tick moving forwards.
    const auto now = juce::Time::getMillisecondCounterHiRes() + 1000.0;
    rig.history->tick (now);
    EXPECT_EQ (listener.calls, 3);
    rig.history->tick (now + 100.0);
    EXPECT_EQ (listener.calls, 3);
    EXPECT_EQ (rig.history->getWritePosition(), 8);
    rig.history->removeListener (&listener);
}

// The processor counts its readers, and construction and destruction of a history must balance.
// The second one is held by pointer so that it can go before the first.
TEST (ModSourceHistory, RegistersAsRingReaderForItsLifetime)
{
    VondMurvAudioProcessor p;
    EXPECT_EQ (p.modSourceRingReaders.load(), 0);
    {
        ModSourceHistory first (p);
        auto second = std::make_unique<ModSourceHistory> (p);
        EXPECT_EQ (p.modSourceRingReaders.load(), 2);
        second.reset();
        EXPECT_EQ (p.modSourceRingReaders.load(), 1);
    }
    EXPECT_EQ (p.modSourceRingReaders.load(), 0);
}

TEST (ModSourceHistory, TickAllocatesNothing)
{
    ModulationRig rig;
    CountingListener listener;
    rig.history->addListener (&listener);
    // 2100 entries exceed the 1984 that one tick accepts, so the first tick takes the skipping
    // path. The second, a second later with nothing new, takes the idle path, and both notify the
    // listener.
    for (int i = 0; i < 2100; ++i)
        rig.push (512, 0.3f);
    std::size_t allocations = 0;
    {
        VondTest::ScopedAllocationCounter counter;
        rig.history->tick (juce::Time::getMillisecondCounterHiRes());
        rig.history->tick (juce::Time::getMillisecondCounterHiRes() + 1000.0);
        // Read while the counter is alive but checked after its scope, so that the test
        // framework's own work is not counted.
        allocations = counter.allocations();
    }
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (listener.calls, 2);
    rig.history->removeListener (&listener);
}

TEST (ModSourceHistory, TraceVerticesAndWindow)
{
    ModulationRig rig;
    // The newest 289 points at +1, older ones at -1.
    for (int i = 0; i < 1024 - 289; ++i)
        rig.push (400, -1.0f);
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());
    for (int i = 0; i < 289; ++i)
        rig.push (400, 1.0f);
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());

    const juce::Rectangle<float> area { 10.0f, 0.0f, 100.0f, 40.0f };
    float firstY = 0, lastY = 0, firstX = 0, lastX = 0;
    EXPECT_EQ (vertexCount (makeTrace (*rig.history, 0, area, 20.0f, 10.0f, 2.4f, 1.0f), &firstY, &lastY, &firstX, &lastX), 101);
    EXPECT_FLOAT_EQ (firstY, 10.0f);   // 288 points back is still +1
    EXPECT_FLOAT_EQ (lastY, 10.0f);
    EXPECT_FLOAT_EQ (firstX, 10.0f);
    EXPECT_FLOAT_EQ (lastX, 110.0f);

    makeTrace (*rig.history, 0, area, 20.0f, 10.0f, 2.5f, 1.0f);
    vertexCount (makeTrace (*rig.history, 0, area, 20.0f, 10.0f, 2.5f, 1.0f), &firstY, &lastY, &firstX, &lastX);
    EXPECT_FLOAT_EQ (firstY, 30.0f);   // 300 points back is -1

    EXPECT_EQ (vertexCount (makeTrace (*rig.history, 0, { 0.0f, 0.0f, 2.0f, 10.0f }, 5.0f, 4.0f, 2.4f, 1.5f), nullptr,
                            nullptr),
               2);
    // 100 / 1.5 = 66.7 becomes 67 steps and so 68 vertices. In the 2 px area above, 1.33 becomes a
    // single step with two vertices.
    EXPECT_EQ (vertexCount (makeTrace (*rig.history, 0, area, 20.0f, 10.0f, 2.4f, 1.5f)), 68);

    // One below and one above the valid sources 0 to 8: both give a flat trace on the centre line
    // and must not index outside the point arrays.
    for (const auto source : { -1, 9 })
    {
        vertexCount (makeTrace (*rig.history, source, area, 20.0f, 10.0f, 2.4f, 1.0f), &firstY, &lastY, &firstX, &lastX);
        EXPECT_FLOAT_EQ (firstY, 20.0f);
        EXPECT_FLOAT_EQ (lastY, 20.0f);
    }
}

TEST (ModSources, DescriptionsNameASourceOnlyUnderTheirPrefix)
{
    using namespace VondModSources;
    struct Case { juce::var description; const char* prefix; int source; };
    // The number after the prefix is read leniently, so "3x" counts as 3 and a leading space is
    // skipped. One is then subtracted, and whatever falls outside 0 to 8 gives -1, as does a
    // missing number or a description with another prefix.
    const Case cases[] = {
        { "vondmurv-modsource:3", sourcePrefix, 2 },
        { "vondmurv-modsource:3x", sourcePrefix, 2 },
        { "vondmurv-modsource: 9", sourcePrefix, 8 },
        { "vondmurv-modsource:0", sourcePrefix, -1 },
        { "vondmurv-modsource:10", sourcePrefix, -1 },
        { "vondmurv-modsource:", sourcePrefix, -1 },
        { "vondmurv-slot:3", sourcePrefix, -1 },
        { "", sourcePrefix, -1 },
        { juce::var(), sourcePrefix, -1 },
        { "vondmurv-modsource:3", swapPrefix, -1 },
        { "vondmurv-modswap:1", swapPrefix, 0 },
        { dragDescription (swapPrefix, 8), swapPrefix, 8 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sourceWithPrefix (c.description, c.prefix), c.source) << c.description.toString() << " / " << c.prefix;

    EXPECT_EQ (dragDescription (sourcePrefix, 0).toString(), "vondmurv-modsource:1");
    const juce::StringArray shortNames { "LFO1", "LFO2", "LFO3", "LFO4", "LFO5", "LFO6", "DISP", "AFF", "ALT" };
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ (shortName (s), shortNames[s]);
    // An index beyond the last source gets the last name and does not read past the table.
    EXPECT_EQ (shortName (12), "ALT");
}
