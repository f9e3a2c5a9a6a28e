#include "ui/common/QueuedInputDrain.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <sys/socket.h>

// The drain does nothing unless it finds the display connection among the event loop's
// descriptors; under the tests' virtual display it must find it, and only a socket.
TEST (QueuedInputDrain, FindsTheDisplayConnectionOnceAWindowIsOpen)
{
    juce::Component window;
    window.setSize (120, 80);
    window.addToDesktop (0);
    window.setVisible (true);

    const int fd = QueuedInputDrain::findDisplayConnection();
    ASSERT_GE (fd, 0);
    int type = 0;
    socklen_t length = sizeof (type);
    ASSERT_EQ (::getsockopt (fd, SOL_SOCKET, SO_TYPE, &type, &length), 0);
    EXPECT_EQ (type, SOCK_STREAM);
    window.removeFromDesktop();
}
