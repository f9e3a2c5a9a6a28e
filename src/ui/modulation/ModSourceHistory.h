#pragma once

// The interface's one reader of the processor's modulation source ring. Every 33 ms it takes the
// block values the audio thread published, resamples them to 120 points per second and keeps the
// last 1024 points of each of the nine internal sources for the source displays. While no block
// arrives for more than 150 ms it keeps the traces moving with the current source values.
// Message thread only; the ring is the only data it shares with the audio thread.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

class ModSourceHistory : private juce::Timer
{
public:
    static constexpr int numSources = 9;
    static constexpr int historySize = 1024;
    static constexpr double pointsPerSecond = 120.0;
    static constexpr int tickMs = 33;
    static constexpr double idleAfterMs = 150.0;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void modSourceHistoryAdvanced() = 0;
    };

    explicit ModSourceHistory (VondMurvAudioProcessor& processor);
    ~ModSourceHistory() override;

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    // One tick at the given high-resolution millisecond time; the timer passes the clock.
    void tick (double nowMs);

    const std::array<std::array<float, historySize>, numSources>& points() const noexcept { return history; }
    int getWritePosition() const noexcept { return writePosition; }

private:
    void timerCallback() override;
    void consume (std::uint32_t available);
    void writePoint (const float* values);
    float sourceValue (int source) const noexcept;

    VondMurvAudioProcessor& processor;
    std::array<std::array<float, historySize>, numSources> history {};
    int writePosition = 0;
    std::uint32_t readIndex = 0;
    std::vector<VondMurvAudioProcessor::SourceRingEntry> blockBuffer;
    std::array<float, numSources> lastValues {};
    double samplesIntoTick = 0.0;
    double nextPointSample = 0.0;
    double lastEntryTimeMs = 0.0;
    double idlePointCredit = 0.0;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModSourceHistory)
};

// One source's recent output laid across the area, newest point at the right edge: one vertex
// per step pixels over the last seconds of history, value v at centreY - v * amplitude. A source
// outside 0..8 draws a flat line at centreY.
juce::Path makeTrace (const ModSourceHistory& history, int source, juce::Rectangle<float> area,
                      float centreY, float amplitude, float seconds, float step);
