/*
 * Paints buttons, sliders, combo boxes, menu headers and tabs in the theme colours, with variants
 * chosen by properties on the component. Colours the framework looks up by id are stored by
 * applyThemeColours; the drawing methods mostly call themed on every paint instead. Rotary knobs
 * also glow while turned: painting one asks KnobGlowAnimator to track it, and the animator's timer
 * moves a glow level kept in the slider's properties and repaints until the level is back at 0.
 */
#include "ui/theme/VondLookAndFeel.h"

#include "ui/theme/ColourModel.h"

#include <cmath>

VondLookAndFeel::VondLookAndFeel()
{
    applyThemeColours();
}

VondLookAndFeel::~VondLookAndFeel() = default;

// Stores finished colours, so it has to run again after the theme changes. White text stays
// outside the theming, and the translucent accents are themed opaque first and given their alpha
// afterwards.
void VondLookAndFeel::applyThemeColours()
{
    using VondTheme::themed;
    const auto cyan = themed (juce::Colour (0xff58cbfd), VondTheme::cyan);
    const auto purple = themed (juce::Colour (0xff8e63ff), VondTheme::purple);
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::textBoxBackgroundColourId, themed (juce::Colour (0xbb080a18)));
    setColour (juce::Slider::textBoxOutlineColourId, cyan.withAlpha ((juce::uint8) 0x59));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffffffff));
    setColour (juce::ComboBox::backgroundColourId, themed (juce::Colour (0xdd0b0b21)));
    setColour (juce::ComboBox::outlineColourId, cyan.withAlpha ((juce::uint8) 0x8c));
    setColour (juce::PopupMenu::backgroundColourId, themed (juce::Colour (0xff09091b)));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffffffff));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, purple.withAlpha ((juce::uint8) 0x73));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffffff));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
}

namespace
{
using VondTheme::themed;

// Worked out on every call, so a new theme shows at the next paint.
juce::Colour cyanAccent() { return themed (juce::Colour (0xff58cbfd), VondTheme::cyan); }
juce::Colour purpleAccent() { return themed (juce::Colour (0xff8e63ff), VondTheme::purple); }

bool flag (const juce::Component& component, const juce::Identifier& name)
{
    return (bool) component.getProperties().getWithDefault (name, false);
}

double number (const juce::Component& component, const juce::Identifier& name, double fallback)
{
    return (double) component.getProperties().getWithDefault (name, fallback);
}

juce::Rectangle<float> insetArea (int width, int height, float inset)
{
    // Sizes stop at 0 when the component is smaller than twice the inset. The inset also keeps
    // outlines inside the bounds, as a stroke 1.2 wide reaches 0.6 beyond its rectangle.
    return { inset, inset, juce::jmax ((float) width - 2.0f * inset, 0.0f), juce::jmax ((float) height - 2.0f * inset, 0.0f) };
}

// A fill brightened while highlighted and darkened while pressed (both may apply, in that order).
juce::Colour shaded (juce::Colour fill, bool highlighted, float brighten, bool down, float darken)
{
    if (highlighted)
        fill = fill.brighter (brighten);
    if (down)
        fill = fill.darker (darken);
    return fill;
}

void fillAndFrame (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour fill, juce::Colour outline, float thickness)
{
    g.setColour (fill);
    g.fillRoundedRectangle (area, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (area, corner, thickness);
}

juce::Font boldFontForHeight (int height)
{
    // A height of 30 gives 12.6; 20 would give 8.4 and is raised to 11, and 40 would give 16.8 and
    // is held at 14.
    return juce::Font (juce::jlimit (11.0f, 14.0f, (float) height * 0.42f), juce::Font::bold);
}

const juce::PathStrokeType roundStroke (float width)
{
    return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

void strokeArc (juce::Graphics& g, float cx, float cy, float radius, float from, float to, float width, juce::Colour colour)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, from, to, true);
    g.setColour (colour);
    g.strokePath (arc, roundStroke (width));
}

// The modulation range of a slider at a proportion: the half-width around the value, the marker
// proportion and the colour (purple for a negative depth).
struct ModulationLook
{
    bool active = false;
    float lo = 0.0f, hi = 0.0f, marker = 0.0f;
    juce::Colour colour;
};

// Without the active property the range stays at 0 and is not meant to be drawn. At pos 0.9 with
// depth -0.4 and offset 0.05 the half-width is 0.2, so lo is 0.7, hi is cut from 1.1 to 1, the
// marker sits at 0.95 and the colour is purple.
ModulationLook modulationLook (const juce::Slider& slider, float pos)
{
    ModulationLook look;
    look.active = flag (slider, VondProperty::modActive);
    if (! look.active)
        return look;
    const auto offset = (float) number (slider, VondProperty::modOffset, 0.0);
    const auto depth = (float) number (slider, VondProperty::modDepth, 0.0);
    const float m = juce::jlimit (0.0f, 0.5f, std::abs (depth) * 0.5f);
    look.lo = juce::jlimit (0.0f, 1.0f, pos - m);
    look.hi = juce::jlimit (0.0f, 1.0f, pos + m);
    look.marker = juce::jlimit (0.0f, 1.0f, pos + offset);
    look.colour = depth < -0.001f ? purpleAccent() : cyanAccent();
    return look;
}

bool isHorizontal (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
           || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;
}

constexpr juce::juce_wchar currentGroupMark = VondLookAndFeel::selectedPrefix;
} // namespace

