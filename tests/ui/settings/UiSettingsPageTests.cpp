/*
 * Covers the UI settings page: its layout, and the two-way path between its controls and the
 * shared theme manager. A click writes the manager, which broadcasts to its listeners and saves
 * its file later; the page redraws its texts and sliders from the manager on a broadcast or an
 * explicit refresh. Assigning a settings field directly does not broadcast, and several tests use
 * that to make page and manager differ on purpose. Waiting by pumping the message loop is
 * therefore part of the steps.
 */
#include "ui/settings/SettingsTestSupport.h"

#include "theme/ColourRecall.h"
#include "xml/SafeXml.h"

#include <cstdlib>

using namespace VondSettingsTest;
using Box = juce::Rectangle<int>;

namespace
{
// Counts broadcasts, so a test can show that a click caused none.
struct CountingListener : VondTheme::Manager::Listener
{
    int calls = 0;
    void uiSettingsChanged (bool) override { ++calls; }
};

struct UiPageTest : ::testing::Test
{
    void SetUp() override
    {
        resetTheme (*page.manager);
        // The size the page gets in the smallest settings panel.
        page.setBounds (0, 0, 724, 504);
    }

    UiSettingsPage page;
    VondTheme::Manager& manager() { return *page.manager; }
};
} // namespace

