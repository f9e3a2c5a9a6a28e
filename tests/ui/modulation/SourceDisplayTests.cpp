/*
 * Calls the drag, layout and drawing code of the source tiles and the larger scope directly, after
 * a rig has put in parameter values or history points. Tile and source indices count from 0, while
 * a drag description carries that index plus one. Drops are judged by the hint shown during the
 * drag and then by the undo step and the values copied. Painting is judged by the pixels of a
 * snapshot, and sizes by functions and paths that can be read without painting.
 */
#include "parameters/ParameterIds.h"
#include "ui/UiTestSupport.h"
#include "ui/modulation/ModSourceMiniDisplay.h"
#include "ui/modulation/ModSourceScopeDisplay.h"
#include "ui/modulation/ModSources.h"
#include "ui/modulation/ModulationTestRig.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

using VondUiTest::ModulationRig;

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;

// The source component is null, so a tile has to decide from the description alone.
Details details (const juce::var& description) { return Details (description, nullptr, { 5, 5 }); }

// Tests for full transparency, not for a background colour. An empty area counts as blank.
bool isBlank (const juce::Image& image, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Whether any pixel of the area is brighter than the tile background (the trace or its centre line).
bool hasLitPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Stops at the first pixel brighter than 0.12. An empty area has no lit pixel, so the
    // rectangle passed in must lie within the image for a false result to mean anything.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.12f)
                return true;
    return false;
}

class SourceDisplays : public VondUiTest::ThemeTest
{
};
} // namespace

// Two LFOs can copy everything or swap. Between an LFO and another kind of source only timing is
// copied, and a swap is refused. A tile also refuses its own source, so a drag that ends where it
// began changes nothing.
TEST_F (SourceDisplays, TileDropsCopyTimeOrSwapAsOneNamedStep)
{
    using namespace VondModSources;
    struct Case
    {
        juce::var description;
        int tile;
        int hint;
        const char* label;
        const char* undoName;   // nullptr: the drop does nothing
    };
    // Hints are 0 for none, 1 for copy, 2 for timing and 3 for swap. With hint 0 the tile keeps
    // its short name as the label.
    const Case cases[] = {
        { dragDescription (sourcePrefix, 1), 4, 1, "COPY", "Copy LFO 2 to LFO 5" },
        { dragDescription (sourcePrefix, 1), 7, 2, "TIME", "Copy LFO 2 timing to Affect" },
        { dragDescription (sourcePrefix, 6), 0, 2, "TIME", "Copy Displace timing to LFO 1" },
        { dragDescription (swapPrefix, 1), 4, 3, "SWAP", "Swap LFO 2 / LFO 5" },
        { dragDescription (swapPrefix, 1), 7, 0, "AFF", nullptr },
        { dragDescription (swapPrefix, 4), 4, 0, "LFO5", nullptr },
        { dragDescription (sourcePrefix, 4), 4, 0, "LFO5", nullptr },
        { "vondmurv-slot:3", 4, 0, "LFO5", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.description.toString() + " onto tile " + juce::String (c.tile));
        ModulationRig rig;
        ModSourceMiniDisplay tile (*rig.history, *rig.processor, c.tile);
        // LFO 2 gets a shape and a mode the checks below can recognise elsewhere. The history is
        // cleared afterwards so that these edits do not count as a step made by the drop.
        rig.setPlain (VondParameters::lfoShape[1], 4.0f);
        rig.setPlain (VondParameters::lfoMode[1], 1.0f);
        rig.clearUndo();

        EXPECT_EQ (tile.isInterestedInDragSource (details (c.description)), c.hint != 0);
        tile.itemDragEnter (details (c.description));
        EXPECT_EQ (tile.getDropHint(), c.hint);
        EXPECT_EQ (tile.labelText(), c.label);
        tile.itemDragExit (details (c.description));
        EXPECT_EQ (tile.getDropHint(), 0);

        // The exit above removed the hint, so the tile is entered again to give the drop the order
        // of calls a real drag has.
        tile.itemDragEnter (details (c.description));
        tile.itemDropped (details (c.description));
        EXPECT_EQ (tile.getDropHint(), 0);
        EXPECT_EQ (rig.undoName(), c.undoName != nullptr ? juce::String (c.undoName) : juce::String());
        // Seen from LFO 5, a copy and a swap look alike: both bring in shape 4 from LFO 2.
        if (c.hint == 1 || c.hint == 3)
            EXPECT_EQ (rig.plain (VondParameters::lfoShape[4]), 4.0f);
        // Tile 7 is Affect, the second source after the six LFOs, so its mode is at index 7 - 6 =
        // 1.
        if (c.hint == 2 && c.tile == 7)
            EXPECT_EQ (rig.plain (VondParameters::motionMode[1]), 1.0f);
    }
}

