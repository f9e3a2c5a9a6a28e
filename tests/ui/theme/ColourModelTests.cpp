/*
 * Checks how a design colour becomes the colour on screen. With family -1, themed picks a family
 * from the colour's own hue, saturation and brightness, then turns the hue and scales the
 * brightness by that family's offsets; a family from 0 to 3 skips the picking. The offsets are
 * shared state set by applyOffsets, so each test applies its settings before asking for colours.
 * The last test checks that components already holding colours are brought up to date by retint.
 */
#include "ui/theme/ThemeTestSupport.h"

#include <cmath>

namespace
{
using VondTheme::themed;
using VondUiTest::ThemeTest;

// Each family turned and brightened differently, so a result shows which family was applied.
VondTheme::Settings turnedSettings()
{
    VondTheme::Settings settings;
    // In family order: cyan, purple, magenta, background.
    const float turns[4] { 90.0f, 30.0f, -40.0f, -10.0f };
    const float gains[4] { 1.2f, 1.0f, 0.8f, 0.5f };
    for (int f = 0; f < 4; ++f)
    {
        // Settings hold the absolute hue in degrees, so the turn is added to the family's design
        // hue.
        settings.hue[(size_t) f] = VondTheme::defaultHue (f) + turns[f];
        settings.bright[(size_t) f] = gains[f];
    }
    return settings;
}

// Allows one step per channel for rounding between colour models. Alpha must match exactly because
// tinting does not touch it.
void expectNear (juce::Colour actual, juce::uint32 expected, const char* what)
{
    const juce::Colour want (expected);
    EXPECT_NEAR (actual.getRed(), want.getRed(), 1) << what;
    EXPECT_NEAR (actual.getGreen(), want.getGreen(), 1) << what;
    EXPECT_NEAR (actual.getBlue(), want.getBlue(), 1) << what;
    EXPECT_EQ (actual.getAlpha(), want.getAlpha()) << what;
}

// The accents, a dark blue, a translucent black, and white, grey and red, so both tinted and
// untinted kinds are covered.
const juce::uint32 sampleColours[] { 0xff58cbfd, 0xff8e63ff, 0xffff4fd8, 0xff09091b, 0x59000000, 0xffffffff, 0xff808080, 0xffff0000 };
} // namespace

TEST_F (ThemeTest, DesignColoursComeBackBitForBitAtTheDefaults)
{
    // The comparison is exact, so a conversion to hue and back that moved a channel by one step
    // would fail.
    for (const auto argb : sampleColours)
        for (const int family : { -1, 0, 1, 2, 3 })
            EXPECT_EQ (themed (juce::Colour (argb), family).getARGB(), argb);

    // A hue sweep that ended leaves no trace.
    VondTheme::setTransientShift (0.37f);
    EXPECT_TRUE (VondTheme::anyOffset());
    EXPECT_NE (themed (juce::Colour (0xff58cbfd)).getARGB(), 0xff58cbfdu);
    // A shift of zero has to clear anyOffset as well, not merely turn colours by nothing.
    VondTheme::setTransientShift (0.0f);
    EXPECT_FALSE (VondTheme::anyOffset());
    for (const auto argb : sampleColours)
        EXPECT_EQ (themed (juce::Colour (argb)).getARGB(), argb);
}

TEST_F (ThemeTest, ColoursAreClassifiedIntoTheirFamily)
{
    VondTheme::applyOffsets (turnedSettings());

    constexpr int unchanged = -1;
    struct Row
    {
        const char* what;
        juce::uint32 colour;
        int family;      // the family passed to themed
        int expected;    // the family whose tint it takes, or unchanged
    };
    // The rows sit on the edges of the rules. Darkness is judged before saturation: a largest
    // component of 91 is background even for a full cyan, and grey 64 is background although mid
    // grey is left alone. Above that, saturation decides: 150 against 200 is exactly 0.25 and is
    // tinted, 192 against 255 is 0.247 and is not. Only -1 asks for classification; 7 and -2 name
    // no family and change nothing.
    const Row rows[] {
        { "black is background", 0xff000000, -1, 3 },
        { "white is never tinted", 0xffffffff, -1, unchanged },
        { "mid grey is never tinted", 0xff808080, -1, unchanged },
        { "dark grey is background", 0xff404040, -1, 3 },
        { "hue 165 is cyan", 0xff00c896, -1, 0 },
        { "hue 228 is purple", 0xff0032fa, -1, 1 },
        { "hue 292 is magenta", 0xff820096, -1, 2 },
        { "hue 345 is untouched", 0xffc80032, -1, unchanged },
        { "saturation 0.25 is tinted", 0xff96c8c8, -1, 0 },
        { "saturation just under 0.25 is not", 0xffc0ffff, -1, unchanged },
        { "largest component 91 is background", 0xff005b5b, -1, 3 },
        { "largest component 92 is cyan", 0xff005c5c, -1, 0 },
        { "alpha passes through", 0x5958cbfd, -1, 0 },
        { "family 7 leaves it", 0xff58cbfd, 7, unchanged },
        { "family -2 leaves it", 0xff58cbfd, -2, unchanged },
        { "a fixed family tints a grey", 0xff808080, 0, 0 },
    };

    for (const auto& row : rows)
    {
        const juce::Colour colour (row.colour);
        const auto result = themed (colour, row.family);
        if (row.expected == unchanged)
        {
            EXPECT_EQ (result.getARGB(), row.colour) << row.what;
            continue;
        }
        // Compares with the same colour forced into the expected family, so this shows only which
        // family was chosen. The resulting values are checked in the next test.
        EXPECT_EQ (result.getARGB(), themed (colour, row.expected).getARGB()) << row.what;
        // Black stays black in every family; any other tinted colour shows which one it took.
        for (int other = 0; other < 4; ++other)
            if (other != row.expected && result != colour)
                EXPECT_NE (result.getARGB(), themed (colour, other).getARGB()) << row.what << " (not family " << other << ")";
        EXPECT_EQ (result.getAlpha(), colour.getAlpha()) << row.what;
    }
}