TEST_F (UiPageTest, LayoutAtThePageSizesTheWindowGives)
{
    struct Case
    {
        int w, h, toggleWidth;
        Box scaling, recall, dice, firstSlider, lastSlider, status, firstPalette, lastPalette, panel;
    };
    // The button row ends 22 px before the right edge: 538 + 164 = 702 = 724 - 22. At 1134 the
    // first and last buttons differ by a pixel, 266 and 267. The 17 palette squares keep an even
    // pitch, (651 - 43) / 16 = 38 on the small page and 59 on the others. The colours panel stays
    // 398 high from 594 to 784, so extra height is left empty below it.
    const Case cases[] {
        // The smallest settings panel.
        { 724, 504, 164, { 538, 90, 164, 34 }, { 336, 152, 128, 30 }, { 648, 152, 36, 30 }, { 38, 242, 648, 28 },
          { 38, 386, 648, 28 }, { 470, 422, 216, 22 }, { 43, 448, 31, 31 }, { 651, 448, 31, 31 }, { 22, 140, 680, 352 } },
        // The default compact editor.
        { 1134, 594, 266, { 845, 90, 267, 34 }, { 746, 152, 128, 30 }, { 1058, 152, 36, 30 }, { 38, 243, 1058, 32 },
          { 38, 405, 1058, 32 }, { 766, 446, 330, 22 }, { 69, 472, 52, 52 }, { 1013, 472, 52, 52 }, { 22, 140, 1090, 398 } },
        // The largest panel, which roomier windows reach.
        { 1144, 784, 269, { 853, 90, 269, 34 }, { 756, 152, 128, 30 }, { 1068, 152, 36, 30 }, { 38, 243, 1068, 32 },
          { 38, 405, 1068, 32 }, { 776, 446, 330, 22 }, { 74, 472, 52, 52 }, { 1018, 472, 52, 52 }, { 22, 140, 1100, 398 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.w);
        page.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (page.hideLfoButton.getBounds(), Box (22, 90, c.toggleWidth, 34));
        EXPECT_EQ (page.scalingButton.getBounds(), c.scaling);
        EXPECT_EQ (page.presetRecallButton.getBounds(), c.recall);
        EXPECT_EQ (page.randomiseButton->getBounds(), c.dice);
        EXPECT_EQ (page.hueSliders[0]->getBounds(), c.firstSlider);
        EXPECT_EQ (page.hueSliders[3]->getBounds(), c.lastSlider);
        EXPECT_EQ (page.statusLabel.getBounds(), c.status);
        EXPECT_EQ (page.paletteButtons[0]->getBounds(), c.firstPalette);
        EXPECT_EQ (page.paletteButtons[16]->getBounds(), c.lastPalette);
        EXPECT_EQ (page.coloursPanel, c.panel);
        // With no settings window around it, the page holds the dialog itself.
        EXPECT_EQ (page.profileDialog->getBounds(), page.getLocalBounds());
    }
}

TEST_F (UiPageTest, TextsFollowTheManager)
{
    EXPECT_EQ (page.titleLabel.getText(), "UI SETTINGS");
    EXPECT_EQ (page.scalingButton.getButtonText(), "COMPACT WINDOW SCALING");
    // The degree sign is two bytes in UTF-8, so the text has to go through CharPointer_UTF8 rather
    // than a plain literal.
    EXPECT_EQ (page.familyLabels[0].getText(), juce::String (juce::CharPointer_UTF8 ("CYAN ELEMENTS   198\xc2\xb0")));
    EXPECT_EQ (page.familyLabels[3].getText(), juce::String (juce::CharPointer_UTF8 ("BACKGROUND   229\xc2\xb0")));
    EXPECT_TRUE (page.hideLfoButton.getToggleState());
    EXPECT_FALSE (page.presetRecallButton.getToggleState());
    EXPECT_EQ (page.paletteButtons[0]->getTooltip(),
               "FACTORY PALETTE: left-click restores VondMurv's original colours. This button is fixed and cannot be stored over or cleared.");
    EXPECT_TRUE (page.hueSliders[2]->getTooltip().startsWith ("Hue of the magenta elements"));

    // Another writer of the manager (another instance, a preset) shows on the next broadcast.
    manager().settings.staticLfoDisplays = true;
    manager().setFamilyHue (1, 100.5f);
    VondUiTest::pump (60);
    EXPECT_TRUE (page.staticLfoButton.getToggleState());
    // The label shows whole degrees, 100 for 100.5, while the slider keeps the half.
    EXPECT_EQ (page.familyLabels[1].getText(), juce::String (juce::CharPointer_UTF8 ("PURPLE ELEMENTS   100\xc2\xb0")));
    EXPECT_EQ (page.hueSliders[1]->getValue(), 100.5);
}

TEST_F (UiPageTest, TogglesWriteTheManagerAndTheSettingsFile)
{
    click (page.hideWanderButton);
    click (page.presetRecallButton);
    EXPECT_TRUE (manager().settings.hideWanderLiveOutput);
    EXPECT_TRUE (manager().settings.colourPresetRecall);
    // PRESET RECALL reaches the processor's colour-recall store at once, not with the file.
    EXPECT_TRUE (VondColourRecall::store().recall.load());
    // The file is written with a delay. The setting is already in the manager here, but only the
    // wait below makes it readable from disk.
    EXPECT_TRUE (manager().isSavePending());

    ASSERT_TRUE (VondUiTest::pumpUntil ([this] { return ! manager().isSavePending(); }, 2000));
    const auto saved = VondTheme::readSettingsDocument (VondXml::readFile (VondTheme::Manager::settingsFile()).get());
    EXPECT_TRUE (saved.settings.hideWanderLiveOutput);
    EXPECT_TRUE (saved.settings.colourPresetRecall);

    // The store is reached without going through the page, so switching it off again also keeps
    // the flag from leaking into later tests.
    click (page.presetRecallButton);
    EXPECT_FALSE (VondColourRecall::store().recall.load());

    // A toggle whose new state already is the setting writes and tells nothing.
    CountingListener listener;
    manager().listeners.add (&listener);
    // Set behind the page's back, so the button still shows off. The click turns it on, which is
    // what the manager already holds.
    manager().settings.staticLfoDisplays = true;
    click (page.staticLfoButton);
    EXPECT_EQ (listener.calls, 0);
    // The listener is a local, so it must be taken off the shared manager before the test ends.
    manager().listeners.remove (&listener);
}

TEST_F (UiPageTest, ScalingCyclesThroughTheThreeModes)
{
    // In the order the clicks produce them: modes 1, 2 and then 0, which is COMPACT.
    const juce::StringArray texts { "RELAXED WINDOW SCALING", "CLASSIC WINDOW SCALING", "COMPACT WINDOW SCALING" };
    for (int k = 0; k < 3; ++k)
    {
        click (page.scalingButton);
        EXPECT_EQ (manager().settings.scalingMode, (k + 1) % 3);
        VondUiTest::pump (40);
        EXPECT_EQ (page.scalingButton.getButtonText(), texts[k]);
    }

    struct Case { int stored, next; };
    // Values out of range read as COMPACT, yet the click counts on from the stored number: 7 gives
    // (7 + 1) % 3 = 2, not the 1 that follows COMPACT. For -5 the remainder in C++ would be
    // negative, and the result is 0.
    for (const auto& c : { Case { 7, 2 }, Case { -5, 0 }, Case { -1, 0 } })
    {
        manager().settings.scalingMode = c.stored;
        // The stored number was assigned directly, so the page has to be told to read it again.
        page.refresh();
        EXPECT_EQ (page.scalingButton.getButtonText(), "COMPACT WINDOW SCALING");
        click (page.scalingButton);
        EXPECT_EQ (manager().settings.scalingMode, c.next) << c.stored;
    }
}

TEST_F (UiPageTest, DiceStatusesAndTheKeptBackground)
{
    const auto before = manager().settings;
    click (*page.randomiseButton);
    EXPECT_EQ (page.statusLabel.getText(), "RANDOM COLOURS (ALL FOUR)");
    EXPECT_NE (manager().settings.hue, before.hue);

    const auto background = manager().settings.hue[3];
    const auto centre = page.randomiseButton->getLocalBounds().getCentre().toFloat();
    // triggerClick() cannot carry a right button, so the press and release are handed to the dice
    // directly.
    page.randomiseButton->mouseDown (mouseEvent (*page.randomiseButton, centre, rightButton));
    page.randomiseButton->mouseUp (mouseEvent (*page.randomiseButton, centre, rightButton));
    EXPECT_EQ (page.statusLabel.getText(), "RANDOM COLOURS (BACKGROUND KEPT)");
    EXPECT_EQ (manager().settings.hue[3], background);

    // Sliders in brightness mode roll their gain and leave their hue.
    for (auto& slider : page.hueSliders)
        slider->mouseDown (mouseEvent (*slider, { 20.0f, 10.0f }, rightButton));
    // Taken after the modes were switched, so any difference would come from the dice. The gains
    // are still the designed 1.0 at this point.
    const auto hues = manager().settings.hue;
    click (*page.randomiseButton);
    EXPECT_EQ (manager().settings.hue, hues);
    EXPECT_NE (manager().settings.bright, (std::array<float, 4> { 1.0f, 1.0f, 1.0f, 1.0f }));
}

TEST (UiPageModes, SliderModesOutliveThePageThroughTheProcessorFlags)
{
    // Stands in for the processor's flags: declared outside the inner scope, it is still there
    // when the first page is gone.
    std::array<std::uint8_t, 4> modes {};
    {
        UiSettingsPage page;
        resetTheme (*page.manager);
        // The page only points at the flags, so they must outlive it, and they must be connected
        // before the right click for the mode to be recorded.
        page.sliderModes = &modes;
        page.setBounds (0, 0, 724, 504);
        page.manager->setFamilyBrightness (3, 1.6f);
        VondUiTest::pump (40);
        auto& slider = *page.hueSliders[3];
        slider.mouseDown (mouseEvent (slider, { 20.0f, 10.0f }, rightButton));
        EXPECT_EQ (modes, (std::array<std::uint8_t, 4> { 0, 0, 0, 1 }));
        // The background may go up to 2.0, where cyan stops at 1.5. That is why a gain of 1.6 is
        // used: it fits this slider's range only if the family's own limit is applied.
        EXPECT_EQ (slider.getMaximum(), 2.0);
        EXPECT_NEAR (slider.getValue(), 1.6, 1e-6);
        EXPECT_EQ (page.familyLabels[3].getText(), "BACKGROUND   BRIGHTNESS 160%");
    }

    UiSettingsPage rebuilt;
    rebuilt.sliderModes = &modes;
    // The flags were connected after construction, so the modes appear with this refresh. The
    // flags carry just the mode; the gain of 1.6 comes from the shared manager.
    rebuilt.refresh();
    EXPECT_FALSE (rebuilt.hueSliders[0]->brightnessMode);
    EXPECT_TRUE (rebuilt.hueSliders[3]->brightnessMode);
    EXPECT_NEAR (rebuilt.hueSliders[3]->getValue(), 1.6, 1e-6);
    EXPECT_TRUE (rebuilt.hueSliders[3]->getTooltip().startsWith ("Brightness of the background"));

    // Without flags a page starts on hue, although the manager still holds the changed gain.
    UiSettingsPage alone;
    EXPECT_FALSE (alone.hueSliders[3]->brightnessMode);
}

// The real mouse, through the X server the tests run on: a slider held down is not moved by the
// broadcasts that arrive meanwhile; the others follow.
TEST_F (UiPageTest, AHeldSliderIsNotMovedByARefresh)
{
    const juce::String display (std::getenv ("DISPLAY"));
    if (display.isEmpty() || std::system ("command -v xdotool > /dev/null") != 0)
        GTEST_SKIP() << "needs an X display and xdotool";

    ignoreXErrors();
    juce::Component window;
    window.setSize (page.getWidth(), page.getHeight());
    window.addAndMakeVisible (page);
    // Away from the corner where other suites' windows open on the shared display.
    window.setTopLeftPosition (1700, 1000);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    window.toFront (false);
    VondUiTest::pump (300);

    auto& slider = *page.hueSliders[0];
    const auto track = slider.trackBounds();
    // A quarter of the way along a track of 0 to 360 is 90 degrees. Rounding to a whole screen
    // pixel shifts it slightly, hence the tolerance of 2 below.
    const auto target = slider.localPointToGlobal (juce::Point<float> (track.getX() + track.getWidth() * 0.25f, track.getCentreY())).roundToInt();
    const auto run = [] (const juce::String& command) { return std::system (command.toRawUTF8()); };

    ASSERT_EQ (run ("xdotool mousemove " + juce::String (target.x) + " " + juce::String (target.y) + " mousedown 1"), 0);
    // Needs a real press: isMouseButtonDown() asks the desktop's mouse state, which calling
    // mouseDown() by hand does not change.
    ASSERT_TRUE (VondUiTest::pumpUntil ([&slider] { return slider.isMouseButtonDown(); }, 3000));
    const auto held = slider.getValue();
    EXPECT_NEAR (held, 90.0, 2.0);

    // One change for the held slider and one for a free slider, so the same broadcast shows both
    // behaviours.
    manager().setFamilyHue (0, 300.0f);
    manager().setFamilyHue (1, 20.0f);
    VondUiTest::pump (80);
    EXPECT_EQ (slider.getValue(), held);
    // The label does follow the manager, even while its slider stays put.
    EXPECT_EQ (page.familyLabels[0].getText(), juce::String (juce::CharPointer_UTF8 ("CYAN ELEMENTS   300\xc2\xb0")));
    EXPECT_EQ (page.hueSliders[1]->getValue(), 20.0);

    run ("xdotool mouseup 1");
    ASSERT_TRUE (VondUiTest::pumpUntil ([&slider] { return ! slider.isMouseButtonDown(); }, 3000));
    // The refresh after the release catches up with the value skipped before. Reaching 300 also
    // shows that letting go did not write the held 90 back.
    page.refresh();
    EXPECT_EQ (slider.getValue(), 300.0);
    // The page belongs to the fixture and not to this window, so it is detached before the window
    // goes.
    window.removeChildComponent (&page);
}
