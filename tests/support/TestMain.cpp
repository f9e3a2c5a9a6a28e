// Test entry point: before any test runs, HOME and the XDG folders point at a fresh temporary
// folder, which is removed again at exit. Nothing a test does reaches the real user folders.

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const VondTest::TemporaryHome home;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