// The distance decides whether a drag starts, with 5 px already enough, and the buttons decide its
// prefix. The two are separate functions, so the 4 px case still yields a description. Shift does
// not turn a copy into a swap.
TEST_F (SourceDisplays, DragStartsFrom5PxAndSwapsWithTheRightButtonOrCtrl)
{
    struct Case { int distance; juce::ModifierKeys mods; bool starts; const char* description; };
    const Case cases[] = {
        { 4, juce::ModifierKeys::leftButtonModifier, false, "vondmurv-modsource:3" },
        { 5, juce::ModifierKeys::leftButtonModifier, true, "vondmurv-modsource:3" },
        { 9, juce::ModifierKeys::rightButtonModifier, true, "vondmurv-modswap:3" },
        { 9, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier, true, "vondmurv-modswap:3" },
        { 9, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier, true, "vondmurv-modsource:3" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (ModSourceMiniDisplay::dragDistanceReached (c.distance), c.starts) << c.distance;
        EXPECT_EQ (ModSourceMiniDisplay::descriptionForDrag (2, c.mods).toString(), c.description);
    }
}

TEST_F (SourceDisplays, RowLayoutFillsNineCellsWithGapsFromTheLeft)
{
    ModulationRig rig;
    ModSourceMiniDisplayRow tiles;
    for (int i = 0; i < 9; ++i)
        tiles[(size_t) i] = std::make_unique<ModSourceMiniDisplay> (*rig.history, *rig.processor, i);

    struct Case { int width; int cell; int lastX; int lastWidth; };
    // Eight gaps of 4 px come off first: (1000 - 32) / 9 gives cells of 107 and a pitch of 111,
    // and the pixels left over stay unused at the right. At 40 px the division gives 0, so tiles
    // are held at 1 px. Eight of them with their gaps use up 8 * 5 = 40, which leaves the ninth no
    // width.
    const Case cases[] = {
        { 1000, 107, 10 + 8 * 111, 107 },
        { 120, 9, 10 + 8 * 13, 9 },
        { 40, 1, 10 + 40, 0 },   // 1 px tiles; the gaps take what remains
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        layoutModSourceMiniDisplays (tiles, { 10, 20, c.width, 30 });
        EXPECT_EQ (tiles[0]->getBounds(), juce::Rectangle<int> (10, 20, c.cell, 30));
        EXPECT_EQ (tiles[8]->getX(), c.lastX);
        EXPECT_EQ (tiles[8]->getWidth(), c.lastWidth);
    }

    tiles[3].reset();   // a missing tile takes no width, its gap stays
    layoutModSourceMiniDisplays (tiles, { 0, 0, 1000, 30 });
    // Three tiles with their gaps take 3 * 111 = 333 px, and the gap of the missing fourth adds 4,
    // so the fifth starts at 337.
    EXPECT_EQ (tiles[4]->getX(), 3 * 111 + 4);
}

TEST_F (SourceDisplays, ATileBelowTheSizeLimitsDrawsNoTrace)
{
    ModulationRig rig;
    // One point per entry gives 400 / 120 = 3.3 s of history at full level, so a blank trace area
    // comes from the tile's size and not from missing data.
    for (int i = 0; i < 400; ++i)
        rig.push (400, 1.0f);
    rig.history->tick (juce::Time::getMillisecondCounterHiRes());

    ModSourceMiniDisplay tile (*rig.history, *rig.processor, 0);
    // 40 wide: the trace area starts at 21; at 27 wide it would be 5.5 px, too small.
    tile.setSize (40, 30);
    // The sampled area starts at 22, just inside the trace area and clear of the label to its
    // left.
    EXPECT_TRUE (hasLitPixel (VondUiTest::snapshot (tile), { 22, 4, 14, 22 }));
    tile.setSize (27, 30);
    EXPECT_FALSE (hasLitPixel (VondUiTest::snapshot (tile), { 19, 4, 5, 22 }));
    tile.setSize (80, 15);   // 13 px inner height leaves a 5 px trace area
    EXPECT_FALSE (hasLitPixel (VondUiTest::snapshot (tile), { 40, 3, 35, 9 }));
}

TEST_F (SourceDisplays, ScopeDrawsNothingBelowItsLimitsAndTitlesFrom62Px)
{
    ModulationRig rig;
    ModSourceScopeDisplay scope (*rig.history, *rig.processor, 6);
    // Each size misses one limit by a single pixel and meets the other, so width and height are
    // tested separately. 26 by 20 below is the smallest size that draws.
    for (const auto size : { juce::Point<int> (25, 40), juce::Point<int> (60, 19) })
    {
        scope.setSize (size.x, size.y);
        EXPECT_TRUE (isBlank (VondUiTest::snapshot (scope), scope.getLocalBounds())) << size.toString();
    }
    scope.setSize (26, 20);
    EXPECT_FALSE (isBlank (VondUiTest::snapshot (scope), scope.getLocalBounds()));

    EXPECT_TRUE (ModSourceScopeDisplay::plotFor (300, 62).titled);
    EXPECT_FALSE (ModSourceScopeDisplay::plotFor (300, 61).titled);
    // Height less 2 px is 59, and 8 % of that, 4.72, comes off at top and bottom, leaving 49.56.
    // One pixel more brings in the title, which takes a further 16 and leaves 34.4, so the plot
    // gets shorter as the scope grows past this limit.
    EXPECT_FLOAT_EQ (ModSourceScopeDisplay::plotFor (300, 61).area.getHeight(), 59.0f - 2.0f * 4.72f);
    EXPECT_FLOAT_EQ (ModSourceScopeDisplay::plotFor (300, 62).area.getHeight(), 60.0f - 2.0f * 4.8f - 16.0f);

    struct Case { int width; float seconds; };
    // Plain scaling from 4 s at 377 px would give about 1.6 s and 10.6 s for the other two widths,
    // but 2 and 8.4 are expected. 8.4 s needs 8.4 * 120 = 1008 points, which still fits the 1024
    // the history holds.
    for (const auto c : { Case { 377, 4.0f }, Case { 150, 2.0f }, Case { 1000, 8.4f } })
        EXPECT_NEAR (ModSourceScopeDisplay::windowSeconds (ModSourceScopeDisplay::plotFor (c.width, 100).area.getWidth()),
                     c.seconds, 0.01f)
            << c.width;
    EXPECT_TRUE (scope.getTooltip().endsWith ("rate inter-modulation."));
}

TEST_F (SourceDisplays, StaticShapesAreSampledFromTheLfoParameters)
{
    ModulationRig rig;
    ModSourceScopeDisplay scope (*rig.history, *rig.processor, 2);
    EXPECT_TRUE (scope.getTooltip().endsWith ("static drawing of the LFO shape."));
    rig.setPlain (VondParameters::lfoShape[2], 4.0f);   // Square
    rig.setPlain (VondParameters::lfoPhase[2], 0.25f);
    rig.setPlain (VondParameters::lfoUnipolar[2], 0.0f);

    // With the centre at 50 and a half height of 40, a bipolar square wave switches between y = 10
    // and y = 90. A width of 400 gives one vertex per pixel, 401 with both ends.
    const juce::Rectangle<float> plot { 0.0f, 0.0f, 400.0f, 100.0f };
    const auto sample = [&]
    {
        std::vector<juce::Point<float>> points;
        const auto path = scope.staticShape (plot, 50.0f, 40.0f);
        for (juce::Path::Iterator it (path); it.next();)
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });
        return points;
    };

    auto points = sample();
    ASSERT_EQ (points.size(), 401u);
    EXPECT_FLOAT_EQ (points.front().y, 10.0f);
    // Stays at -1 if no step from high straight to low is found, which then fails the check below.
    auto firstFall = -1.0f;
    for (size_t i = 1; i < points.size() && firstFall < 0.0f; ++i)
        if (points[i - 1].y == 10.0f && points[i].y == 90.0f)
            firstFall = points[i].x;
    // Two cycles fill the width, so one takes 200 px. Starting at phase 0.25, the square falls at
    // phase 0.5, a quarter of a cycle or 50 px later.
    EXPECT_FLOAT_EQ (firstFall, 50.0f);   // one eighth of the width

    rig.setPlain (VondParameters::lfoUnipolar[2], 1.0f);
    points = sample();
    // Unipolar output runs from 0 to 1, so the low half moves up from 90 to the centre line at 50
    // and the high half stays at 10.
    for (const auto& p : points)
        EXPECT_TRUE (p.y == 10.0f || p.y == 50.0f) << p.y;
}

