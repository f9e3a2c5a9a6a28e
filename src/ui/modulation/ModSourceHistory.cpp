/*
 * Turns block values of varying length into evenly spaced trace points. Each tick either passes
 * new ring entries to consume, which interpolates points from them, or, after a quiet spell,
 * writes the current values as filler. Both ways end in writePoint, so all sources advance
 * together and share one write position. lastValues joins the two: it is where the next
 * interpolation starts. makeTrace then reads the points backwards from the write position.
 */
#include "ui/modulation/ModSourceHistory.h"

#include <cmath>

namespace
{
// The newest entries read per tick: 64 of the 2048 ring slots stay between the oldest entry read
// and the one the audio thread fills next.
constexpr std::uint32_t maxEntriesPerTick = 1984;
// Points per idle tick: 120 points per second at one tick per 33 ms, rounded up so that the
// credit never falls a hair short of four.
constexpr double idlePointsPerTick = 4.000000000000001;

// Not-finite values count as 0, so NaN never passes the clamp.
float clampValue (float v) noexcept
{
    return std::isfinite (v) ? juce::jlimit (-1.0f, 1.0f, v) : 0.0f;
}
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? v : 0.0f; }
} // namespace

ModSourceHistory::ModSourceHistory (VondMurvAudioProcessor& p) : processor (p)
{
    processor.modSourceRingReaders.fetch_add (1);
    // Starts at the present write index, so entries published earlier are not replayed.
    readIndex = processor.modSourceRingWriteIndex.load (std::memory_order_acquire);
    // Sized once for a full ring, so consume never has to allocate.
    blockBuffer.resize (VondMurvAudioProcessor::modSourceRingSize);

    for (int s = 0; s < numSources; ++s)
    {
        lastValues[(size_t) s] = sourceValue (s);
        history[(size_t) s].fill (lastValues[(size_t) s]);
    }
    lastEntryTimeMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (tickMs);
}

ModSourceHistory::~ModSourceHistory()
{
    stopTimer();
    processor.modSourceRingReaders.fetch_sub (1);
}

void ModSourceHistory::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

float ModSourceHistory::sourceValue (int source) const noexcept
{
    return clampValue (processor.modSourceValues[(size_t) source].load (std::memory_order_relaxed));
}

void ModSourceHistory::writePoint (const float* values)
{
    for (int s = 0; s < numSources; ++s)
        history[(size_t) s][(size_t) writePosition] = clampValue (values[s]);
    writePosition = (writePosition + 1) % historySize;
}

void ModSourceHistory::tick (double nowMs)
{
    const auto writeIndex = processor.modSourceRingWriteIndex.load (std::memory_order_acquire);
    // Unsigned subtraction stays right when the write index wraps past its 32-bit limit.
    auto available = (std::uint32_t) (writeIndex - readIndex);
    const auto cap = juce::jmin ((std::uint32_t) blockBuffer.size(), maxEntriesPerTick);
    if (available > cap)
    {
        // After a long stall the oldest entries are skipped: with 3000 waiting, reading resumes
        // 1984 before the write index.
        readIndex = writeIndex - cap;
        available = cap;
    }

    if (available > 0)
    {
        consume (available);
        lastEntryTimeMs = nowMs;
        idlePointCredit = 0.0;
        listeners.call ([] (Listener& l) { l.modSourceHistoryAdvanced(); });
        return;
    }

    const auto elapsed = nowMs - lastEntryTimeMs;
    if (elapsed < 0.0 || elapsed <= idleAfterMs)
        return;

    // lastEntryTimeMs is not touched while idle, so once the wait has passed, each further tick
    // adds about four points.
    idlePointCredit += idlePointsPerTick;
    for (int s = 0; s < numSources; ++s)
        lastValues[(size_t) s] = sourceValue (s);
    if (idlePointCredit < 1.0)
        return;
    while (idlePointCredit >= 1.0)
    {
        writePoint (lastValues.data());
        idlePointCredit -= 1.0;
    }
    listeners.call ([] (Listener& l) { l.modSourceHistoryAdvanced(); });
}

