/*
 * Pins the editor's geometry to exact pixels: the header, the rack and the deep editor for several
 * window sizes, the rack height rule by itself, and the transform that fits a fixed design area
 * into the window. In the classic mode the root is laid out at the window's size. In the zoomed
 * modes it keeps its design size and only its transform follows the window, so the expected bounds
 * there do not grow with it.
 */
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;
using Mode = VondWindowSize::ScalingMode;
using R = juce::Rectangle<int>;

namespace
{
struct LayoutCase
{
    const char* name;
    Mode mode;
    int width, height;                 // the window
    R logo, inputKnob, outputCaption, outputKnob, mainButton, undoButton, orderButton, helpButton, rack, deepEdit;
};

// Bounds in the root's coordinates: the window's in the classic mode, the design area's when zoomed.
const LayoutCase layoutCases[] = {
    { "classic 1220x966 (0.47 as a float gives 376)", Mode::classic, 1220, 966, { 0, 0, 292, 150 }, { 828, 24, 95, 119 },
      { 1113, 7, 95, 17 }, { 1113, 24, 95, 119 }, { 314, 17, 64, 52 }, { 751, 17, 47, 52 }, { 314, 81, 110, 52 },
      { 747, 81, 51, 52 }, { 10, 158, 1200, 376 }, { 10, 542, 1200, 416 } },
    { "classic 1693 wide: groups stacked", Mode::classic, 1693, 800, { 0, 0, 292, 150 }, { 1301, 24, 95, 119 },
      { 1586, 7, 95, 17 }, { 1586, 24, 95, 119 }, { 314, 17, 64, 52 }, { 751, 17, 47, 52 }, { 314, 81, 110, 52 },
      { 747, 81, 51, 52 }, { 10, 158, 1673, 330 }, { 10, 496, 1673, 296 } },
    { "classic 1694 wide: groups in one row", Mode::classic, 1694, 800, { 0, 0, 292, 150 }, { 1302, 24, 95, 119 },
      { 1587, 7, 95, 17 }, { 1587, 24, 95, 119 }, { 314, 48, 64, 54 }, { 751, 48, 47, 54 }, { 808, 48, 110, 54 },
      { 1241, 48, 51, 54 }, { 10, 158, 1674, 330 }, { 10, 496, 1674, 296 } },
    { "classic 2200x1500: rack at its 450 ceiling", Mode::classic, 2200, 1500, { 0, 0, 292, 150 }, { 1808, 24, 95, 119 },
      { 2093, 7, 95, 17 }, { 2093, 24, 95, 119 }, { 314, 48, 64, 54 }, { 751, 48, 47, 54 }, { 808, 48, 110, 54 },
      { 1241, 48, 51, 54 }, { 10, 158, 2180, 450 }, { 10, 616, 2180, 876 } },
    { "compact 2000x1246: the 1220x760 design", Mode::compact, 2000, 1246, { 0, 0, 292, 150 }, { 828, 24, 95, 119 },
      { 1113, 7, 95, 17 }, { 1113, 24, 95, 119 }, { 314, 17, 64, 52 }, { 751, 17, 47, 52 }, { 314, 81, 110, 52 },
      { 747, 81, 51, 52 }, { 10, 158, 1200, 330 }, { 10, 496, 1200, 256 } },
    { "relaxed 1560x940: the 1560x940 design", Mode::relaxed, 1560, 940, { 0, 0, 292, 150 }, { 1168, 24, 95, 119 },
      { 1453, 7, 95, 17 }, { 1453, 24, 95, 119 }, { 314, 17, 64, 52 }, { 751, 17, 47, 52 }, { 314, 81, 110, 52 },
      { 747, 81, 51, 52 }, { 10, 158, 1540, 363 }, { 10, 529, 1540, 403 } },
};
} // namespace

// The button groups share one row once the help button, ending at 1241 + 51 = 1292, has 10 px
// before the input knob at width - 392. That is met at 1694, where the knob starts at 1302, and
// missed by one pixel at 1693.
TEST (EditorLayout, EveryHeaderPartTheRackAndDeepEditForEachModeAndSize)
{
    for (const auto& c : layoutCases)
    {
        EditorRig rig (c.mode);
        auto& e = rig.open();
        e.setSize (c.width, c.height);
        SCOPED_TRACE (c.name);
        EXPECT_EQ (e.logoArea.getBounds(), c.logo);
        EXPECT_EQ (e.inputKnob.getBounds(), c.inputKnob);
        EXPECT_EQ (e.outputCaption.getBounds(), c.outputCaption);
        EXPECT_EQ (e.outputKnob.getBounds(), c.outputKnob);
        EXPECT_EQ (e.mainButton.getBounds(), c.mainButton);
        EXPECT_EQ (e.undoButton->getBounds(), c.undoButton);
        EXPECT_EQ (e.randomOrderButton->getBounds(), c.orderButton);
        EXPECT_EQ (e.helpButton->getBounds(), c.helpButton);
        EXPECT_EQ (e.effectRack.getBounds(), c.rack);
        EXPECT_EQ (e.deepEditor.getBounds(), c.deepEdit);
        EXPECT_EQ (e.updateNotice.getBounds(), R (20, 128, 252, 17));
        // The preset layer fills the root and so uses design coordinates, while the manual viewer
        // is a child of the editor itself and fills the window. The two sizes differ in the zoomed
        // 2000x1246 case.
        EXPECT_EQ (e.presetLayer.getBounds(), e.root.getLocalBounds());
        EXPECT_EQ (e.manualViewer.getBounds(), e.getLocalBounds());
    }
}

TEST (EditorLayout, RackHeightFollowsThePageHeight)
{
    // The rack takes 0.47 of the page, rounded down and held between 330 and 450, but never more
    // than the page itself. So 774 gives 363.78, cut to 363, while 702 gives 329 and is raised to
    // 330, and 329 stays 329.
    const std::pair<int, int> cases[] = { { 0, 0 }, { 329, 329 }, { 330, 330 }, { 702, 330 }, { 703, 330 },
                                          { 774, 363 }, { 957, 449 }, { 958, 450 }, { 1334, 450 } };
    for (const auto& [page, rack] : cases)
        EXPECT_EQ (VondEditorLayout::rackHeight (page), rack) << page;
}

TEST (EditorZoom, TheDesignAreaIsScaledAndCentredWithBarsOnTheLongSide)
{
    EditorRig rig (Mode::compact);
    auto& e = rig.open();
    e.setSize (1600, 972);   // wider than the design aspect: bars left and right

    EXPECT_EQ (e.root.getBounds(), R (0, 0, 1220, 760));
    const auto t = e.root.getTransform();
    // The smaller of the two ratios wins: 972 / 760 is about 1.279 and 1600 / 1220 about 1.311, so
    // the height sets the scale and the spare width is split evenly.
    const float s = 972.0f / 760.0f;
    EXPECT_FLOAT_EQ (t.mat00, s);
    EXPECT_FLOAT_EQ (t.mat11, s);
    EXPECT_FLOAT_EQ (t.mat01, 0.0f);
    EXPECT_NEAR (t.mat02, (1600.0f - 1220.0f * s) / 2.0f, 1.0e-3f);   // about 19.87 px each side
    EXPECT_NEAR (t.mat12, 0.0f, 1.0e-3f);

    // An empty window would give a scale of 0, which cannot be inverted, so the transform falls
    // back to identity and the design bounds stay.
    e.setSize (0, 0);
    EXPECT_TRUE (e.root.getTransform().isIdentity());
    EXPECT_EQ (e.root.getBounds(), R (0, 0, 1220, 760));
}
