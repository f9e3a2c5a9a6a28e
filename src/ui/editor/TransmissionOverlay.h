#pragma once

// The typewriter overlay in the header's middle band, started from the logo's hot spot: one
// prompt typed at 30 characters a second with a block cursor, held four seconds, faded over one
// and hidden. It never takes a click: the buttons under it stay usable. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TransmissionOverlay : public juce::Component, private juce::Timer
{
public:
    TransmissionOverlay();

    // Picks a prompt other than the last one and shows it from the start.
    void showTransmission();

    void paint (juce::Graphics&) override;

    // The timing of a message of n characters at t seconds after it started.
    static int typedCount (double t, int n) noexcept;
    static double holdEnd (int n) noexcept;
    static float opacity (double t, int n) noexcept;
    static bool cursorShown (double t, int n) noexcept;

    // What the overlay draws now: the typed text with its cursor, and the fade.
    juce::String shownText() const;
    double elapsedSeconds() const;

    // Milliseconds of the framework's high-resolution counter; tests replace it.
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    juce::String text;
    juce::Random random;
    int lastIndex = -1;
    double startMs = 0.0;

    void timerCallback() override;
};
