/*
 * Drives the hue sliders and palette buttons of a settings page with hand-made mouse events and
 * checks what reaches the theme manager, the status line and the tooltips. The fixture puts the
 * manager back to its defaults before each test, because that manager is shared and would
 * otherwise carry colours and palettes over. Inside a test the steps build on one another: a
 * slider keeps its value and mode, and a palette slot its contents, for the step after. The icon
 * test needs no page and feeds SVG text straight to the loader.
 */
#include "ui/settings/SettingsTestSupport.h"

using namespace VondSettingsTest;

namespace
{
struct SliderPaletteTest : ::testing::Test
{
    void SetUp() override
    {
        resetTheme (*page.manager);
        page.setBounds (0, 0, 724, 504);
    }

    // Down and up land on the same point at half height, so no drag is involved and only x decides
    // the value. Pass clicks = 2 for the second press of a double click.
    void press (UiSettingsPage::HueSlider& slider, float x, juce::ModifierKeys mods = leftButton, int clicks = 1)
    {
        slider.mouseDown (mouseEvent (slider, { x, (float) slider.getHeight() / 2.0f }, mods, clicks));
        slider.mouseUp (mouseEvent (slider, { x, (float) slider.getHeight() / 2.0f }, mods, clicks));
    }

    // Sends the release alone, at the centre: the palette button acts on mouse up, and only when
    // the point lies inside it.
    void clickPalette (UiSettingsPage::PaletteButton& button, juce::ModifierKeys mods = leftButton)
    {
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        button.mouseUp (mouseEvent (button, centre, mods));
    }

    UiSettingsPage page;
    VondTheme::Manager& manager() { return *page.manager; }
};
} // namespace

TEST_F (SliderPaletteTest, ClicksOnASliderJumpToTheirPosition)
{
    auto& cyan = *page.hueSliders[0];
    const auto track = cyan.trackBounds();
    // The track begins 10 px in, so the case at x = 0 lies left of it and shows that a click
    // before the track gives the minimum rather than a negative hue.
    ASSERT_EQ (track.getX(), 10.0f);

    struct Case { const char* what; float x; double hue; };
    const Case cases[] {
        { "track centre", track.getCentreX(), 180.0 },
        { "far left", 0.0f, 0.0 },
        { "far right", track.getRight(), 360.0 },
        { "swatch strip", (float) cyan.getWidth() - 10.0f, 360.0 },
    };
    // The order matters after the loop too: the last case leaves the slider at 360, which the
    // double-click check below starts from.
    for (const auto& c : cases)
    {
        press (cyan, c.x);
        EXPECT_EQ (cyan.getValue(), c.hue) << c.what;
        EXPECT_NEAR (manager().settings.hue[0], c.hue, 1e-3) << c.what;
    }

    // The second click of a double click is left to the framework, which restores the design
    // hue snapped to the half degree.
    press (cyan, 30.0f, leftButton, 2);
    // Still 360 from the last case. Had this press counted as a jump, x = 30 would have given a
    // hue near the low end of the track.
    EXPECT_EQ (cyan.getValue(), 360.0);
    cyan.mouseDoubleClick (mouseEvent (cyan, { 30.0f, 10.0f }, leftButton, 2));
    EXPECT_EQ (cyan.getValue(), 198.0);
    EXPECT_NEAR (manager().settings.hue[0], 198.0f, 1e-4);

    // A right click makes it a brightness slider at the family's gain; no colour changes.
    const auto colours = manager().settings;
    press (cyan, 30.0f, rightButton);
    EXPECT_TRUE (cyan.brightnessMode);
    EXPECT_EQ (cyan.getMinimum(), 0.5);
    EXPECT_EQ (cyan.getMaximum(), 1.5);
    // The value is now the family's gain, 1.0 after the reset, and no longer the hue of 198.
    EXPECT_EQ (cyan.getValue(), 1.0);
    EXPECT_EQ (manager().settings.hue, colours.hue);
    EXPECT_EQ (manager().settings.bright, colours.bright);
    EXPECT_EQ (cyan.getTooltip(), "Brightness of the cyan elements (100% = the designed look). Double-click restores 100%; right-click switches back to the hue slider.");
    // The range is 0.5 to 1.5, so the middle of the track is 0.5 + 0.5 * 1.0 = 1.0 and its right
    // end is 1.5.
    press (cyan, track.getCentreX());
    EXPECT_EQ (cyan.getValue(), 1.0);
    press (cyan, track.getRight());
    EXPECT_NEAR (manager().settings.bright[0], 1.5f, 1e-6);
    press (cyan, 30.0f, rightButton);
    EXPECT_FALSE (cyan.brightnessMode);
    EXPECT_EQ (cyan.getMaximum(), 360.0);

    // A slider too narrow for a track ignores clicks.
    cyan.setSize (38, 32);
    const auto hue = cyan.getValue();
    // Compared with the value read just before, since the mode changes above have already moved
    // the slider back to its hue. The snapshot afterwards shows that painting copes with the
    // missing track as well.
    press (cyan, 5.0f);
    EXPECT_EQ (cyan.getValue(), hue);
    EXPECT_TRUE (VondUiTest::snapshot (cyan).isValid());
}

