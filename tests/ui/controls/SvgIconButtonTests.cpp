/*
 * Builds icon buttons from small SVG and PNG fixtures and checks them by the pixels they draw.
 * Icons are either drawn straight into an image by drawIcon or painted with their whole button
 * through a snapshot, and sampled points are compared with an expected colour. The clicking test
 * instead feeds hand-made mouse events to mouseDown and mouseUp, so it needs no real pointer. The
 * family hue belongs to a shared theme manager, so a test that changes it does so after building
 * its buttons and then has them recoloured.
 */
#include "UiFixtures.h"
#include "ui/UiTestSupport.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/theme/ThemeTestSupport.h"
#include "ui/theme/VondLookAndFeel.h"

#include <cstring>

namespace
{
using VondUiTest::ThemeTest;

// Colour expected of dark SVG fills before any hue change. Its blue exceeds its red by 253 - 88 =
// 165, a gap that accentExtent relies on to find the icon.
const juce::Colour accent { 0xff58cbfd };

// Pairs the bytes of a picture with their count, since the button and makeDrawable take both. It
// owns nothing: the pointer leads to the fixture data.
struct Icon
{
    const char* data;
    int size;
};
const Icon blackSquare { VondUiFixtures::black_square_svg, VondUiFixtures::black_square_svgSize };
const Icon navyWithRed { VondUiFixtures::navy_with_red_svg, VondUiFixtures::navy_with_red_svgSize };
const Icon blackPng { VondUiFixtures::black_4x4_png, VondUiFixtures::black_4x4_pngSize };

// Draws on a cleared image, so a pixel that the icon does not cover stays transparent. The stretch
// ignores the aspect ratio, which keeps the sample points in one fixed 24 x 24 grid.
juce::Image drawIcon (const juce::Drawable& drawable)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    drawable.drawWithin (g, { 0.0f, 0.0f, 24.0f, 24.0f }, juce::RectanglePlacement::stretchToFit, 1.0f);
    return image;
}

// Alpha is left out, so a colour painted at 0.88 opacity can still match an opaque one. The slack
// of one step per channel absorbs the rounding that partly transparent ARGB pixels go through.
bool sameRgb (juce::Colour a, juce::Colour b, int tolerance = 1)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

// Places the event at the middle of the component and uses one time for both the press and the
// event, with a click count of 1 and no drag, so it reads as a plain click. Set the size first,
// because the position is derived from it.
juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods)
{
    const juce::Point<float> centre ((float) component.getWidth() / 2.0f, (float) component.getHeight() / 2.0f);
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, centre, now, 1, false);
}

