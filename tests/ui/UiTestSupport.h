#pragma once

// Helpers of the interface tests, which run the real components under the virtual display.
// Message thread: every test body runs on the thread that started the framework's GUI.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUiTest
{
// Runs the message loop for that long: timers fire, asynchronous calls and repaints run.
void pump (int milliseconds);

// Pumps in small steps until the condition holds or the time is up; returns the condition.
bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds);

// Paints the component into an image of its size (scale 1, no window needed).
juce::Image snapshot (juce::Component& component);
} // namespace VondUiTest
