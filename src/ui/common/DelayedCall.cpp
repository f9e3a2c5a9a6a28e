#include "ui/common/DelayedCall.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace VondUi
{
namespace
{
class PendingCalls;

class PendingCall final : private juce::Timer
{
public:
    PendingCall (PendingCalls& ownerIn, std::function<void()> callIn, int milliseconds)
        : owner (ownerIn), call (std::move (callIn))
    {
        startTimer (juce::jmax (1, milliseconds));
    }

private:
    void timerCallback() override;

    PendingCalls& owner;
    std::function<void()> call;
};

// Owns every call not yet made; the framework deletes it, and so the calls, at shutdown.
class PendingCalls final : public juce::DeletedAtShutdown
{
public:
    ~PendingCalls() override { clearSingletonInstance(); }

    void add (std::function<void()> call, int milliseconds)
    {
        calls.push_back (std::make_unique<PendingCall> (*this, std::move (call), milliseconds));
    }

    // Deletes the call's timer, then makes the call: the call may schedule further calls.
    void finish (PendingCall* done, std::function<void()> call)
    {
        const auto found = std::find_if (calls.begin(), calls.end(), [done] (const auto& c) { return c.get() == done; });
        if (found != calls.end())
            calls.erase (found);
        if (call)
            call();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (PendingCalls)

private:
    std::vector<std::unique_ptr<PendingCall>> calls;
};

JUCE_IMPLEMENT_SINGLETON (PendingCalls)

void PendingCall::timerCallback()
{
    stopTimer();
    auto made = std::move (call);
    owner.finish (this, std::move (made));   // deletes this
}
} // namespace

void callAfterDelay (int milliseconds, std::function<void()> call)
{
    JUCE_ASSERT_MESSAGE_THREAD
    PendingCalls::getInstance()->add (std::move (call), milliseconds);
}
} // namespace VondUi