// The background colour passed in is ignored in favour of the theme. A toggled button turns
// purple, except one with the helpIcon property, which keeps the normal fill.
void VondLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto area = insetArea (button.getWidth(), button.getHeight(), 1.0f);
    auto fill = themed (juce::Colour (0xdd11102a));
    if (! flag (button, VondProperty::helpIcon) && button.getToggleState())
        fill = purpleAccent().withAlpha ((juce::uint8) 0x8c);
    fillAndFrame (g, area, 7.0f, shaded (fill, highlighted, 0.18f, down, 0.2f), cyanAccent().withAlpha ((juce::uint8) 0xb2), 1.2f);
}

juce::Font VondLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    if (flag (button, VondProperty::miniMurv))
        return juce::Font (12.5f, juce::Font::bold);
    return boldFontForHeight (buttonHeight);
}

// Tests the properties in order: tinyBypass, then matrixCheckbox, then an ordinary toggle drawn
// like a text button. The first match returns, so with both flags set the bypass look wins.
void VondLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const int width = button.getWidth(), height = button.getHeight();

    if (flag (button, VondProperty::tinyBypass))
    {
        const auto area = insetArea (width, height, 0.75f);
        g.setColour (shaded (themed (juce::Colour (0xff090c1a)), highlighted, 0.14f, down, 0.18f));
        g.fillRoundedRectangle (area, 3.0f);

        const bool modulated = flag (button, VondProperty::ioModulated);
        const auto activation = (float) juce::jlimit (0.0, 1.0, number (button, VondProperty::ioActivation, 1.0));
        // The toggle state is the slot's bypass: the button is lit while the slot plays.
        const bool on = modulated ? activation >= 0.5f : ! button.getToggleState();
        // Under modulation the alpha grows with the distance from the 0.5 switch point, in either
        // direction. An activation of 0.8 is on with 0.48 + 0.52 * 0.8 = 0.896; 0.1 is off with
        // 0.48 + 0.52 * 0.9 = 0.948.
        const float alpha = modulated ? 0.48f + 0.52f * (on ? activation : 1.0f - activation) : (on ? 0.95f : 0.55f);
        const auto colour = on ? cyanAccent() : purpleAccent();

        g.setColour (colour.withAlpha (alpha));
        g.drawRoundedRectangle (area, 3.0f, on ? 1.4f : 1.0f);
        g.setColour ((on ? cyanAccent() : juce::Colour (0xffffffff)).withAlpha (alpha));
        g.setFont (juce::Font (10.5f, juce::Font::bold));
        g.drawFittedText ("I|O", 2, 2, juce::jmax (width - 4, 0), juce::jmax (height - 4, 0), juce::Justification::centred, 1);
        return;
    }

    if (flag (button, VondProperty::matrixCheckbox))
    {
        // The box is the largest centred square inside a 3 pixel margin; a 40 by 26 button gives a
        // side of 20.
        const float d = (float) juce::jmin (juce::jmax (width - 6, 0), juce::jmax (height - 6, 0));
        const auto box = juce::Rectangle<float> (3.0f, 3.0f, (float) (width - 6), (float) (height - 6))
                             .withSizeKeepingCentre (d, d);
        fillAndFrame (g, box, 3.0f, shaded (themed (juce::Colour (0xff0b0d1e)), highlighted, 0.16f, down, 0.15f),
                      cyanAccent().withAlpha ((juce::uint8) 0xd9), 1.3f);

        if (button.getToggleState())
        {
            juce::Path tick;
            // The tick is laid out in fractions of the side, so it scales with the box. With a
            // side of 20 it runs from (4.4, 10) through (8.6, 15.2) to (16.4, 4.8), measured from
            // the box corner.
            tick.startNewSubPath (box.getX() + 0.22f * d, box.getY() + 0.5f * d);
            tick.lineTo (box.getX() + 0.43f * d, box.getY() + 0.76f * d);
            tick.lineTo (box.getX() + 0.82f * d, box.getY() + 0.24f * d);
            g.setColour (cyanAccent());
            g.strokePath (tick, roundStroke (2.2f));
        }
        return;
    }

    drawButtonBackground (g, button, juce::Colours::transparentBlack, highlighted, down);
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (juce::Font (13.0f, juce::Font::bold));
    g.drawFittedText (button.getButtonText(), 5, 5, juce::jmax (width - 10, 0), juce::jmax (height - 10, 0),
                      juce::Justification::centred, 1);
}

