#pragma once

// The timer-driven hue animation started from PANIC's right click; not a component. For now it
// never runs. Message thread only.

#include <functional>

class HyperspaceSweep
{
public:
    // Called for every frame of a running sweep (the editor re-broadcasts the theme).
    std::function<void()> onFrame;

    void start() {}
    bool isRunning() const noexcept { return false; }
};
