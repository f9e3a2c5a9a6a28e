/*
 * Checks that pumping the JUCE message loop lets a delayed timer callback run.
 */
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

TEST (UiRig, MessageLoopRunsTimersWhilePumped)
{
    int fired = 0;
    juce::Timer::callAfterDelay (10, [&fired] { ++fired; });
    EXPECT_TRUE (VondUiTest::pumpUntil ([&fired] { return fired == 1; }, 2000));
}