// A section name that starts with the mark gets a tinted bar and accent-coloured text; other
// headers go to the base class unchanged.
void VondLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area, const juce::String& sectionName)
{
    if (! sectionName.startsWithChar (currentGroupMark))
    {
        LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, sectionName);
        return;
    }

    const auto cyan = cyanAccent();
    g.setColour (cyan.withAlpha ((juce::uint8) 0x24));
    g.fillRoundedRectangle ((float) area.getX() + 3.0f, (float) area.getY() + 1.0f, (float) juce::jmax (area.getWidth() - 6, 0),
                            (float) juce::jmax (area.getHeight() - 2, 0), 2.0f);

    // The base class takes the text colour from this id, so the id is changed for one call and put
    // back afterwards; otherwise later plain headers would turn cyan too.
    const auto id = juce::PopupMenu::headerTextColourId;
    const auto remembered = isColourSpecified (id) ? findColour (id) : juce::Colours::black;
    setColour (id, cyan);
    // The mark is a signal for this method, so it is cut off before the text is drawn.
    LookAndFeel_V4::drawPopupMenuSectionHeader (g, area, sectionName.substring (1));
    setColour (id, remembered);
}

void VondLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                             const juce::String& sectionName, const juce::PopupMenu::Options&)
{
    drawPopupMenuSectionHeader (g, area, sectionName);
}

void VondLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto area = insetArea (width, height, 1.0f);
    // With buttonStyle the hover test includes child components, because the label lies over most
    // of the box. The normal look takes its colours by id, so a single box can override them.
    if (flag (box, VondProperty::buttonStyle))
        fillAndFrame (g, area, 7.0f, shaded (themed (juce::Colour (0xdd11102a)), box.isMouseOver (true), 0.18f, false, 0.0f),
                      cyanAccent().withAlpha ((juce::uint8) 0xb2), 1.2f);
    else
        fillAndFrame (g, area, 8.0f, box.findColour (juce::ComboBox::backgroundColourId),
                      box.findColour (juce::ComboBox::outlineColourId), 1.2f);

    // The arrow's tip stays 16 from the right edge. In a 100 by 24 box it runs (80, 10), (84, 15),
    // (88, 10).
    const float ax = (float) width - 16.0f, ay = (float) height / 2.0f;
    juce::Path arrow;
    arrow.startNewSubPath (ax - 4.0f, ay - 2.0f);
    arrow.lineTo (ax, ay + 3.0f);
    arrow.lineTo (ax + 4.0f, ay - 2.0f);
    g.setColour (cyanAccent());
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::Font VondLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (flag (box, VondProperty::buttonStyle))
        return boldFontForHeight (box.getHeight());
    return juce::Font (12.5f);
}

void VondLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (! flag (box, VondProperty::buttonStyle))
    {
        LookAndFeel_V4::positionComboBoxText (box, label);
        return;
    }
    // The text ends 24 before the right edge, which leaves 4 clear of the arrow's left end at 20.
    label.setBounds (6, 1, box.getWidth() - 30, box.getHeight() - 2);
    const auto font = getComboBoxFont (box);
    if (label.getFont() != font)
        label.setFont (font);
}

juce::PopupMenu::Options VondLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withStandardItemHeight (18)
        .withMinimumWidth (juce::jmax (box.getWidth(), 150))
        .withMaximumNumColumns (3);
}

void VondLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    if (! flag (box, VondProperty::buttonStyle))
    {
        LookAndFeel_V4::drawComboBoxTextWhenNothingSelected (g, box, label);
        return;
    }
    g.setColour (juce::Colour (0xffffffff));
    g.setFont (getComboBoxFont (box));
    g.drawFittedText (box.getTextWhenNothingSelected(), label.getBounds(), juce::Justification::centred, 1, 0.8f);
}

juce::Font VondLookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

// Two positions are in play: sliderPos is the framework's pixel coordinate and places the fill and
// the thumb, while pos is the value's proportion and places the modulation range. The thumb is
// drawn last, over the range and the marker.
void VondLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float,
                                        juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const float pos = juce::jlimit (0.0f, 1.0f, (float) slider.valueToProportionOfLength (slider.getValue()));
    const auto mod = modulationLook (slider, pos);
    const float x0 = (float) x + 6.0f, y0 = (float) y + 6.0f;
    const float w = (float) juce::jmax (width - 12, 0), h = (float) juce::jmax (height - 12, 0);
    const auto cyan = cyanAccent();
    const auto trackFill = themed (juce::Colour (0xff172b45));

    const auto drawTrack = [&] (juce::Rectangle<float> track)
    {
        g.setColour (trackFill);
        g.fillRoundedRectangle (track, 4.0f);
        g.setColour (cyan.withAlpha ((juce::uint8) 0x38));
        g.drawRoundedRectangle (track, 4.0f, 1.0f);
    };
    const auto drawMarker = [&] (float mx, float my)
    {
        g.setColour (mod.colour.withAlpha ((juce::uint8) 0xfa));
        g.drawEllipse (mx - 8.0f, my - 8.0f, 16.0f, 16.0f, 2.8f);
    };

    if (isHorizontal (style))
    {
        const float cy = y0 + h / 2.0f;
        drawTrack ({ x0, cy - 4.0f, w, 8.0f });
        g.setColour (cyan);
        g.fillRoundedRectangle (x0, cy - 3.0f, juce::jmax (sliderPos - x0, 1.0f), 6.0f, 3.0f);
        if (mod.active)
        {
            g.setColour (mod.colour.withAlpha ((juce::uint8) 0x47));
            // With x0 at 6 and w at 100, a range of 0.4 to 0.6 covers 46 to 66. A very small depth
            // still shows as 2 pixels.
            g.fillRoundedRectangle (juce::jmin (x0 + mod.lo * w, x0 + mod.hi * w), cy - 5.0f,
                                    juce::jmax (std::abs (mod.hi - mod.lo) * w, 2.0f), 10.0f, 5.0f);
            drawMarker (x0 + mod.marker * w, cy);
        }
        g.setColour (cyan);
        g.fillEllipse (sliderPos - 7.0f, cy - 7.0f, 14.0f, 14.0f);
        return;
    }

    const float cx = x0 + w / 2.0f, bottom = y0 + h;
    drawTrack ({ cx - 4.0f, y0, 8.0f, h });
    g.setColour (cyan);
    g.fillRoundedRectangle (cx - 3.0f, sliderPos, 6.0f, juce::jmax (bottom - sliderPos, 1.0f), 3.0f);
    if (mod.active)
    {
        // Screen y grows downward, so proportions are measured up from the bottom: with bottom 106
        // and h 100, 0.25 lies at 81. The higher proportion has the smaller y, hence the jmin.
        const float a = bottom - mod.lo * h, b = bottom - mod.hi * h;
        g.setColour (mod.colour.withAlpha ((juce::uint8) 0x47));
        g.fillRoundedRectangle (cx - 5.0f, juce::jmin (a, b), 10.0f, juce::jmax (std::abs (a - b), 2.0f), 5.0f);
        drawMarker (cx, bottom - mod.marker * h);
    }
    g.setColour (cyan);
    g.fillEllipse (cx - 7.0f, sliderPos - 7.0f, 14.0f, 14.0f);
}

void VondLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    // The dial is a circle in the largest centred square inside a 6 pixel margin, with 10 more on
    // each side for the rings. For 152 by 112, s is 100, d 80, r 40, kx 36 and cx 76, the middle
    // of the width.
    const float wp = (float) juce::jmax (width - 12, 0), hp = (float) juce::jmax (height - 12, 0);
    const float s = juce::jmin (wp, hp);
    const float d = juce::jmax (s - 20.0f, 0.0f), r = d / 2.0f;
    const float kx = (float) x + 6.0f + wp / 2.0f - s / 2.0f + 10.0f;
    const float ky = (float) y + 6.0f + hp / 2.0f - s / 2.0f + 10.0f;
    const float cx = kx + r, cy = ky + r;
    const auto angle = [startAngle, endAngle] (float p) { return startAngle + p * (endAngle - startAngle); };
    const float valueAngle = angle (pos);
    const auto cyan = cyanAccent();

    const bool bypassed = flag (slider, VondProperty::globalBypassed);

    g.setColour (themed (juce::Colour (0xee080816)));
    g.fillEllipse (kx - 8.0f, ky - 8.0f, d + 16.0f, d + 16.0f);
    g.setColour (cyan.withAlpha ((juce::uint8) 0x85));
    g.drawEllipse (kx - 8.0f, ky - 8.0f, d + 16.0f, d + 16.0f, 2.0f);

    // Painting starts the animation: track lists the slider when its glow differs from the target,
    // and the timer does the rest. This paint still shows the level stored so far.
    const float target = KnobGlowAnimator::isTurning (slider) ? 1.0f : 0.0f;
    KnobGlowAnimator::instance().track (slider, target);
    const float glow = KnobGlowAnimator::level (slider);
    const bool glowing = ! bypassed && glow > 0.001f;

    const auto trackBase = themed (juce::Colour (0xff292953), VondTheme::purple);
    auto trackColour = trackBase;
    if (glowing)
    {
        // The halo keeps the track's hue but lifts the saturation to at least 0.72, so a dull
        // track still glows in colour. Its two wide arcs lie beneath the track and fade with the
        // level: at glow 0.5 their alphas are 0.08 and 0.15.
        const auto k = juce::Colour::fromHSV (trackBase.getHue(), juce::jmax (trackBase.getSaturation(), 0.72f), 0.95f, 1.0f);
        strokeArc (g, cx, cy, r + 4.0f, startAngle, endAngle, 16.0f, k.withAlpha (0.16f * glow));
        strokeArc (g, cx, cy, r + 4.0f, startAngle, endAngle, 10.0f, k.withAlpha (0.3f * glow));
        trackColour = trackBase.interpolatedWith (k, glow);
    }
    strokeArc (g, cx, cy, r + 4.0f, startAngle, endAngle, 6.0f, trackColour);

    const auto name = slider.getName();
    // Bypass is tested first and overrides the name. Otherwise a name containing "reverb" or
    // "delay", in upper or lower case, gets purple, so renaming a slider can change its colour.
    auto valueColour = bypassed ? themed (juce::Colour (0xff646880))
                       : (name.containsIgnoreCase ("reverb") || name.containsIgnoreCase ("delay"))
                           ? themed (juce::Colour (0xff8e63ff), VondTheme::purple)
                           : cyan;
    if (glowing)
    {
        const auto lit = valueColour.withMultipliedSaturation (1.15f).withMultipliedBrightness (1.35f);
        strokeArc (g, cx, cy, r + 4.0f, startAngle, valueAngle, 13.0f, lit.withAlpha (0.22f * glow));
        valueColour = valueColour.interpolatedWith (lit, glow);
    }
    strokeArc (g, cx, cy, r + 4.0f, startAngle, valueAngle, 6.0f, valueColour);

    if (const auto mod = modulationLook (slider, pos); mod.active)
    {
        // This arc spans r + 9 to r + 13, clear of the value arc, which ends at r + 7. Its angles
        // use the same mapping as the value, so range and pointer line up.
        strokeArc (g, cx, cy, r + 11.0f, angle (mod.lo), angle (mod.hi), 4.0f, mod.colour.withAlpha ((juce::uint8) 0x4c));
        // The marker spans 3.6 percent of the sweep before its round ends; for a sweep of 300
        // degrees that is 10.8 degrees.
        const float half = 0.018f * (endAngle - startAngle);
        strokeArc (g, cx, cy, r + 11.0f, angle (mod.marker) - half, angle (mod.marker) + half, 6.0f,
                   mod.colour.withAlpha ((juce::uint8) 0xfa));
    }

    juce::ColourGradient body (themed (juce::Colour (0xff24204a)), kx, ky, themed (juce::Colour (0xff102d48)), kx + d, ky + d, false);
    body.addColour (0.5, themed (juce::Colour (0xff15152d)));
    g.setGradientFill (body);
    g.fillEllipse (kx, ky, d, d);
    g.setColour (juce::Colour (0x2effffff));
    g.drawEllipse (kx + 2.0f, ky + 2.0f, juce::jmax (d - 4.0f, 0.0f), juce::jmax (d - 4.0f, 0.0f), 1.5f);

    juce::Path pointer;
    // The pointer is built upright at the origin, between 0.72 r and 0.1 r from the centre, which
    // is 28.8 and 4 pixels for r 40. It must be rotated before it is moved, or it would swing
    // around the component's corner.
    pointer.addRoundedRectangle (-1.6f, -0.72f * r, 3.2f, 0.62f * r, 1.6f);
    pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (cx, cy));
    const auto pointerColour = bypassed ? themed (juce::Colour (0xff8b8da1)) : cyan;
    if (glowing)
    {
        const auto lit = pointerColour.withMultipliedSaturation (1.15f).withMultipliedBrightness (1.4f);
        g.setColour (lit.withAlpha (0.3f * glow));
        g.strokePath (pointer, juce::PathStrokeType (5.0f));
        g.setColour (pointerColour.interpolatedWith (lit, glow));
    }
    else
    {
        g.setColour (pointerColour);
    }
    g.fillPath (pointer);
}

void VondLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool isMouseDown)
{
    LookAndFeel_V4::drawTabButton (button, g, isMouseOver, isMouseDown);
    if (! button.getToggleState() || ! flag (button.getTabbedButtonBar(), VondProperty::sourceTabs))
        return;

    // The ARGB value is held as a signed integer property, and the cast through juce::uint32
    // brings back the same bits. Without the property the tab uses the cyan design colour.
    const auto design = juce::Colour ((juce::uint32) (int) button.getProperties().getWithDefault (VondProperty::tabColour, (int) 0xff58cbfdu));
    const auto colour = themed (design);
    const int width = button.getWidth(), height = button.getHeight();
    const auto inner = insetArea (width, height, 2.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x29));
    g.fillRoundedRectangle (inner, 5.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 0x4c));
    g.drawRoundedRectangle (insetArea (width, height, 1.5f), 5.0f, 3.0f);
    g.setColour (colour);
    g.drawRoundedRectangle (inner, 5.0f, 1.6f);
}

//==============================================================================
namespace
{
// Held as a plain pointer so that instanceWithoutCreating can ask without building one. The
// destructor clears it, and a later instance() then builds a new animator.
KnobGlowAnimator* currentAnimator = nullptr;
}

KnobGlowAnimator& KnobGlowAnimator::instance()
{
    if (currentAnimator == nullptr)
        currentAnimator = new KnobGlowAnimator();
    return *currentAnimator;
}

