// Entry point of the interface tests: HOME and the XDG folders at a fresh temporary folder, as
// for every suite, and the framework's GUI started around the test run. The GUI starts in a
// test environment, which only runs when tests run: listing them at build time needs no display.

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace VondUiTest
{
void ignoreXErrors();
}

namespace
{
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        VondUiTest::ignoreXErrors();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};
} // namespace

int main (int argc, char** argv)
{
    const VondTest::TemporaryHome home;
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
    return RUN_ALL_TESTS();
}
