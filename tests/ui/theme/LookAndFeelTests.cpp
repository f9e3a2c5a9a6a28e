/*
 * Checks the look-and-feel by painting components into a recorder or an image and searching the
 * result for fills, glyphs and pixels of known colours. Properties set on a component steer how it
 * is drawn, so most tests set them, paint, and compare. Components are detached from the
 * look-and-feel when a test is done with them. The knob tests at the end use a real desktop window
 * and the message loop, because the glow moves with time.
 */
#include "ui/RecordingGraphics.h"
#include "ui/UiTestSupport.h"
#include "ui/theme/ThemeTestSupport.h"
#include "ui/theme/VondLookAndFeel.h"

#include <cmath>

namespace
{
using VondUiTest::DrawOperation;
using VondUiTest::ThemeTest;

const juce::Colour cyan { 0xff58cbfd };
const juce::Colour purple { 0xff8e63ff };

// Leaves alpha out so that callers can compare it with a tolerance of their own.
bool sameRgb (juce::Colour a, juce::Colour b)
{
    return a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
}

// The shapes filled in a colour at (about) an alpha, glyphs left out.
std::vector<DrawOperation> fillsLike (const std::vector<DrawOperation>& ops, juce::Colour colour, float alpha)
{
    std::vector<DrawOperation> found;
    // Alpha has 8 bits, so one step is about 0.0039. The limit of 0.006 accepts one step of
    // rounding and rejects two.
    for (const auto& op : ops)
        if (op.kind == DrawOperation::Kind::fill && ! op.gradient && sameRgb (op.colour, colour)
            && std::abs (op.colour.getFloatAlpha() - alpha) < 0.006f)
            found.push_back (op);
    return found;
}

// Translucent pixels are stored multiplied by their alpha, and reading them back loses a little
// colour precision, hence two steps for the colours and one for alpha.
void expectPixelNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), 2) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), 2) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), 2) << what;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), 1) << what;
}

class LookAndFeelTest : public ThemeTest
{
protected:
    VondLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (LookAndFeelTest, ThemeColoursAtTheDefaultsAndAfterAPalette)
{
    struct Row
    {
        int id;
        // Alpha is the same in both columns, since a palette changes only hue and brightness.
        // White stays white because it belongs to no family.
        juce::uint32 designed, afterPalette;
    };
    // Palette 1: every accent turned near 230 degrees, the background gain 0 (black).
    const Row rows[] {
        { juce::Slider::textBoxTextColourId, 0xffffffff, 0xffffffff },
        { juce::Slider::textBoxBackgroundColourId, 0xbb080a18, 0xbb000000 },
        { juce::Slider::textBoxOutlineColourId, 0x5958cbfd, 0x595874fd },
        { juce::ComboBox::textColourId, 0xffffffff, 0xffffffff },
        { juce::ComboBox::backgroundColourId, 0xdd0b0b21, 0xdd000000 },
        { juce::ComboBox::outlineColourId, 0x8c58cbfd, 0x8c5874fd },
        { juce::PopupMenu::backgroundColourId, 0xff09091b, 0xff000000 },
        { juce::PopupMenu::textColourId, 0xffffffff, 0xffffffff },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x738e63ff, 0x736381ff },
        { juce::TextButton::textColourOffId, 0xffffffff, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffffffff, 0xffffffff },
    };
    for (const auto& row : rows)
        EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), row.designed) << std::hex << row.id;

    const juce::SharedResourcePointer<VondTheme::Manager> manager;
    manager->applyPalette (1);
    // The look-and-feel holds colours that are already tinted, so a palette change shows only
    // after they are computed again.
    lookAndFeel.applyThemeColours();
    for (const auto& row : rows)
        expectPixelNear (lookAndFeel.findColour (row.id), juce::Colour (row.afterPalette), juce::String::toHexString (row.id).toRawUTF8());
}