KnobGlowAnimator* KnobGlowAnimator::instanceWithoutCreating() { return currentAnimator; }

KnobGlowAnimator::~KnobGlowAnimator()
{
    stopTimer();
    currentAnimator = nullptr;
}

float KnobGlowAnimator::level (const juce::Slider& slider)
{
    return (float) (double) slider.getProperties().getWithDefault (VondProperty::glow, 0.0);
}

bool KnobGlowAnimator::isTurning (const juce::Slider& slider)
{
    if (! slider.isEnabled())
        return false;
    if (slider.isMouseButtonDown() && juce::ModifierKeys::currentModifiers.isLeftButtonDown())
        return true;
    // The property holds a time on the same millisecond counter: with 5000 stored, the knob counts
    // as turning until the counter reaches 5000.
    return (double) slider.getProperties().getWithDefault (VondProperty::midiGlowUntil, 0.0) > juce::Time::getMillisecondCounterHiRes();
}

// Does nothing when the level has arrived or the slider is already listed, so repeated paints add
// no duplicates. target serves just this test; the timer works out its own on every tick.
void KnobGlowAnimator::track (juce::Slider& slider, float target)
{
    if (std::abs (level (slider) - target) < 0.001f || isAnimating (slider))
        return;
    sliders.add (&slider);
    if (! isTimerRunning())
    {
        // Set before the timer starts, or the first tick would count the idle time as elapsed and
        // make the glow jump.
        previousTickMs = juce::Time::getMillisecondCounterHiRes();
        startTimer (16);
    }
}

bool KnobGlowAnimator::isAnimating (const juce::Slider& slider) const
{
    for (const auto& pointer : sliders)
        if (pointer.getComponent() == &slider)
            return true;
    return false;
}

void KnobGlowAnimator::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = juce::jlimit (0.0, 0.1, (now - previousTickMs) / 1000.0);
    previousTickMs = now;

    // The loop header has no increment, because after a removal the next entry has moved to index
    // i.
    for (int i = 0; i < sliders.size();)
    {
        auto* slider = sliders.getReference (i).getComponent();
        if (slider == nullptr)
        {
            sliders.remove (i);
            continue;
        }
        const float target = isTurning (*slider) ? 1.0f : 0.0f;
        const float current = level (*slider);
        const double timeConstant = target > current ? 0.022 : 0.085;
        // The step depends on the elapsed time, not on the tick rate. After 16 ms a level of 0
        // rises to about 0.52, while a level of 1 falls to about 0.83, so the glow comes up fast
        // and fades slowly.
        float next = current + (target - current) * (float) (1.0 - std::exp (-dt / timeConstant));
        // An exponential approach does not quite arrive by itself, so the last 0.004 is closed in
        // one step.
        if (std::abs (target - next) < 0.004f)
            next = target;
        if (next != current)
        {
            slider->getProperties().set (VondProperty::glow, (double) next);
            slider->repaint();
        }
        // A slider leaves the list once it is dark. One that is fully lit stays, since the timer
        // is what notices the end of turning.
        if (std::abs (target - next) < 0.004f && target == 0.0f)
        {
            sliders.remove (i);
            continue;
        }
        ++i;
    }
    if (sliders.isEmpty())
        stopTimer();
}