// The signature tells whether the static drawing has to be made again. Rate and fade do not alter
// the shape and must leave it unchanged, or moving them would cause needless redraws.
TEST_F (SourceDisplays, StaticSignatureFollowsOnlyItsFourParameters)
{
    ModulationRig rig;
    ModSourceScopeDisplay scope (*rig.history, *rig.processor, 1);
    auto last = scope.staticShapeSignature();
    rig.setPlain (VondParameters::lfoRate[1], 7.0f);
    rig.setPlain (VondParameters::lfoFade[1], 2.0f);
    EXPECT_EQ (scope.staticShapeSignature(), last);

    struct Change { const char* id; float value; };
    // Unipolar is set to the opposite of its current value, so it is a real change whatever the
    // default. Each signature is compared with the one just before it, as the changes add up.
    const Change changes[] = { { VondParameters::lfoShape[1], 3.0f }, { VondParameters::lfoPhase[1], 0.5f },
                               { VondParameters::lfoUnipolar[1], 1.0f - rig.plain (VondParameters::lfoUnipolar[1]) }, { VondParameters::lfoSmooth[1], 0.7f } };
    for (const auto& c : changes)
    {
        rig.setPlain (c.id, c.value);
        const auto now = scope.staticShapeSignature();
        EXPECT_NE (now, last) << c.id;
        last = now;
    }
}