// The horizontal extent of the icon drawn in the accent along a row of a snapshot.
float accentExtent (const juce::Image& image, int row)
{
    // Here -1 means that no pixel has matched yet, since 0 is a valid column.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        const auto pixel = image.getPixelAt (x, row);
        // The alpha limit drops faint edge pixels, and the lead of blue over red drops greys,
        // white and black, so a neutral caption on the same row does not count.
        if (pixel.getAlpha() > 100 && pixel.getBlue() > pixel.getRed() + 40)
        {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    // Both ends are included: a first column of 10 and a last of 32 give 23. Gaps between them
    // count as well.
    return first < 0 ? 0.0f : (float) (last - first + 1);
}

class IconButtonTest : public ThemeTest
{
protected:
    // Outlives the buttons made inside a test body, as JUCE needs of a look and feel that a
    // component points to.
    VondLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (IconButtonTest, IconsAreDrawnInTheThemedAccentAndFollowAHueChange)
{
    const auto svg = SvgIconButton::makeDrawable (navyWithRed.data, navyWithRed.size);
    ASSERT_NE (svg, nullptr);
    auto image = drawIcon (*svg);
    // The navy part must take the accent, while the red part on the other side must come through
    // exactly unchanged.
    EXPECT_TRUE (sameRgb (image.getPixelAt (6, 12), accent));
    EXPECT_EQ (image.getPixelAt (18, 12), juce::Colour (0xffff0000));

    const auto png = SvgIconButton::makeDrawable (blackPng.data, blackPng.size);
    ASSERT_NE (png, nullptr);
    // A raster picture is not recoloured: its black stays black where an SVG's would turn into the
    // accent.
    EXPECT_EQ (drawIcon (*png).getPixelAt (12, 12), juce::Colour (0xff000000));

    SvgIconButton button ("icon", navyWithRed.data, navyWithRed.size);
    SvgIconButton raster ("raster", blackPng.data, blackPng.size);
    button.setIconOnly (true);
    button.setSize (40, 40);

    const juce::SharedResourcePointer<VondTheme::Manager> manager;
    manager->setFamilyHue (0, 100.0f);
    const auto turned = VondTheme::themed (accent, 0);
    // Guards the checks below: with a turned colour close to the old one, a button that ignored
    // the hue change would pass them too.
    ASSERT_FALSE (sameRgb (turned, accent, 10));

    // Both buttons were built under the old hue, so this tests recolouring an existing icon, not
    // building a new one.
    VondTheme::retint (button);
    VondTheme::retint (raster);
    image = VondUiTest::snapshot (button);
    EXPECT_TRUE (sameRgb (image.getPixelAt (14, 20), turned));
    // 0.88 x 255 = 224.4, hence 224 with one step of slack.
    EXPECT_NEAR (image.getPixelAt (14, 20).getAlpha(), 224, 1);   // 0.88 while not highlighted
    EXPECT_TRUE (sameRgb (image.getPixelAt (26, 20), juce::Colour (0xffff0000)));
    EXPECT_EQ (drawIcon (*raster.getIcon()).getPixelAt (1, 1), juce::Colour (0xff000000));
}

TEST_F (IconButtonTest, OnIconShowsWhileToggledAndTakesItsCustomColour)
{
    // The normal icon is a PNG, which keeps its black, so the colour at the centre tells which of
    // the two icons was painted.
    SvgIconButton button ("lock", blackPng.data, blackPng.size);
    button.setOnIcon (blackSquare.data, blackSquare.size, juce::Colour (0xffa482ff));
    ASSERT_NE (button.getOnIcon(), nullptr);
    EXPECT_TRUE (sameRgb (drawIcon (*button.getOnIcon()).getPixelAt (12, 12), juce::Colour (0xffa482ff)));

    button.setIconOnly (true);
    button.setSize (40, 40);
    EXPECT_TRUE (sameRgb (VondUiTest::snapshot (button).getPixelAt (20, 20), juce::Colour (0xff000000)));
    // Changes the state without calling any listener, so the new picture must come from the toggle
    // state alone.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameRgb (VondUiTest::snapshot (button).getPixelAt (20, 20), juce::Colour (0xffa482ff)));
}

TEST_F (IconButtonTest, IconDataIsParsedOncePerPointer)
{
    // One static array gives both buttons the same address, and no other test uses it, so its
    // first parse must happen here.
    static const char onlyHere[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><circle cx=\"12\" cy=\"12\" r=\"8\" fill=\"#000000\"/></svg>";
    // Earlier tests in the same process may have parsed icons already, so the count is judged by
    // its increase.
    const int before = SvgIconButton::parseCount();
    SvgIconButton first ("a", onlyHere, (int) std::strlen (onlyHere));
    SvgIconButton second ("b", onlyHere, (int) std::strlen (onlyHere));
    const juce::SharedResourcePointer<VondTheme::Manager> manager;
    manager->setFamilyHue (0, 90.0f);
    first.themeChanged();
    // Two constructions and a theme change add a single parse: recolouring has to work from the
    // data already read.
    EXPECT_EQ (SvgIconButton::parseCount(), before + 1);

    // Unreadable data gives no icon, and a button without one still paints.
    static const char junk[] = "neither an image nor a drawing";
    EXPECT_EQ (SvgIconButton::makeDrawable (junk, (int) sizeof (junk)), nullptr);
    // A null pointer must be caught even though the size claims ten bytes.
    EXPECT_EQ (SvgIconButton::makeDrawable (nullptr, 10), nullptr);
    SvgIconButton empty ("empty", junk, (int) sizeof (junk), "CAPTION", true);
    empty.setSize (80, 30);
    EXPECT_NO_FATAL_FAILURE (VondUiTest::snapshot (empty));
}

TEST_F (IconButtonTest, RightClicksNeverClickOrToggle)
{
    // Both rounds matter: a right click must not fall through to an ordinary click when no
    // function is there to take it.
    for (const bool withFunction : { true, false })
    {
        SCOPED_TRACE (withFunction ? "with a right-click function" : "without one");
        SvgIconButton button ("order", blackSquare.data, blackSquare.size);
        button.setSize (40, 40);
        // A JUCE component starts hidden, and a hidden button does not go down when pressed.
        button.setVisible (true);
        // Makes a stray click show twice, in the counter and in the toggle state.
        button.setClickingTogglesState (true);
        int clicks = 0, rightClicks = 0;
        button.onClick = [&clicks] { ++clicks; };
        if (withFunction)
            button.onRightClick = [&rightClicks] { ++rightClicks; };

        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        button.mouseDown (mouseEvent (button, right));
        // Looked at between press and release, because the release would clear the down state and
        // hide a mistake.
        EXPECT_FALSE (button.isDown());
        button.mouseUp (mouseEvent (button, right));
        EXPECT_EQ (clicks, 0);
        EXPECT_FALSE (button.getToggleState());
        EXPECT_EQ (rightClicks, withFunction ? 1 : 0);

        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        // The same kind of event with the left button does click, which proves that the zero above
        // is not due to events that have no effect.
        button.mouseDown (mouseEvent (button, left));
        button.mouseUp (mouseEvent (button, left));
        EXPECT_EQ (clicks, 1);
        EXPECT_TRUE (button.getToggleState());
    }
}

TEST_F (IconButtonTest, ADisabledButtonFadesItsIconAndCaption)
{
    // The parent gets disabled later, not the button: JUCE counts a component as disabled when its
    // parent is.
    juce::Component parent;
    parent.setSize (160, 40);
    SvgIconButton button ("dice", blackSquare.data, blackSquare.size, "ALL RANDOM");
    button.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (button);

    // Returns the alpha of one icon pixel and the strongest alpha from column 40 onwards. The
    // maximum is used because letters have soft edges and no fixed pixel is sure to be fully
    // covered.
    const auto look = [&button]
    {
        const auto image = VondUiTest::snapshot (button);
        int captionAlpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 40; x < image.getWidth(); ++x)
                captionAlpha = juce::jmax (captionAlpha, (int) image.getPixelAt (x, y).getAlpha());
        return std::pair<int, int> { image.getPixelAt (18, 20).getAlpha(), captionAlpha };
    };

    const auto [iconAlpha, captionAlpha] = look();
    EXPECT_NEAR (iconAlpha, 224, 1);
    EXPECT_NEAR (captionAlpha, 0xf0, 2);

    parent.setEnabled (false);
    const auto [fadedIcon, fadedCaption] = look();
    // 0.35 x 255 = 89.25, and 0x59 is 89 too. Icon and caption end equal though they start at 224
    // and 240, so the fade replaces the normal opacity: multiplying would leave the icon near 78.
    EXPECT_NEAR (fadedIcon, 89, 1);   // 35 %
    EXPECT_NEAR (fadedCaption, 0x59, 2);
}

TEST_F (IconButtonTest, AutoRandomModesDrawTheirOwnBackgrounds)
{
    struct Row
    {
        int mode;
        juce::uint32 fill;
    };
    // The top byte of each fill is its alpha, checked apart from the colour: 0xdd, 0x9e and 0xe6
    // are 221, 158 and 230.
    const Row rows[] { { 0, 0xdd11102a }, { 1, 0x9e8e63ff }, { 2, 0xe6174f82 } };
    for (const auto& row : rows)
    {
        // With no icon data and no caption, the centre pixel shows the background alone.
        SvgIconButton button ("auto", nullptr, 0, {}, true);
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (60, 30);
        button.getProperties().set (VondProperty::tranceAutoMode, row.mode);
        const auto pixel = VondUiTest::snapshot (button).getPixelAt (30, 15);
        EXPECT_TRUE (sameRgb (pixel, juce::Colour (row.fill), 2)) << row.mode;
        EXPECT_NEAR (pixel.getAlpha(), juce::Colour (row.fill).getAlpha(), 1) << row.mode;
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (IconButtonTest, CentredIconGrowsWithinItsLimits)
{
    struct Row
    {
        const char* what;
        int width, height;
        const char* caption;
        bool centred;
        float side;
    };
    // The second row is 23 x 1.25 = 28.75. The third has the same height but less room, so its
    // icon stops at 27, still above the ordinary 23.
    const Row rows[] {
        { "ordinary layout", 200, 40, "AB", false, 23.0f },
        { "short caption: 1.25 times the ordinary size", 200, 40, "AB", true, 28.75f },
        { "long caption: the free space left of it", 200, 40, "A MUCH LONGER CAPTION THAN FITS", true, 27.0f },
        { "low button: never below 8 px", 100, 12, "AB", true, 8.0f },
    };
    for (const auto& row : rows)
    {
        SvgIconButton button ("dice", blackSquare.data, blackSquare.size, row.caption);
        button.setSize (row.width, row.height);
        button.getProperties().set (VondProperty::centredIcon, row.centred);
        const auto image = VondUiTest::snapshot (button);
        // The extent is a whole number of pixels, so 28.75 accepts 28 to 30. The ordinary 23
        // accepts 22 to 24, which keeps the two layouts apart.
        EXPECT_NEAR (accentExtent (image, row.height / 2), row.side, 1.5f) << row.what;
    }
}