TEST_F (ThemeTest, TurnedColoursMatchIndependentlyComputedValues)
{
    VondTheme::applyOffsets (turnedSettings());

    // A hue 10 degrees under the design hue is an offset just under a full turn.
    EXPECT_NEAR (VondTheme::familyOffset (3), 1.0f - 10.0f / 360.0f, 1.0e-5f);

    // Hue 198 turns to 288. Brightness 253/255 times 1.2 would be 1.19 and is held at 1, so the
    // largest channel becomes 255, while the unchanged saturation of 0.65 keeps the smallest at
    // 89.
    expectNear (themed (juce::Colour (0xff58cbfd)), 0xffde59ff, "cyan accent, +90 degrees, brightness saturated at 1");
    expectNear (themed (juce::Colour (0xff8e63ff)), 0xffdc63ff, "purple accent, +30 degrees");
    // The largest channel shows the gain: 255 * 0.8 = 204, which is cc.
    expectNear (themed (juce::Colour (0xffff4fd8)), 0xff8d3fcc, "magenta accent, -40 degrees, gain 0.8");
    // The largest channel is 27 * 0.5 = 13.5, rounded to 14. Hue 240 becomes 230, which lifts
    // green just above red.
    expectNear (themed (juce::Colour (0xff09091b)), 0xff05060e, "background, wrapped -10 degrees, gain 0.5");
    expectNear (themed (juce::Colour (0xff404040)), 0xff202020, "dark grey keeps zero saturation");
    // Without saturation the turn has no effect, and only the gain shows: 128 * 1.2 = 153.6,
    // rounded to 154.
    expectNear (themed (juce::Colour (0xff808080), 0), 0xff9a9a9a, "grey on the cyan family");
    EXPECT_EQ (themed (juce::Colour (0xff000000)).getARGB(), 0xff000000u);

    auto dark = turnedSettings();
    // A gain of zero is a valid setting and gives pure black with the alpha kept.
    dark.bright[3] = 0.0f;
    VondTheme::applyOffsets (dark);
    EXPECT_EQ (themed (juce::Colour (0xff09091b)).getARGB(), 0xff000000u);
}

TEST_F (ThemeTest, NamesAndPreviewsOfTheFamilies)
{
    EXPECT_EQ (VondTheme::familyName (0), "CYAN ELEMENTS");
    EXPECT_EQ (VondTheme::familyName (3), "BACKGROUND");
    // Numbers outside the four families give an empty name and hue 0 instead of reading past the
    // tables.
    EXPECT_TRUE (VondTheme::familyName (4).isEmpty());
    EXPECT_EQ (VondTheme::defaultHue (-1), 0.0f);

    // The accents are their own previews at the design hues.
    expectNear (VondTheme::previewColour (0, VondTheme::defaultHue (0), 1.0f), 0xff58cbfd, "cyan preview");
    expectNear (VondTheme::previewColour (2, VondTheme::defaultHue (2) + 720.0f, 1.0f), 0xffff4fd8, "magenta preview, two turns on");
    // An unknown family and a gain of 5 still have to give a usable colour, with its brightness
    // held at 1.
    EXPECT_EQ (VondTheme::previewColour (9, 0.0f, 5.0f).getBrightness(), 1.0f);
}

namespace
{
// Counts theme notifications and carries a label whose colour can be remembered.
struct CountingPage : juce::Component, VondTheme::Themeable
{
    CountingPage() { addAndMakeVisible (label); }
    int calls = 0;
    juce::Label label;
    void themeChanged() override { ++calls; }
};
} // namespace

TEST_F (ThemeTest, RetintReachesRememberedColoursOnHiddenTabPages)
{
    juce::TabbedComponent tabs (juce::TabbedButtonBar::TabsAtTop);
    // The tabs take ownership through the last argument of addTab, so these plain pointers are
    // valid only while the tabs exist.
    auto* shown = new CountingPage();
    auto* hidden = new CountingPage();
    auto* label = &hidden->label;
    tabs.addTab ("ONE", juce::Colours::black, shown, true);
    tabs.addTab ("TWO", juce::Colours::black, hidden, true);
    tabs.setCurrentTabIndex (0);
    // A tabbed component is the parent of its current page only. Walking its children would
    // therefore miss the other page, which is the case under test.
    ASSERT_NE (hidden->getParentComponent(), &tabs);

    VondTheme::setColour (*label, juce::Label::textColourId, juce::Colour (0xff58cbfd));
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), 0xff58cbfdu);
    // The design colour is kept as a property of the component. The key ends in the colour ID in
    // hexadecimal: 0x1000281 is the label's text colour.
    EXPECT_TRUE (label->getProperties().contains ("vmraw_1000281"));

    // A second call replaces the remembered design colour.
    VondTheme::setColour (*label, juce::Label::textColourId, juce::Colour (0xff8e63ff));

    VondTheme::applyOffsets (turnedSettings());
    // Retint reads the offsets, so they have to be applied first.
    VondTheme::retint (tabs);

    // The result must come from the remembered design colour. Tinting the colour on display would
    // add a new turn at each retint.
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), themed (juce::Colour (0xff8e63ff)).getARGB());
    EXPECT_NE (label->findColour (juce::Label::textColourId).getARGB(), 0xff8e63ffu);
    // Exactly one call each: the visible page is both a child and a tab page, yet must not be told
    // twice.
    EXPECT_EQ (shown->calls, 1);
    EXPECT_EQ (hidden->calls, 1);
}
