#include "ui/editor/HyperspaceSweep.h"

#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
constexpr double sweepMs = 2600.0;
constexpr int framePeriodMs = 16;
} // namespace

HyperspaceSweep::~HyperspaceSweep()
{
    if (! isTimerRunning())
        return;
    stopTimer();
    VondTheme::setTransientShift (0.0f);
    // The manager may be gone by the time this runs; the call then makes one to reach whatever
    // theme listeners are still registered.
    juce::MessageManager::callAsync ([]
    {
        juce::SharedResourcePointer<VondTheme::Manager> manager;
        manager->broadcastThemeRefresh();
    });
}

void HyperspaceSweep::start()
{
    if (isTimerRunning())
        return;
    startMs = clock();
    startTimer (framePeriodMs);
}

float HyperspaceSweep::shiftAt (double progress) noexcept
{
    if (progress >= 1.0)
        return 0.0f;
    const double turns = 1.0 - std::pow (1.0 - juce::jmax (0.0, progress), 3.0);
    return (float) (turns - std::floor (turns));
}

void HyperspaceSweep::timerCallback()
{
    const double progress = (clock() - startMs) / sweepMs;
    if (progress >= 1.0)
        stopTimer();
    VondTheme::setTransientShift (shiftAt (progress));
    if (onFrame)
        onFrame();
}
