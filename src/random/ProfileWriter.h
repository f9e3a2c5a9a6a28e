#pragma once

// Writes the live probability profile to "randomisation-settings.xml" a short while after the
// last edit, so a drag of a profile slider writes the file once and not on every step; a write
// still pending when the writer is destroyed happens then. Message thread only.

#include "random/Profile.h"

#include <juce_events/juce_events.h>

namespace VondRandom
{
class ProfileWriter : private juce::Timer
{
public:
    static constexpr int debounceMs = 400;

    explicit ProfileWriter (const Profile& profileToWrite) : profile (profileToWrite) {}
    ~ProfileWriter() override { flush(); }

    // Restarts the wait; the file is written debounceMs after the last call.
    void schedule()
    {
        pending = true;
        startTimer (debounceMs);
    }

    // Writes now when a write is pending.
    void flush()
    {
        stopTimer();
        if (pending)
        {
            pending = false;
            writeCurrentProfile (profile);
        }
    }

    bool isPending() const noexcept { return pending; }

private:
    void timerCallback() override { flush(); }

    const Profile& profile;
    bool pending = false;
};
} // namespace VondRandom
