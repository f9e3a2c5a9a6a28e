#pragma once

// Hands input that the window system has already delivered to the interface when the event loop
// would not. On X11 the framework's loop reads the display connection only when it becomes
// readable. A repaint (which looks for the completion of its last shared-memory paint) or any call
// that waits for a reply can read a press or a key into the client library's queue first; the
// connection then stays quiet, and the press waits until more input arrives. A click that is not
// followed by any movement, such as a touchpad tap, was handled only when the pointer next moved.
//
// A 20 ms message-thread timer runs the framework's own display callback, which returns at once
// when nothing is queued. One instance per process (created on first use, deleted at shutdown);
// elsewhere than on Linux it does nothing.

#include <juce_events/juce_events.h>

class QueuedInputDrain : private juce::Timer,
                         private juce::DeletedAtShutdown
{
public:
    // Starts the process's drain (message thread), if it has not started yet.
    static void start();

    // The display connection's descriptor among the event loop's registered ones, or -1.
    static int findDisplayConnection();

    ~QueuedInputDrain() override;

    JUCE_DECLARE_SINGLETON (QueuedInputDrain, false)

private:
    QueuedInputDrain();
    void timerCallback() override;

    int displayConnection = -1;
    int lookups = 0;
};
