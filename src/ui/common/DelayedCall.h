#pragma once

// Message thread only. A one-shot call after a delay, like the framework's
// Timer::callAfterDelay, except that calls still pending when the framework shuts down are
// deleted with it instead of being left behind. Callers hold weak references to what they touch,
// as before: a pending call may outlive the component that scheduled it.

#include <functional>

namespace VondUi
{
void callAfterDelay (int milliseconds, std::function<void()> call);
}