TEST_F (SliderPaletteTest, PaletteClicksStoreApplyAndClear)
{
    auto& factory = *page.paletteButtons[0];
    auto& seven = *page.paletteButtons[7];
    const auto status = [this] { return page.statusLabel.getText(); };
    // A hue of 40 differs from the designed 198, so it can be recognised when palette 7 brings it
    // back.
    manager().setFamilyHue (0, 40.0f);

    struct Case
    {
        UiSettingsPage::PaletteButton* button;
        juce::ModifierKeys mods;
        const char* status;
        bool slotUsed;
    };
    // One sequence, not independent cases: each row starts from the slot and colours the row
    // before left behind. Slot 7 is empty, gets stored, survives the factory palette and the
    // refused clear, is applied and is then cleared. slotUsed is the state after the click.
    const Case cases[] {
        { &seven, rightButton, "PALETTE 7 IS ALREADY EMPTY", false },
        { &seven, leftButton, "CURRENT COLOURS STORED ON PALETTE 7", true },
        { &factory, leftButton, "FACTORY PALETTE APPLIED", true },
        { &factory, rightButton, "THE FACTORY PALETTE CANNOT BE CLEARED", true },
        { &seven, leftButton, "PALETTE 7 APPLIED", true },
        { &seven, rightButton, "PALETTE 7 CLEARED", false },
    };
    for (const auto& c : cases)
    {
        clickPalette (*c.button, c.mods);
        EXPECT_EQ (status(), c.status);
        EXPECT_EQ (manager().palettes[7].used, c.slotUsed) << c.status;
        EXPECT_TRUE (seven.getTooltip().startsWith (c.slotUsed ? "PALETTE 7: left-click applies" : "PALETTE 7: empty.")) << c.status;
        if (juce::String (c.status) == "PALETTE 7 APPLIED")
        {
            // The factory palette has replaced the hue by now, so 40 can only come from the slot.
            EXPECT_EQ (manager().settings.hue[0], 40.0f);
        }
        if (juce::String (c.status) == "FACTORY PALETTE APPLIED")
        {
            // A default-constructed Settings holds the factory hues. Slot 7 still holds 40 for
            // cyan, which is why it stops being the current palette.
            EXPECT_EQ (manager().settings.hue, VondTheme::Settings {}.hue);
            EXPECT_TRUE (factory.isCurrent());
            EXPECT_FALSE (seven.isCurrent());
        }
    }

    // A press released outside the button does nothing.
    seven.mouseUp (mouseEvent (seven, { -4.0f, 5.0f }, leftButton));
    // The bottom edge is exclusive: y equal to the height is the first row outside. The slot is
    // empty here, so a release that counted would have stored the colours and changed both the
    // slot and the status.
    seven.mouseUp (mouseEvent (seven, { 5.0f, (float) seven.getHeight() }, leftButton));
    EXPECT_FALSE (manager().palettes[7].used);
    EXPECT_EQ (status(), "PALETTE 7 CLEARED");
}

TEST_F (SliderPaletteTest, TheCurrentPaletteIsOutlinedWithinTheTolerance)
{
    auto& three = *page.paletteButtons[3];
    // Slot 3 is empty after the reset, so this click stores the current colours and the palette
    // matches them at once.
    clickPalette (three);
    EXPECT_TRUE (three.isCurrent());

    // A shift of 0.04 degrees still counts as the same palette, while the gain of 1.003 set next
    // does not. Brightness is therefore compared along with the hues.
    manager().setFamilyHue (2, manager().settings.hue[2] + 0.04f);
    EXPECT_TRUE (three.isCurrent());
    manager().setFamilyBrightness (1, 1.003f);
    EXPECT_FALSE (three.isCurrent());

    // The outline of the current palette is drawn opaque, another one's at 45 %.
    manager().applyPalette (3);
    // Applying the palette first has undone both shifts. The pixel sampled is halfway along the
    // top edge, one row down, where the outline runs.
    const auto current = VondUiTest::snapshot (three).getPixelAt (three.getWidth() / 2, 1);
    manager().setFamilyHue (0, 10.0f);
    const auto other = VondUiTest::snapshot (three).getPixelAt (three.getWidth() / 2, 1);
    EXPECT_GT (current.getBrightness(), other.getBrightness());
}

TEST (PaletteIcon, NeedsExactlyFourSubPaths)
{
    const auto icon = [] (const juce::String& data)
    {
        // Only the path data varies between the cases; the stroke width of 3 is checked further
        // down as proof that it is read from the markup.
        const auto svg = "<svg viewBox=\"0 0 24 24\"><path d=\"" + data + "\" stroke-width=\"3\"/></svg>";
        return loadPaletteIcon (svg.toRawUTF8(), svg.getNumBytesAsUTF8());
    };
    const juce::String top ("M8 8.5L16 8.5"), middle ("M7 12L17 12"), bottom ("M8 15.5L16 15.5"),
        circle ("M21 12C21 17 17 21 12 21C7 21 3 17 3 12C3 7 7 3 12 3C17 3 21 7 21 12Z");

    // Three sub-paths are one too few; in the next case the relative "m" opens a fifth.
    EXPECT_FALSE (icon (top + " " + middle + " " + circle).valid);
    EXPECT_FALSE (icon (top + " " + middle + " " + bottom + " " + circle + " m1 1l2 2").valid);

    // Passed in a shuffled order, yet the circle comes out first and the lines follow from top to
    // bottom. The circle runs from x = 3 to 21, hence the width of 18, and the lines are told
    // apart by y: 8.5, 12 and 15.5.
    const auto four = icon (middle + " " + bottom + " " + circle + " " + top);
    ASSERT_TRUE (four.valid);
    EXPECT_EQ (four.strokeWidth, 3.0f);
    EXPECT_EQ (four.paths[0].getBounds().getWidth(), 18.0f);
    EXPECT_EQ (four.paths[1].getBounds().getY(), 8.5f);
    EXPECT_EQ (four.paths[2].getBounds().getY(), 12.0f);
    EXPECT_EQ (four.paths[3].getBounds().getY(), 15.5f);

    // The embedded icon is one of those.
    EXPECT_TRUE (paletteIcon().valid);
}
