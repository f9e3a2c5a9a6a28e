#pragma once

// The hue animation started from PANIC's right click: every themed colour turns once round the
// colour wheel in 2.6 s, fast at first and slowing to a stop, through the theme's transient
// shift; every frame re-broadcasts the theme. Not a component; message thread only.

#include "ui/theme/ThemeManager.h"

#include <juce_events/juce_events.h>

#include <functional>

class HyperspaceSweep : private juce::Timer
{
public:
    HyperspaceSweep() = default;
    // A sweep ended mid-turn leaves no shift behind, in this window or any other still open.
    ~HyperspaceSweep() override;

    // Does nothing while a sweep runs.
    void start();
    bool isRunning() const noexcept { return isTimerRunning(); }

    // The shift at a progress 0..1 of the sweep, a fraction of a turn in [0, 1).
    static float shiftAt (double progress) noexcept;

    // One frame at the current time (the timer's callback).
    void timerCallback() override;

    // Called for every frame of a running sweep (the editor re-broadcasts the theme).
    std::function<void()> onFrame;
    // Milliseconds of the framework's high-resolution counter; tests replace it.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };
    double startMs = 0.0;

private:
    juce::SharedResourcePointer<VondTheme::Manager> theme;
};
