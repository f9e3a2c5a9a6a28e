#include "ui/common/QueuedInputDrain.h"

#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <netinet/in.h>
 #include <sys/socket.h>
 #include <sys/un.h>

 #include <cstddef>
 #include <string>
#endif

JUCE_IMPLEMENT_SINGLETON (QueuedInputDrain)

namespace
{
constexpr int drainPeriodMs = 20;
// The display may be opened after the first window is made: the descriptor is looked for on
// each tick for the first few seconds, then no more.
constexpr int maxLookups = 250;

#if JUCE_LINUX
// A connection to an X server: a local socket under ".X11-unix" (named or abstract) or TCP to a
// display port (6000 + display number).
bool isDisplayConnection (int fd)
{
    sockaddr_storage peer {};
    socklen_t length = sizeof (peer);
    if (::getpeername (fd, reinterpret_cast<sockaddr*> (&peer), &length) != 0)
        return false;

    if (peer.ss_family == AF_UNIX)
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (&peer);
        const auto pathOffset = offsetof (sockaddr_un, sun_path);
        if (length <= pathOffset)
            return false;
        const std::string path (local->sun_path, length - pathOffset);   // an abstract name starts with '\0'
        return path.find (".X11-unix") != std::string::npos;
    }

    auto isDisplayPort = [] (int port) { return port >= 6000 && port < 6064; };
    if (peer.ss_family == AF_INET)
        return isDisplayPort (ntohs (reinterpret_cast<const sockaddr_in*> (&peer)->sin_port));
    if (peer.ss_family == AF_INET6)
        return isDisplayPort (ntohs (reinterpret_cast<const sockaddr_in6*> (&peer)->sin6_port));
    return false;
}
#endif
} // namespace

void QueuedInputDrain::start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    getInstance();
}

int QueuedInputDrain::findDisplayConnection()
{
   #if JUCE_LINUX
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (isDisplayConnection (fd))
            return fd;
   #endif
    return -1;
}

QueuedInputDrain::QueuedInputDrain()
{
   #if JUCE_LINUX
    startTimer (drainPeriodMs);
   #endif
}

QueuedInputDrain::~QueuedInputDrain()
{
    stopTimer();
    clearSingletonInstance();
}

void QueuedInputDrain::timerCallback()
{
   #if JUCE_LINUX
    if (displayConnection < 0)
    {
        if (++lookups > maxLookups)
        {
            stopTimer();
            return;
        }
        displayConnection = findDisplayConnection();
        if (displayConnection < 0)
            return;
    }
    // The callback reads what the connection holds and handles every queued event; with nothing
    // queued it returns at once.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (displayConnection);
   #endif
}