TEST_F (LookAndFeelTest, TextButtonFillFollowsTheToggleUnlessItIsTheHelpIcon)
{
    juce::TextButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (60, 30);

    // Takes a new snapshot on each call, so it shows the state at that moment. The button has no
    // text, so the middle pixel is pure fill.
    const auto centre = [&button] { return VondUiTest::snapshot (button).getPixelAt (30, 15); };
    expectPixelNear (centre(), juce::Colour (0xdd11102a), "off");
    button.setToggleState (true, juce::dontSendNotification);
    expectPixelNear (centre(), purple.withAlpha ((juce::uint8) 0x8c), "on");
    // The toggle is still on here, so the return to the off colour comes from the property alone.
    button.getProperties().set (VondProperty::helpIcon, true);
    expectPixelNear (centre(), juce::Colour (0xdd11102a), "help icon, on");

    // A button too small for any area draws nothing and does not fail.
    button.setSize (2, 2);
    EXPECT_EQ (VondUiTest::snapshot (button).getPixelAt (1, 1).getAlpha(), 0);
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, BypassButtonOutlineFollowsTheSlotOrItsModulation)
{
    struct Row
    {
        const char* what;
        bool modulated;
        double activation;
        bool bypassed;
        bool lit;
        float alpha, thickness;
    };
    // Without modulation the toggle decides and the activation is ignored. With modulation it is
    // the reverse, and 0.5 already counts as lit. The modulated alphas fit 0.48 + 0.52 times the
    // distance from the opposite state: 0.5 gives 0.74, and 0.49 is unlit with 0.48 + 0.52 * 0.51
    // = 0.7452.
    const Row rows[] {
        { "playing", false, 1.0, false, true, 0.95f, 1.4f },
        { "bypassed", false, 1.0, true, false, 0.55f, 1.0f },
        { "modulated at 0.5", true, 0.5, true, true, 0.74f, 1.4f },
        { "modulated at 0.49", true, 0.49, false, false, 0.7452f, 1.0f },
        { "modulated at 1", true, 1.0, true, true, 1.0f, 1.4f },
    };

    for (const auto& row : rows)
    {
        juce::ToggleButton button;
        button.setLookAndFeel (&lookAndFeel);
        button.setSize (40, 20);
        button.getProperties().set (VondProperty::tinyBypass, true);
        button.getProperties().set (VondProperty::ioModulated, row.modulated);
        button.getProperties().set (VondProperty::ioActivation, row.activation);
        button.setToggleState (row.bypassed, juce::dontSendNotification);

        const auto ops = VondUiTest::recordPaint (button);
        const auto outlines = fillsLike (ops, row.lit ? cyan : purple, row.alpha);
        // Exactly one match is needed before the first element is read below.
        ASSERT_EQ (outlines.size(), 1u) << row.what;
        // The outline is recorded as a filled shape. Its stroke is centred on x = 0.75, so half
        // the thickness lies to the left of that: an edge at 0.05 means 1.4, an edge at 0.25 means
        // 1.0.
        EXPECT_NEAR (2.0f * (0.75f - outlines[0].bounds.getX()), row.thickness, 0.05f) << row.what;

        const auto glyphs = VondUiTest::glyphsOf (ops);
        ASSERT_EQ (glyphs.size(), 3u) << row.what;
        // The text is cyan when lit and white otherwise, although the unlit outline is purple.
        // Both share the same alpha.
        EXPECT_TRUE (sameRgb (glyphs[0].colour, row.lit ? cyan : juce::Colours::white)) << row.what;
        EXPECT_NEAR (glyphs[0].colour.getFloatAlpha(), row.alpha, 0.006f) << row.what;
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, MatrixTickBoxIsASquareCentredInTheButton)
{
    juce::ToggleButton button;
    button.setLookAndFeel (&lookAndFeel);
    button.setSize (20, 12);
    button.getProperties().set (VondProperty::matrixCheckbox, true);

    auto ops = VondUiTest::recordPaint (button);
    const auto boxes = VondUiTest::fillsIn (ops, juce::Colour (0xff0b0d1e));
    ASSERT_EQ (boxes.size(), 1u);
    // Centred means (20 - 6) / 2 = 7 across and (12 - 6) / 2 = 3 down.
    EXPECT_EQ (boxes[0].bounds, juce::Rectangle<float> (7.0f, 3.0f, 6.0f, 6.0f));
    EXPECT_TRUE (VondUiTest::fillsIn (ops, cyan).empty());
    EXPECT_TRUE (VondUiTest::glyphsOf (ops).empty());

    button.setToggleState (true, juce::dontSendNotification);
    ops = VondUiTest::recordPaint (button);
    const auto ticks = VondUiTest::fillsIn (ops, cyan);
    ASSERT_EQ (ticks.size(), 1u);
    // The tick may reach up to two pixels beyond the box on each side.
    EXPECT_TRUE (juce::Rectangle<float> (5.0f, 1.0f, 10.0f, 10.0f).contains (ticks[0].bounds));
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, CurrentGroupHeaderIsCyanAndTheHeaderColourIsRestored)
{
    // A colour found nowhere else in the theme, so a header drawn with it is easy to recognise.
    const juce::Colour headerColour (0xff123456);
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, headerColour);

    // Draws one header on its own, without opening a menu, and returns what was painted.
    const auto drawHeader = [this] (const juce::String& name)
    {
        VondUiTest::RecordingContext context ({ 0, 0, 200, 24 });
        juce::Graphics g (context);
        lookAndFeel.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, 200, 24 }, name, juce::PopupMenu::Options());
        return context.operations;
    };

    // An invisible character in front of the name marks the current group. It must change the look
    // but not appear in the text.
    const auto marked = drawHeader (juce::String::charToString (0x2063) + "SLOT 3");
    const auto glyphs = VondUiTest::glyphsOf (marked);
    ASSERT_EQ (glyphs.size(), 5u);    // "SLOT 3" without the mark; the blank draws no glyph
    EXPECT_EQ (glyphs[0].colour, cyan);
    // A faint cyan band lies behind the marked header, with alpha 36/255, about 0.14.
    EXPECT_EQ (fillsLike (marked, cyan, (float) 0x24 / 255.0f).size(), 1u);

    // Drawing the marked header must not leave its cyan in the shared colour table, or the headers
    // after it would turn cyan too.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::headerTextColourId), headerColour);
    const auto plain = VondUiTest::glyphsOf (drawHeader ("OTHER"));
    ASSERT_FALSE (plain.empty());
    EXPECT_EQ (plain[0].colour, headerColour);
}