void ModSourceHistory::consume (std::uint32_t available)
{
    constexpr auto ringSize = VondMurvAudioProcessor::modSourceRingSize;
    // Copied out before any arithmetic, to keep short the time in which the audio thread could
    // overtake the reader.
    for (std::uint32_t i = 0; i < available; ++i)
        blockBuffer[i] = processor.modSourceRing[(readIndex + i) % ringSize];
    readIndex += available;

    const auto rate = processor.getSampleRate();
    // At 48 kHz a point falls every 400 samples, which is also the fallback while no sample rate
    // is known.
    const auto samplesPerPoint = rate > 0.0 ? rate / pointsPerSecond : 400.0;
    if (nextPointSample <= 0.0)
        nextPointSample = samplesPerPoint;

    float point[numSources];
    for (std::uint32_t i = 0; i < available; ++i)
    {
        const auto& entry = blockBuffer[i];
        if (entry.numSamples <= 0)
            continue;

        const auto blockStart = samplesIntoTick, blockEnd = blockStart + entry.numSamples;
        // A block's value counts as reached at its end. With 512-sample blocks and the next point
        // at 400, frac is 0.78; the following point at 800 lies beyond the block and waits.
        while (nextPointSample <= blockEnd)
        {
            const auto frac = (float) ((nextPointSample - blockStart) / entry.numSamples);
            for (int s = 0; s < numSources; ++s)
            {
                const auto from = lastValues[(size_t) s];
                point[s] = from + (finiteOrZero (entry.values[s]) - from) * frac;
            }
            writePoint (point);
            nextPointSample += samplesPerPoint;
        }
        for (int s = 0; s < numSources; ++s)
            lastValues[(size_t) s] = finiteOrZero (entry.values[s]);
        samplesIntoTick = blockEnd;
    }
    // Rebases the due position to the end of the data read: 800 - 512 leaves 288 samples into the
    // next tick, so the spacing holds across ticks.
    nextPointSample -= samplesIntoTick;
    samplesIntoTick = 0.0;
}

juce::Path makeTrace (const ModSourceHistory& history, int source, juce::Rectangle<float> area,
                      float centreY, float amplitude, float seconds, float step)
{
    constexpr int size = ModSourceHistory::historySize;
    auto count = juce::roundToInt (area.getWidth() / step);
    if (count < 2)
        count = 1;
    const auto span = juce::jlimit (2.0f, (float) (size - 2), seconds * (float) ModSourceHistory::pointsPerSecond);
    const bool valid = source >= 0 && source < ModSourceHistory::numSources;
    const auto writePosition = history.getWritePosition();

    const auto pointBack = [&] (int j)
    {
        // j = 0 is the newest point. Adding 2 * size - 1 keeps the index from going negative for j
        // up to size - 1.
        return valid ? history.points()[(size_t) source][(size_t) ((writePosition - j + 2 * size - 1) % size)] : 0.0f;
    };

    juce::Path path;
    path.preallocateSpace (3 * (count + 1));
    for (int i = 0; i <= count; ++i)
    {
        const auto t = (float) i / (float) count;
        // The left edge is the oldest moment. Over 100 steps and a span of 288, i = 1 gives pos
        // 285.12, a blend of points 285 and 286 back.
        const auto pos = juce::jlimit (0.0f, (float) (size - 1), (1.0f - t) * span);
        const auto k = (int) pos;
        const auto f = pos - (float) k;
        auto value = pointBack (k);
        if (f > 0.0f)
            value += (pointBack (juce::jmin (k, size - 2) + 1) - value) * f;

        const juce::Point<float> vertex { area.getX() + t * area.getWidth(), centreY - value * amplitude };
        if (i == 0)
            path.startNewSubPath (vertex);
        else
            path.lineTo (vertex);
    }
    return path;
}