TEST_F (LookAndFeelTest, ComboBoxPopupAndButtonStyledLabel)
{
    juce::ComboBox box;
    box.setLookAndFeel (&lookAndFeel);
    box.setSize (100, 26);
    juce::Label label;
    const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
    // The popup is wider than the 100 pixel box, so the minimum does not depend on a narrow box.
    EXPECT_EQ (options.getMinimumWidth(), 150);
    EXPECT_EQ (options.getStandardItemHeight(), 18);
    EXPECT_EQ (options.getMaximumNumColumns(), 3);

    box.getProperties().set (VondProperty::buttonStyle, true);
    lookAndFeel.positionComboBoxText (box, label);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (6, 1, 70, 24));
    EXPECT_TRUE (label.getFont().isBold());
    // 26 * 0.42 = 10.92, so the lower limit applies here.
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 11.0f);   // 0.42 of the height, at least 11
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, LinearSliderFillAndModulationRange)
{
    struct Row
    {
        const char* what;
        juce::Slider::SliderStyle style;
        double value, depth, offset;
        juce::Colour rangeColour;
    };
    // The first two rows have a value at the very start and a tiny negative depth, so the range
    // would have almost no length, yet it must still be drawn. They also fix the colour: -0.0005
    // still counts as cyan, while -0.002 is negative enough for purple. In the third row 0.6 + 0.7
    // = 1.3 lies beyond the slider's range.
    const Row rows[] {
        { "horizontal at its minimum", juce::Slider::LinearHorizontal, 0.0, -0.0005, 0.0, cyan },
        { "vertical at its minimum", juce::Slider::LinearVertical, 0.0, -0.002, 0.0, purple },
        { "marker past the end of the travel", juce::Slider::LinearHorizontal, 0.6, 0.2, 0.7, cyan },
    };

    for (const auto& row : rows)
    {
        juce::Slider slider (row.style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lookAndFeel);
        slider.setRange (0.0, 1.0);
        slider.setValue (row.value, juce::dontSendNotification);
        slider.setSize (row.style == juce::Slider::LinearVertical ? 40 : 200, row.style == juce::Slider::LinearVertical ? 200 : 40);
        slider.getProperties().set (VondProperty::modActive, true);
        slider.getProperties().set (VondProperty::modDepth, row.depth);
        slider.getProperties().set (VondProperty::modOffset, row.offset);

        const auto ops = VondUiTest::recordPaint (slider);
        // The range and its marker share a colour and are told apart by alpha: 0x47 is about 0.28,
        // 0xfa about 0.98.
        EXPECT_EQ (fillsLike (ops, row.rangeColour, (float) 0x47 / 255.0f).size(), 1u) << row.what;
        const auto markers = fillsLike (ops, row.rangeColour, (float) 0xfa / 255.0f);
        ASSERT_EQ (markers.size(), 1u) << row.what;

        if (row.value == 0.0)
        {
            const auto fills = VondUiTest::fillsIn (ops, cyan);
            ASSERT_EQ (fills.size(), 2u) << row.what;   // the value fill, then the thumb
            // The fill grows along the direction of travel, so its length is the height for a
            // vertical slider. Even at the minimum it keeps one pixel.
            const auto extent = row.style == juce::Slider::LinearVertical ? fills[0].bounds.getHeight() : fills[0].bounds.getWidth();
            EXPECT_NEAR (extent, 1.0f, 0.01f) << row.what;
        }
        else
        {
            const auto tracks = VondUiTest::fillsIn (ops, juce::Colour (0xff172b45));
            ASSERT_EQ (tracks.size(), 1u) << row.what;
            // The marker is held at the end of the track instead of being drawn outside it.
            EXPECT_NEAR (markers[0].bounds.getCentreX(), tracks[0].bounds.getRight(), 0.01f) << row.what;
        }
        slider.setLookAndFeel (nullptr);
    }
}

TEST_F (LookAndFeelTest, BypassedKnobNeverGlowsAndTinyKnobsDraw)
{
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&lookAndFeel);
    knob.setSize (80, 80);
    knob.getProperties().set (VondProperty::globalBypassed, true);

    knob.getProperties().set (VondProperty::glow, 0.0);
    const auto calm = VondUiTest::recordPaint (knob);
    knob.getProperties().set (VondProperty::glow, 1.0);
    const auto glowing = VondUiTest::recordPaint (knob);
    // The same number of operations at glow 0 and glow 1 shows that no glow layer was added.
    EXPECT_EQ (glowing.size(), calm.size());
    EXPECT_EQ (VondUiTest::fillsIn (glowing, juce::Colour (0xff646880)).size(), 1u);   // grey value arc
    EXPECT_EQ (VondUiTest::fillsIn (glowing, juce::Colour (0xff8b8da1)).size(), 1u);   // grey pointer

    knob.getProperties().set (VondProperty::globalBypassed, false);
    // The glow property is still 1, so lifting the bypass alone must add drawing.
    EXPECT_GT (VondUiTest::recordPaint (knob).size(), calm.size());

    // A small knob leaves little room for its rings but must still paint something.
    knob.setSize (32, 32);
    EXPECT_FALSE (VondUiTest::recordPaint (knob).empty());
    knob.setLookAndFeel (nullptr);
}

namespace
{
// A window with one rotary knob, drawn by the look-and-feel as the display paints it.
struct KnobWindow
{
    KnobWindow()
    {
        parent.setLookAndFeel (&lookAndFeel);
        parent.setSize (120, 120);
        knob = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob->setBounds (10, 10, 100, 100);
        parent.addAndMakeVisible (*knob);
        // Only a component in a desktop window gets painted after a repaint request, so the knob
        // needs a real one.
        parent.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        parent.setVisible (true);
    }

    ~KnobWindow()
    {
        // The knob goes first, while the look-and-feel it inherits from the parent still exists.
        knob.reset();
        parent.setLookAndFeel (nullptr);
    }

    void moveByMidi() const
    {
        // Asks for a glow until 220 ms from now, on the millisecond clock, and repaints so that
        // the request is noticed.
        knob->getProperties().set (VondProperty::midiGlowUntil, juce::Time::getMillisecondCounterHiRes() + 220.0);
        knob->repaint();
    }

    float glow() const { return KnobGlowAnimator::level (*knob); }

    // Declared first and so destroyed last, after the components that draw with it.
    VondLookAndFeel lookAndFeel;
    juce::Component parent;
    std::unique_ptr<juce::Slider> knob;
};
} // namespace

TEST_F (ThemeTest, KnobGlowRisesAndFadesAfterAMidiMove)
{
    KnobWindow window;
    window.moveByMidi();
    // Waits for the full level, so the rise has to finish rather than merely start.
    ASSERT_TRUE (VondUiTest::pumpUntil ([&window] { return window.glow() == 1.0f; }, 2000));
    // This call never creates an animator, so a result shows that the glowing knob did.
    auto* animator = KnobGlowAnimator::instanceWithoutCreating();
    ASSERT_NE (animator, nullptr);
    EXPECT_TRUE (animator->isAnimating (*window.knob));

    // No further move follows, so the level has to fall once the 220 ms are over.
    ASSERT_TRUE (VondUiTest::pumpUntil ([&window] { return window.glow() == 0.0f; }, 2000));
    // With nothing left to animate the timer must stop, or it would keep running for idle knobs.
    EXPECT_TRUE (VondUiTest::pumpUntil ([animator] { return ! animator->isRunning(); }, 500));
    EXPECT_FALSE (animator->isAnimating (*window.knob));
}

TEST_F (ThemeTest, KnobInADisabledPageNeverGlows)
{
    KnobWindow window;
    // Disabling the parent disables the knob too, although the knob's own flag is untouched.
    window.parent.setEnabled (false);
    window.moveByMidi();
    // Shorter than the 220 ms request, so the glow is still being asked for when the level is
    // read.
    VondUiTest::pump (150);
    EXPECT_EQ (window.glow(), 0.0f);
}

TEST_F (ThemeTest, KnobDestroyedWhileGlowingLeavesTheAnimator)
{
    KnobWindow window;
    window.moveByMidi();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&window] { return window.glow() > 0.0f; }, 2000));
    auto* animator = KnobGlowAnimator::instanceWithoutCreating();
    ASSERT_NE (animator, nullptr);
    // Only this knob is registered, so the size can be expected to reach zero below.
    ASSERT_EQ (animator->size(), 1);

    // Destroys the knob in the middle of its glow. The window's destructor resets the same pointer
    // again, which does nothing once it is empty.
    window.knob.reset();
    // The animator must forget the knob and stop by itself, without waiting for the glow to end.
    EXPECT_TRUE (VondUiTest::pumpUntil ([animator] { return animator->size() == 0 && ! animator->isRunning(); }, 500));
}
