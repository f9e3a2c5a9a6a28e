/*
 * Lays out and runs a settings page for display switches, window scaling and four colour families,
 * with hue or brightness sliders, seventeen palette buttons and a dialog that saves and loads
 * colour files. The theme manager holds the settings: controls write to it, and the page,
 * registered as its listener, rereads them in refresh without sending notifications, so an update
 * does not loop back. A slider's range depends on its mode, so applyMode has to run before its
 * value is set. The dialog lies over the whole page and reports results to the status line through
 * a callback.
 */
#include "ui/settings/UiSettingsPage.h"

#include "files/NamedFiles.h"
#include "theme/ColourProfile.h"
#include "ui/settings/SettingsCards.h"
#include "ui/theme/ColourModel.h"

#include "VondMurvBinaryData.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int familyCount = 4;
// Index 0 is the fixed factory palette, which leaves 1 to 16 for storing. The layout in resized
// counts on 17 buttons as well, so its numbers have to change together with this one.
constexpr int paletteCount = 17;

const juce::Colour accent { 0xff58cbfd };
const juce::Colour bodyText { 0xccffffff };
const juce::Colour captionText { 0xdbffffff };

juce::Font font (float height, bool bold)
{
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

void styleLabel (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font (height, bold));
    label.setJustificationType (justification);
    VondTheme::setColour (label, juce::Label::textColourId, colour);
}

juce::Colour hsb (float hue, float saturation, float brightness)
{
    return juce::Colour::fromHSV (hue, saturation, brightness, 1.0f);
}

// The brightness range of a family: the background may go from black to twice its design.
juce::Range<double> gainRange (int family)
{
    return family == VondTheme::background ? juce::Range<double> (0.0, 2.0) : juce::Range<double> (0.5, 1.5);
}

// The outer index is the family, in the same order as hueTexts: cyan, purple, magenta, background.
// The inner lists differ in length, and HueSlider::paint divides its swatch strip by that length,
// so none of them may be empty.
const std::array<std::vector<juce::uint32>, 4>& designSwatches()
{
    static const std::array<std::vector<juce::uint32>, 4> swatches {
        std::vector<juce::uint32> { 0xff58cbfd, 0xff174f82 },
        std::vector<juce::uint32> { 0xff8e63ff, 0xff4b3a80, 0xffc45cff },
        std::vector<juce::uint32> { 0xffff4fd8, 0xffff3fd0 },
        std::vector<juce::uint32> { 0xff090d1e, 0xff0d132b, 0xff15112b } };
    return swatches;
}

// Indexed by family; applyMode clamps the index to 0 to 3, so there have to be four texts.
const char* const hueTexts[] {
    "Hue of the cyan elements: knob glows, selected card surrounds, navigation button outlines and icons, LFO waveform displays, Matrix signed-depth bars and other cyan details.",
    "Hue of the purple elements: effect card and Deep Edit surrounds, inner knob rings, toggled button fills (MAIN, FACTORY ...) and other purple details.",
    "Hue of the magenta elements: Wander waveform displays, MIDI Learn badges and other magenta details.",
    "Hue of the plugin window, effect card and header backgrounds. They stay as dark as the default look." };

const VondFiles::NameRules& profileNameRules()
{
    static const VondFiles::NameRules rules { "VondMurv Colours", VondColourRecall::colourProfileExtension, false, 96 };
    return rules;
}

juce::String degreeSign()
{
    // The sign takes two bytes in UTF-8, so the string is built through CharPointer_UTF8; a plain
    // char pointer is meant for ASCII text only.
    return juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}
} // namespace

//==============================================================================
PaletteIcon loadPaletteIcon (const void* svgData, size_t size)
{
    PaletteIcon icon;
    if (svgData == nullptr || size == 0)
        return icon;

    // The length is passed along, so the embedded data needs no terminating zero.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (svgData), (int) size);
    // The space before d keeps attributes that merely end in d, such as id, from matching. Only
    // the first path element with such an attribute is read.
    const auto data = text.fromFirstOccurrenceOf (" d=\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    const auto width = text.fromFirstOccurrenceOf ("stroke-width=\"", false, false).upToFirstOccurrenceOf ("\"", false, false).getFloatValue();
    // A missing or unreadable attribute parses as 0, and then the icon keeps the stroke width it
    // was constructed with.
    if (width > 0.0f)
        icon.strokeWidth = width;

    juce::StringArray pieces;
    // Start of the piece being collected, or -1 before the first move command. For "M1 2L3 4M5 6"
    // the second M closes "M1 2L3 4", and the code after the loop adds "M5 6". Text before the
    // first M is dropped.
    int start = -1;
    for (int i = 0; i < data.length(); ++i)
    {
        if (data[i] == 'M' || data[i] == 'm')
        {
            if (start >= 0)
                pieces.add (data.substring (start, i).trim());
            start = i;
        }
    }
    if (start >= 0)
        pieces.add (data.substring (start).trim());

    std::vector<juce::Path> paths;
    // Wraps a piece in an SVG element of its own so that JUCE parses it to a separate Path. A
    // piece that does not give exactly one path shape still adds an empty path, so the count
    // checked below is the number of pieces.
    for (const auto& piece : pieces)
    {
        juce::Path path;
        juce::XmlElement svg ("svg");
        svg.setAttribute ("xmlns", "http://www.w3.org/2000/svg");
        svg.createNewChildElement ("path")->setAttribute ("d", piece);
        if (auto drawable = juce::Drawable::createFromSVG (svg))
            if (drawable->getNumChildComponents() == 1)
                if (auto* shape = dynamic_cast<juce::DrawablePath*> (drawable->getChildComponent (0)))
                    path = shape->getPath();
        paths.push_back (path);
    }
    // Painting indexes four paths, one for each family, so any other count leaves the icon
    // invalid.
    if (paths.size() != 4)
        return icon;

    const auto area = [] (const juce::Path& p) { const auto b = p.getBounds(); return b.getWidth() * b.getHeight(); };
    // The shape with the largest bounding box, the circle, comes first. Straight horizontal
    // strokes have a box of height 0 and so area 0; their order among themselves is settled by the
    // next sort.
    std::stable_sort (paths.begin(), paths.end(), [&] (const juce::Path& a, const juce::Path& b) { return area (a) > area (b); });
    const auto centreY = [] (const juce::Path& p) { const auto b = p.getBounds(); return b.getY() + b.getHeight() / 2.0f; };
    // Starts at the second element so that the circle keeps index 0. The others run from top to
    // bottom, which gives purple, magenta and background the indices 1, 2 and 3 that
    // PaletteButton::paint uses for their colours.
    std::stable_sort (paths.begin() + 1, paths.end(), [&] (const juce::Path& a, const juce::Path& b) { return centreY (a) < centreY (b); });
    for (size_t k = 0; k < 4; ++k)
        icon.paths[k] = paths[k];
    icon.valid = true;
    return icon;
}

const PaletteIcon& paletteIcon()
{
    // Parsed once, on the first call, and then shared by all palette buttons, so painting does not
    // read the SVG again.
    static const PaletteIcon icon = loadPaletteIcon (VondMurvBinaryData::circle_heat_svg,
                                                     (size_t) VondMurvBinaryData::circle_heat_svgSize);
    return icon;
}

//==============================================================================
UiSettingsPage::HueSlider::HueSlider (int familyIndex) : family (familyIndex)
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

UiSettingsPage::HueSlider::~HueSlider() = default;

// Sets range, step, double-click value and tooltip for the current brightnessMode. The value
// itself is left to the caller: a hue of 200 does not fit a brightness range that ends at 1.5, so
// the family's value has to be set again after this call.
void UiSettingsPage::HueSlider::applyMode()
{
    if (brightnessMode)
    {
        const auto range = gainRange (family);
        setRange (range.getStart(), range.getEnd(), 0.005);
        setDoubleClickReturnValue (true, 1.0);
        setTooltip ("Brightness of the " + VondTheme::familyName (family).toLowerCase()
                    + " (100% = the designed look). Double-click restores 100%; right-click switches back to the hue slider.");
    }
    else
    {
        setRange (0.0, 360.0, 0.5);
        setDoubleClickReturnValue (true, VondTheme::defaultHue (family));
        setTooltip (juce::String (hueTexts[juce::jlimit (0, 3, family)])
                    + " Double-click restores the default; right-click switches to a brightness slider.");
    }
}

// Gives the part of the slider that stands for its values; the rest on the right holds the design
// swatches. With a width of 604 and a height of 32, a is 600, the strip takes min (132, 120) =
// 120, t becomes 480 and then 470, and the track is 454 wide from x 10, with y at 10. paint works
// out the strip from the same formula, so the two have to change together.
juce::Rectangle<float> UiSettingsPage::HueSlider::trackBounds() const
{
    const float a = std::max ((float) getWidth() - 4.0f, 0.0f);
    const float sw = std::min (0.22f * a, 120.0f);
    float t = a - sw;
    t -= std::min (t, 10.0f);
    const float y = 2.0f + (std::max ((float) getHeight() - 4.0f, 0.0f) - 12.0f) / 2.0f;
    return { 10.0f, y, t - 16.0f, 12.0f };
}

// Maps a position to a value over the track alone. On a track 454 wide, x = 237 gives 227 / 454 =
// 0.5, which is 180 degrees in hue mode. Positions beyond either end are clamped to the minimum or
// maximum.
void UiSettingsPage::HueSlider::jumpTo (float x)
{
    const auto track = trackBounds();
    // A very narrow slider can have a track width of 0 or less, which must not become a divisor.
    if (track.getWidth() <= 1.0f)
        return;
    const double proportion = juce::jlimit (0.0, 1.0, (double) ((x - 10.0f) / track.getWidth()));
    // The notification is synchronous, so onValueChange has stored the colour by the time this
    // returns.
    setValue (getMinimum() + proportion * (getMaximum() - getMinimum()), juce::sendNotificationSync);
}

// Replaces the base class handling, so a press moves the thumb straight to the mouse. A
// right-click flips the mode and leaves range, value and stored mode to the owner's onModeToggle
// handler.
void UiSettingsPage::HueSlider::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu())
    {
        brightnessMode = ! brightnessMode;
        if (onModeToggle)
            onModeToggle();
        return;
    }
    // The second press of a double-click must not jump to the mouse, so that the double-click
    // return value set in applyMode can take effect.
    if (event.getNumberOfClicks() > 1)
        return;
    jumpTo (event.position.x);
    repaint();
}

void UiSettingsPage::HueSlider::mouseDrag (const juce::MouseEvent& event)
{
    // A drag that began with the right button has only switched the mode and must not move the
    // value.
    if (! event.mods.isPopupMenu())
        jumpTo (event.position.x);
}

void UiSettingsPage::HueSlider::mouseUp (const juce::MouseEvent&)
{
    // Redraws the thumb, whose outline is thicker while the mouse is over it or dragging.
    repaint();
}

void UiSettingsPage::HueSlider::paint (juce::Graphics& g)
{
    const auto track = trackBounds();
    const float w = track.getWidth();
    const double lo = getMinimum(), hi = getMaximum();

    juce::ColourGradient gradient;
    // Both points share the same y, so the colours run strictly from left to right across the
    // track.
    gradient.point1 = { track.getX(), 0.0f };
    gradient.point2 = { track.getX() + w, 0.0f };
    gradient.isRadial = false;
    if (brightnessMode)
    {
        const auto range = hi - lo;
        // Nine stops at steps of one eighth show the family's own hue from darkest to brightest.
        // With a range of 0.5 to 1.5, k = 3 previews a brightness of 0.875. trackHue has to be
        // current for this, which refresh sees to.
        gradient.addColour (0.0, VondTheme::previewColour (family, trackHue, (float) lo));
        for (int k = 1; k <= 7; ++k)
            gradient.addColour (k / 8.0, VondTheme::previewColour (family, trackHue, (float) (lo + k * 0.125 * range)));
        gradient.addColour (1.0, VondTheme::previewColour (family, trackHue, (float) hi));
    }
    else
    {
        // Thirteen stops go once around the wheel in steps of 30 degrees. The modulo gives the
        // last stop hue 0 again, so both ends of the track show the same red.
        for (int k = 0; k <= 12; ++k)
            gradient.addColour (k / 12.0, hsb ((k % 12) / 12.0f, 0.62f, 0.92f));
    }
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (track, 6.0f);
    g.setColour (juce::Colour (0x73000000));
    g.drawRoundedRectangle (track, 6.0f, 1.0f);

    // Position of the default on the track. For brightness it is where 1.0 lies: (1.0 - 0.5) / 1.0
    // = 0.5, and 1.0 / 2.0 = 0.5 for the background, so the tick sits in the middle for both
    // ranges. The lower limit on the divisor covers an empty range.
    const double tick = brightnessMode ? (1.0 - lo) / std::max (hi - lo, 1e-9) : VondTheme::defaultHue (family) / 360.0;
    const float tickX = track.getX() + w * (float) tick;
    g.setColour (juce::Colour (0x8cffffff));
    g.drawLine (tickX, track.getY() - 5.0f, tickX, track.getY() + 17.0f, 1.2f);

    const double value = getValue();
    const float n = (float) juce::jlimit (0.0, 1.0, (value - lo) / std::max (hi - lo, 1e-9));
    const juce::Point<float> centre { track.getX() + w * n, track.getY() + 6.0f };
    // The thumb is 18 wide on a track 12 high and reaches 9 pixels past the track at either end,
    // which the margins in trackBounds leave room for.
    const auto thumb = juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre);
    g.setColour (brightnessMode ? VondTheme::previewColour (family, trackHue, (float) value)
                                : hsb ((float) (value / 360.0), 0.62f, 0.92f));
    g.fillEllipse (thumb);
    g.setColour (juce::Colours::white);
    g.drawEllipse (thumb, isMouseOverOrDragging() ? 2.4f : 1.6f);

    // Same split as in trackBounds. With a width of 604 the strip starts at x 482, while the track
    // ends at 464 and the thumb at 473.
    const float a = std::max ((float) getWidth() - 4.0f, 0.0f);
    const float sw = std::min (0.22f * a, 120.0f);
    const float stripX = 2.0f + a - sw;
    const float h = std::max ((float) getHeight() - 4.0f, 0.0f);
    const float sh = std::min (h, 26.0f);
    const auto& swatches = designSwatches()[(size_t) juce::jlimit (0, 3, family)];
    // The strip keeps its width whatever the number of swatches: 120 pixels give three cells of
    // 40, painted 36 wide, or two cells of 60, painted 56 wide.
    const float cell = sw / (float) swatches.size();
    for (size_t k = 0; k < swatches.size(); ++k)
    {
        const juce::Rectangle<float> swatch (stripX + cell * (float) k + 2.0f, 2.0f + (h - sh) / 2.0f,
                                             std::max (cell - 4.0f, 0.0f), sh);
        // Themed with the slider's own family, so the swatches show how the designed shades look
        // under the current settings.
        g.setColour (VondTheme::themed (juce::Colour (swatches[k]), family));
        g.fillRoundedRectangle (swatch, 4.0f);
        g.setColour (juce::Colour (0x59ffffff));
        g.drawRoundedRectangle (swatch, 4.0f, 1.0f);
    }
}

//==============================================================================
UiSettingsPage::PaletteButton::PaletteButton (VondTheme::Manager& theManager, int buttonIndex)
    : manager (&theManager), index (buttonIndex)
{
    // Painting depends on hover and press, so the button has to repaint when the mouse enters,
    // leaves, presses or releases.
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    refreshTooltip();
}

UiSettingsPage::PaletteButton::~PaletteButton() = default;

// The text depends on whether the slot is used, so this has to run again whenever palettes change.
// mouseUp does so for its own button and UiSettingsPage::refresh for the whole row.
void UiSettingsPage::PaletteButton::refreshTooltip()
{
    if (index == 0)
    {
        setTooltip ("FACTORY PALETTE: left-click restores VondMurv's original colours. This button is fixed and cannot be stored over or cleared.");
        return;
    }
    const auto name = "PALETTE " + juce::String (index);
    if (manager->palettes[(size_t) index].used)
        setTooltip (name + ": left-click applies these stored colours (circle = cyan elements, top line = purple, middle line = magenta, bottom line = background). Right-click clears the button.");
    else
        setTooltip (name + ": empty. Left-click stores the current colours here.");
}

void UiSettingsPage::PaletteButton::status (const juce::String& message)
{
    if (onStatus)
        onStatus (message);
}

// Acts on release. Index 0 applies the factory colours and refuses a right-click; a used slot
// applies on left and clears on right; an empty slot stores on left and only reports on right. The
// page receives the outcome through onStatus.
void UiSettingsPage::PaletteButton::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    // Dragging off the button before letting go cancels the click.
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return;

    const auto name = index == 0 ? juce::String ("FACTORY PALETTE") : "PALETTE " + juce::String (index);
    const bool popup = event.mods.isPopupMenu();
    if (index == 0)
    {
        if (popup)
        {
            status ("THE FACTORY PALETTE CANNOT BE CLEARED");
            return;
        }
        // A default-constructed Settings supplies the factory hues, and a brightness of 1.0 in all
        // four families is the designed look.
        manager->setColours (VondTheme::Settings {}.hue, { 1.0f, 1.0f, 1.0f, 1.0f });
        status (name + " APPLIED");
    }
    else if (manager->palettes[(size_t) index].used)
    {
        if (popup)
        {
            manager->clearPalette (index);
            status (name + " CLEARED");
        }
        else
        {
            manager->applyPalette (index);
            status (name + " APPLIED");
        }
    }
    else if (popup)
    {
        status (name + " IS ALREADY EMPTY");
    }
    else
    {
        manager->storePalette (index);
        status ("CURRENT COLOURS STORED ON " + name);
    }
    // The action may have filled or emptied the slot, which changes the tooltip, the icon colours
    // and the highlight.
    refreshTooltip();
    repaint();
}

// Compares the slot with the live settings and does not remember which button was clicked. Several
// buttons holding the same colours are therefore highlighted together, and moving a slider ends
// the highlight.
bool UiSettingsPage::PaletteButton::isCurrent() const
{
    VondTheme::PaletteSlot palette;
    if (index == 0)
        palette = { true, VondTheme::Settings {}.hue, { 1.0f, 1.0f, 1.0f, 1.0f } };
    else if (index > 0 && index < paletteCount)
        palette = manager->palettes[(size_t) index];
    if (! palette.used)
        return false;
    // The tolerances absorb small rounding differences: a hue of 190.04 still matches 190, while
    // 190.1 does not. One family outside its tolerance is enough for a mismatch.
    for (size_t k = 0; k < 4; ++k)
        if (std::abs (palette.hue[k] - manager->settings.hue[k]) > 0.05f
            || std::abs (palette.bright[k] - manager->settings.bright[k]) > 0.002f)
            return false;
    return true;
}

void UiSettingsPage::PaletteButton::paint (juce::Graphics& g)
{
    VondTheme::PaletteSlot palette;
    // The factory palette is built here from the defaults and not read from the manager's slots,
    // so nothing stored there can alter it.
    if (index == 0)
        palette = { true, VondTheme::Settings {}.hue, { 1.0f, 1.0f, 1.0f, 1.0f } };
    else if (index > 0 && index < paletteCount)
        palette = manager->palettes[(size_t) index];
    const bool current = isCurrent();

    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    auto background = VondTheme::themed (juce::Colour (0xdd11102a), -1);
    // Hover and press add up: a pressed button under the mouse is first brightened and then
    // darkened.
    if (isMouseOver())
        background = background.brighter (0.18f);
    if (isMouseButtonDown())
        background = background.darker (0.2f);
    g.setColour (background);
    g.fillRoundedRectangle (r, 7.0f);
    g.setColour (VondTheme::themed (accent, 0).withAlpha (current ? (juce::uint8) 255 : (juce::uint8) 115));
    g.drawRoundedRectangle (r, 7.0f, current ? 2.0f : 1.0f);

    const auto& icon = paletteIcon();
    // Without a usable icon the button still shows its background and frame, and clicking works as
    // usual.
    if (! icon.valid)
        return;

    const float s = 0.8f * std::min (r.getWidth(), r.getHeight());
    juce::AffineTransform transform;
    if (icon.box.getWidth() > 0.0f && icon.box.getHeight() > 0.0f)
    {
        // Uses the smaller ratio so that the whole icon box fits without distortion. The transform
        // moves the box centre to the origin, scales it there and then moves it to the button's
        // centre; in another order the scaling would shift the icon.
        const float k = std::min (s / icon.box.getWidth(), s / icon.box.getHeight());
        const auto centre = r.getCentre();
        transform = juce::AffineTransform::translation (-icon.box.getCentreX(), -icon.box.getCentreY())
                        .scaled (k)
                        .translated (centre.x, centre.y);
    }
    // JUCE applies the transform to the path before stroking it, so the line width has to be
    // scaled by hand. On a 52 pixel button r is 50 wide and s is 40, which multiplies the width by
    // 40 / 24, about 1.67. The floor of 1.2 keeps lines visible on small buttons.
    const juce::PathStrokeType stroke (std::max (icon.strokeWidth * s / 24.0f, 1.2f), juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    for (size_t k = 0; k < 4; ++k)
    {
        // The faint white stays for an empty slot. A used slot colours the circle and the three
        // lines from its own values, not from the live settings.
        juce::Colour colour (0x38ffffff);
        if (palette.used)
            colour = k < 3 ? VondTheme::previewColour ((int) k, palette.hue[k], palette.bright[k])
                           : hsb (std::fmod (palette.hue[3] / 360.0f, 1.0f), 0.7f, juce::jlimit (0.0f, 1.0f, palette.bright[3] * 0.62f));
        g.setColour (colour);
        g.strokePath (icon.paths[k], stroke, transform);
    }

    if (index == 0)
    {
        const juce::Rectangle<float> badge (3.0f, 3.0f, 13.0f, 12.0f);
        g.setColour (VondTheme::themed (juce::Colour (0xee0b0b10), -1));
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colour (0xd9ffffff));
        g.setFont (font (9.5f, true));
        g.drawText ("F", badge, juce::Justification::centred, true);
    }
}

//==============================================================================
UiSettingsPage::ColourProfileDialog::ColourProfileDialog (VondTheme::Manager& theManager)
    : manager (theManager), list ("VondMurvColourProfiles", this)
{
    setAlwaysOnTop (true);
    setVisible (false);

    titleLabel.setFont (font (18.0f, true));
    VondTheme::setColour (titleLabel, juce::Label::textColourId, accent);
    infoLabel.setFont (font (12.0f, false));
    VondTheme::setColour (infoLabel, juce::Label::textColourId, juce::Colour (0xb8ffffff));
    pathLabel.setFont (font (11.5f, true));
    pathLabel.setMinimumHorizontalScale (0.6f);
    VondTheme::setColour (pathLabel, juce::Label::textColourId, juce::Colour (0xc7ffffff));

    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.setTextToShowWhenEmpty ("Colour profile name", juce::Colour (0x59ffffff));
    VondTheme::setColour (nameEditor, juce::TextEditor::backgroundColourId, juce::Colour (0xff090d1e));
    VondTheme::setColour (nameEditor, juce::TextEditor::outlineColourId, juce::Colour (0x8c58cbfd));
    VondTheme::setColour (nameEditor, juce::TextEditor::focusedOutlineColourId, accent);

    VondTheme::setColour (list, juce::ListBox::backgroundColourId, juce::Colour (0xff090d1e));
    VondTheme::setColour (list, juce::ListBox::outlineColourId, juce::Colour (0xff4b3a80));
    list.setOutlineThickness (1);
    list.setRowHeight (30);

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &infoLabel, &pathLabel, &nameEditor, &list,
                                                                 &actionButton, &cancelButton, &refreshButton })
        addAndMakeVisible (child);

    // Return saves only in save mode, so the key cannot start a save while the dialog is loading.
    nameEditor.onReturnKey = [this] { if (saving) saveNamed(); };
    nameEditor.onEscapeKey = [this] { close(); };
    // saveNamed asks about the file named by this text, so once the text changes, a pending
    // overwrite question no longer fits and is withdrawn.
    nameEditor.onTextChange = [this] { confirmOverwrite.withdraw (folder); };
    // One button serves both modes; saving decides at the time of the click.
    actionButton.onClick = [this] { saving ? saveNamed() : loadSelected(); };
    cancelButton.onClick = [this] { close(); };
    refreshButton.onClick = [this] { refreshList(); };
}

UiSettingsPage::ColourProfileDialog::~ColourProfileDialog()
{
    // The dialog is the list's model, so it is detached before the members are destroyed and the
    // list cannot ask a half-destroyed dialog for rows.
    list.setModel (nullptr);
}

void UiSettingsPage::ColourProfileDialog::close()
{
    setVisible (false);
    // Drops a pending overwrite question so that it cannot carry over to the next time the dialog
    // opens.
    confirmOverwrite.reset();
}

// Switches the dialog between its two modes. It has to run before refreshList, which reads folder,
// and before present, whose layout depends on saving.
void UiSettingsPage::ColourProfileDialog::prepare (bool forSaving, const juce::String& title, const juce::String& info)
{
    saving = forSaving;
    folder = VondTheme::Manager::colourProfileFolder();
    // Makes sure the folder exists before it is listed. The result is not checked here; saveNamed
    // tries again and reports a failure.
    folder.createDirectory();
    titleLabel.setText (title, juce::dontSendNotification);
    infoLabel.setText (info, juce::dontSendNotification);
    actionButton.setButtonText (forSaving ? "SAVE" : "LOAD");
    nameEditor.setVisible (forSaving);
    list.setVisible (! forSaving);
    refreshButton.setVisible (! forSaving);
}

void UiSettingsPage::ColourProfileDialog::present()
{
    setVisible (true);
    toFront (true);
    // Called explicitly because the bounds are often the same as last time, so setVisible alone
    // would not lay out the panel, whose height and contents differ between saving and loading.
    resized();
    repaint();
}

void UiSettingsPage::ColourProfileDialog::showForSave()
{
    // The text adds its own dot, so the first character of the extension is cut off.
    prepare (true, "SAVE COLOUR PROFILE",
             "Save the four current hues as a ." + VondColourRecall::colourProfileExtension.substring (1) + " file in the VondMurv Colours folder.");
    pathLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
    confirmOverwrite.reset();
    // Passing false sends no change message, so onTextChange does not run for the default name.
    nameEditor.setText ("VondMurv Colours", false);
    present();
    // Typing replaces the default name.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void UiSettingsPage::ColourProfileDialog::showForLoad()
{
    prepare (false, "LOAD COLOUR PROFILE",
             "Select a saved colour profile, then LOAD (or double-click). It replaces the four current hues.");
    // Fills the list before the dialog appears, so files added since the last time are there at
    // once.
    refreshList();
    present();
}

void UiSettingsPage::ColourProfileDialog::refreshList()
{
    // The new files have to be in place before updateContent, because that makes the list ask
    // getNumRows. The selection is cleared because the same row number may now mean another file.
    files = VondFiles::listNamedFiles (folder, VondColourRecall::colourProfileExtension);
    list.updateContent();
    list.deselectAllRows();
    const auto count = (int) files.size();
    // Also replaces an earlier error message. One file reads "1 colour profile in", while 0 or 2
    // add the s.
    pathLabel.setText (juce::String (count) + " colour profile" + (count == 1 ? "" : "s") + " in  " + folder.getFullPathName(),
                       juce::dontSendNotification);
}

// Builds the target from the typed name, asks before overwriting, writes the current hues and
// brightness and closes. If writing fails, the dialog stays open with a message so that another
// name can be tried.
void UiSettingsPage::ColourProfileDialog::saveNamed()
{
    const auto target = VondFiles::fileForName (folder, nameEditor.getText(), profileNameRules());

    // A true result ends this attempt with nothing written; the user has to save again to go on.
    if (confirmOverwrite.asksBefore (target))
        return;

    VondColourRecall::Colours colours { manager.settings.hue, manager.settings.bright };
    // The checks stop at the first failure, so writing is tried only when the target lies directly
    // in the profile folder, is not itself a directory and has a parent that exists or could be
    // created.
    const bool written = VondFiles::isDirectlyInside (target, folder) && ! target.isDirectory()
                         && target.getParentDirectory().createDirectory().wasOk()
                         && VondColourRecall::writeColourProfileFile (colours, target);
    if (! written)
    {
        pathLabel.setText ("Could not save the colour profile to " + target.getFullPathName(), juce::dontSendNotification);
        return;
    }
    setVisible (false);
    confirmOverwrite.reset();
    if (onStatus)
        onStatus ("SAVED COLOUR PROFILE:  " + target.getFileNameWithoutExtension());
}

void UiSettingsPage::ColourProfileDialog::loadSelected()
{
    const int row = list.getSelectedRow();
    // With nothing selected the row is -1, which fails this check as well.
    if (! juce::isPositiveAndBelow (row, (int) files.size()))
    {
        pathLabel.setText ("Select a colour profile first.", juce::dontSendNotification);
        return;
    }
    // A reference into files, used again for the status text at the end, so the list must not be
    // refreshed in between.
    const auto& file = files[(size_t) row];
    // The whole file is read before anything is applied, so an invalid one leaves the current
    // colours as they are and the dialog open.
    const auto colours = VondColourRecall::readColourProfileFile (file);
    if (! colours)
    {
        pathLabel.setText ("That file is not a valid VondMurv colour profile: " + file.getFileName(), juce::dontSendNotification);
        return;
    }
    // Hues and brightness are handed over in one call; the sliders are not touched here but follow
    // in refresh.
    manager.setColours (colours->hues, colours->gains);
    setVisible (false);
    confirmOverwrite.reset();
    if (onStatus)
        onStatus ("LOADED COLOUR PROFILE:  " + file.getFileNameWithoutExtension());
}

int UiSettingsPage::ColourProfileDialog::getNumRows()
{
    return (int) files.size();
}

void UiSettingsPage::ColourProfileDialog::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    VondSettingsCards::paintFileRow (g, files, row, width, height, selected);
}

void UiSettingsPage::ColourProfileDialog::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The first click of the double-click has already selected the row, which is why loadSelected
    // can work from the selection. The check keeps a double-click outside the files from doing
    // anything.
    if (juce::isPositiveAndBelow (row, (int) files.size()))
        loadSelected();
}

void UiSettingsPage::ColourProfileDialog::paint (juce::Graphics& g)
{
    // Darkens everything behind the dialog, then draws the card on the panel rectangle that
    // resized worked out.
    g.fillAll (juce::Colour (0xc2000000));
    VondSettingsCards::draw (g, panel.toFloat(), juce::Colour (0xff0e142c), 12.0f, 0xf2, 1.5f);
}

void UiSettingsPage::ColourProfileDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // The panel leaves 20 pixels at both sides, up to a width of 640. A dialog 600 wide gives 560.
    // Below 360 the panel stays at 320, so the fixed button positions still fit, even if it
    // reaches past the edges.
    const int pw = std::min (std::max (w, 360) - 40, 640);
    // The height follows the same pattern with a minimum of 180. Saving needs at most 220 for one
    // name field, while loading may grow to 470 for the list: a height of 400 gives 360 when
    // loading and 220 when saving.
    const int ph = std::min (std::max (h, 220) - 40, saving ? 220 : 470);
    panel = { w / 2 - pw / 2, h / 2 - ph / 2, pw, ph };
    const int px = panel.getX(), py = panel.getY();

    titleLabel.setBounds (px + 20, py + 16, pw - 40, 28);
    infoLabel.setBounds (px + 20, py + 44, pw - 40, 24);
    // 162 is the 76 above the field plus 86 below it for the path line and the buttons. A panel
    // 360 high leaves 198 for the list. The name field is capped at 32, and at the minimum height
    // of 180 it still gets 18.
    if (saving)
        nameEditor.setBounds (px + 20, py + 76, pw - 40, std::min (ph - 162, 32));
    else
        list.setBounds (px + 20, py + 76, pw - 40, ph - 162);
    pathLabel.setBounds (px + 20, py + ph - 80, pw - 40, 22);

    const int rowY = py + ph - 49;
    // Takes what the two buttons on the right leave over. A panel 320 wide gives min (40, 110) - 6
    // = 34, which ends 6 pixels before the action button; from 390 on the width stays 104.
    refreshButton.setBounds (px + 23, rowY, std::min (pw - 280, 110) - 6, 30);
    actionButton.setBounds (px + pw - 257, rowY, 124, 30);
    cancelButton.setBounds (px + pw - 127, rowY, 104, 30);
}

//==============================================================================
UiSettingsPage::UiSettingsPage()
{
    styleLabel (titleLabel, "UI SETTINGS", 17.0f, true, accent);
    styleLabel (introLabel, "LIVE OUTPUT bars and waveform displays on the LFOs page, and how the window resizes. These settings are shared by every VondMurv instance and kept between sessions.",
                13.0f, false, bodyText, juce::Justification::topLeft);
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (introLabel);

    const auto makeButton = [this] (juce::TextButton& button, const juce::String& text, const juce::String& tooltip, bool toggles)
    {
        button.setButtonText (text);
        button.setClickingTogglesState (toggles);
        button.setTooltip (tooltip);
        addAndMakeVisible (button);
    };
    makeButton (hideLfoButton, "HIDE LFO LIVE OUTPUT",
                "HIDE LFO LIVE OUTPUT (on by default): when lit, the LIVE OUTPUT bar is hidden on all six LFO panels and the waveform display grows into its space.", true);
    makeButton (hideWanderButton, "HIDE WANDER LIVE OUTPUT",
                "HIDE WANDER LIVE OUTPUT (off by default): when lit, the LIVE OUTPUT bar is hidden on the Displace, Affect and Alter panels.", true);
    makeButton (staticLfoButton, "STATIC LFO DISPLAYS",
                "STATIC LFO DISPLAYS: when lit, the large LFO waveform displays draw a static picture of each LFO's shape (with its phase and polarity) instead of its live output. Wander displays always stay live.", true);
    makeButton (scalingButton, "COMPACT WINDOW SCALING",
                "WINDOW SCALING: click to cycle how the plugin window resizes. COMPACT (default) zooms the whole interface, laid out at its most compact size, in proportion with the window. RELAXED zooms the roomier layout. CLASSIC keeps the text and controls at their normal size and gives the panels more room instead.", false);
    makeButton (presetRecallButton, "PRESET RECALL",
                "PRESET RECALL (off by default): when lit, the current colours are saved in every preset you save and with your DAW project, and loading a preset or project that contains colours applies them. Presets without saved colours (including all factory presets) leave the current colours unchanged.", true);

    styleLabel (coloursLabel, "COLOURS", 15.0f, true, accent);
    styleLabel (colourHelpLabel, "Each slider moves one family of colours around the colour wheel; similar shades move together.\nThe white tick marks the default. Double-click a slider to restore it.",
                13.0f, false, bodyText, juce::Justification::topLeft);
    addAndMakeVisible (coloursLabel);
    addAndMakeVisible (colourHelpLabel);

    randomiseButton = std::make_unique<SvgIconButton> ("Randomise Colours", VondMurvBinaryData::dice_2_svg,
                                                       VondMurvBinaryData::dice_2_svgSize, juce::String(), true);
    randomiseButton->setIconOnly (true);
    randomiseButton->setIconScale (0.72f);
    randomiseButton->setTooltip ("RANDOMISE COLOURS: left-click picks a new, well-separated combination for all four hues; right-click keeps the background and randomises the cyan, purple and magenta elements. Store a result you like on a palette button.");
    addAndMakeVisible (*randomiseButton);

    makeButton (saveButton, "SAVE", "SAVE stores the current colours (hues and brightness) as a named colour profile in Documents/Ostrevane Audio/VondMurv/Colours.", false);
    makeButton (loadButton, "LOAD", "LOAD opens the colour profiles saved in Documents/Ostrevane Audio/VondMurv/Colours.", false);

    for (int i = 0; i < familyCount; ++i)
    {
        auto& label = familyLabels[(size_t) i];
        label.setFont (font (12.5f, true));
        VondTheme::setColour (label, juce::Label::textColourId, captionText);
        addAndMakeVisible (label);

        auto& slider = hueSliders[(size_t) i];
        slider = std::make_unique<HueSlider> (i);
        // Gives the slider its range; the right value follows from refresh at the end of the
        // constructor.
        slider->applyMode();
        addAndMakeVisible (*slider);
    }

    styleLabel (palettesLabel, "PALETTES  -  F = factory colours.  Left-click an empty button to store, a stored button to apply; right-click to clear",
                12.5f, true, captionText);
    palettesLabel.setMinimumHorizontalScale (0.7f);
    addAndMakeVisible (palettesLabel);

    for (int i = 0; i < paletteCount; ++i)
    {
        auto& button = paletteButtons[(size_t) i];
        button = std::make_unique<PaletteButton> (*manager, i);
        button->onStatus = [this] (const juce::String& message) { setStatus (message); };
        addAndMakeVisible (*button);
    }

    styleLabel (statusLabel, {}, 12.0f, true, accent, juce::Justification::centredRight);
    statusLabel.setMinimumHorizontalScale (0.6f);
    addAndMakeVisible (statusLabel);

    profileDialog = std::make_unique<ColourProfileDialog> (*manager);
    profileDialog->onStatus = [this] (const juce::String& message) { setStatus (message); };
    // Added last so that it lies above the other controls, and with addChildComponent so that it
    // stays hidden until it is opened.
    addChildComponent (*profileDialog);

    // Ties a toggle button to one bool of the settings through a member pointer, so the four
    // switches share one handler. JUCE has already flipped the button when onClick runs, so the
    // new state can be read from it.
    const auto bindToggle = [this] (juce::TextButton& button, bool VondTheme::Settings::*field)
    {
        button.onClick = [this, &button, field]
        {
            const bool state = button.getToggleState();
            // Nothing is committed when the setting already has this state.
            if (state == manager->settings.*field)
                return;
            manager->settings.*field = state;
            manager->commit (false);
        };
    };
    bindToggle (hideLfoButton, &VondTheme::Settings::hideLfoLiveOutput);
    bindToggle (hideWanderButton, &VondTheme::Settings::hideWanderLiveOutput);
    bindToggle (staticLfoButton, &VondTheme::Settings::staticLfoDisplays);
    bindToggle (presetRecallButton, &VondTheme::Settings::colourPresetRecall);

    // Cycles 0, 1, 2 and back to 0: compact, relaxed, classic. A stored value outside that range
    // also ends inside it; -5 gives -4 % 3 = -1, which is raised to 0. The caption is not set here
    // but in refresh.
    scalingButton.onClick = [this]
    {
        const int current = manager->settings.scalingMode;
        int next = (current + 1) % 3;
        if (next < 0)
            next = 0;
        if (next == current)
            return;
        manager->settings.scalingMode = next;
        manager->commit (false);
    };

    randomiseButton->onClick = [this] { randomise (false); };
    randomiseButton->onRightClick = [this] { randomise (true); };
    saveButton.onClick = [this] { profileDialog->showForSave(); };
    loadButton.onClick = [this] { profileDialog->showForLoad(); };

    for (int i = 0; i < familyCount; ++i)
    {
        auto* slider = hueSliders[(size_t) i].get();
        // The slider's number means degrees or a brightness factor depending on its mode, so the
        // mode is checked on each change to pick the matching setter. The slider owns this
        // handler, so the captured pointer cannot outlive it.
        slider->onValueChange = [this, slider, i]
        {
            const auto value = (float) slider->getValue();
            if (slider->brightnessMode)
                manager->setFamilyBrightness (i, value);
            else
                manager->setFamilyHue (i, value);
        };
        slider->onModeToggle = [this, i] { sliderModeChanged (i); };
    }

    manager->listeners.add (this);
    refresh();
}

UiSettingsPage::~UiSettingsPage()
{
    // Unregisters first so that no notification reaches a page that is being taken apart. The
    // dialog and the palette buttons refer to the manager and are destroyed next, while it is
    // still there.
    manager->listeners.remove (this);
    profileDialog.reset();
    for (int i = paletteCount - 1; i >= 0; --i)
        paletteButtons[(size_t) i].reset();
}

// Returns the setting in the unit the slider currently shows: a brightness factor in brightness
// mode, otherwise degrees. It has to be called after the mode has changed, not before.
float UiSettingsPage::familyValue (int family) const
{
    const auto k = (size_t) family;
    return hueSliders[k]->brightnessMode ? manager->settings.bright[k] : manager->settings.hue[k];
}

void UiSettingsPage::setStatus (const juce::String& message)
{
    statusLabel.setText (message, juce::dontSendNotification);
}

void UiSettingsPage::randomise (bool keepBackground)
{
    // Marks the families whose slider currently shows brightness, so the manager knows which of
    // the two values is on view.
    std::array<bool, 4> mask {};
    for (size_t k = 0; k < 4; ++k)
        mask[k] = hueSliders[k]->brightnessMode;
    manager->randomiseVisible (mask, keepBackground);
    setStatus (keepBackground ? "RANDOM COLOURS (BACKGROUND KEPT)" : "RANDOM COLOURS (ALL FOUR)");
}

// Runs after a right-click has flipped the slider's mode. Range, stored mode and value are updated
// in that order, and the settings themselves do not change.
void UiSettingsPage::sliderModeChanged (int family)
{
    auto& slider = *hueSliders[(size_t) family];
    slider.applyMode();
    // Has to be stored before refresh runs, because refresh takes sliderModes as the authority and
    // would switch the slider straight back.
    if (sliderModes != nullptr)
        (*sliderModes)[(size_t) family] = slider.brightnessMode ? 1 : 0;
    // Set after applyMode, as the old range would clamp the new value, and silently, so that
    // switching the view does not write a colour.
    slider.setValue (familyValue (family), juce::dontSendNotification);
    refresh();
}

void UiSettingsPage::uiSettingsChanged (bool)
{
    refresh();
}

// Copies the manager's settings into the controls and can be called at any time after
// construction. Nothing here sends a notification, so the handlers that write to the manager do
// not run.
void UiSettingsPage::refresh()
{
    const auto& settings = manager->settings;
    hideLfoButton.setToggleState (settings.hideLfoLiveOutput, juce::dontSendNotification);
    hideWanderButton.setToggleState (settings.hideWanderLiveOutput, juce::dontSendNotification);
    staticLfoButton.setToggleState (settings.staticLfoDisplays, juce::dontSendNotification);

    const juce::String scalingText = settings.scalingMode == 1 ? "RELAXED WINDOW SCALING"
                                   : settings.scalingMode == 2 ? "CLASSIC WINDOW SCALING"
                                                               : "COMPACT WINDOW SCALING";
    // Compared first so that the button is changed and repainted only when the mode really
    // differs.
    if (scalingButton.getButtonText() != scalingText)
    {
        scalingButton.setButtonText (scalingText);
        scalingButton.repaint();
    }
    presetRecallButton.setToggleState (settings.colourPresetRecall, juce::dontSendNotification);

    for (int i = 0; i < familyCount; ++i)
    {
        const auto k = (size_t) i;
        auto& slider = *hueSliders[k];
        // The optional sliderModes array lies outside the slider and a nonzero entry means
        // brightness. When it disagrees with the slider, the slider gives way and gets the new
        // range before its value.
        if (sliderModes != nullptr && ((*sliderModes)[k] != 0) != slider.brightnessMode)
        {
            slider.brightnessMode = (*sliderModes)[k] != 0;
            slider.applyMode();
            slider.setValue (familyValue (i), juce::dontSendNotification);
        }
        // The brightness track and thumb are drawn in this hue, so it has to follow the settings
        // even while the slider shows brightness.
        slider.trackHue = settings.hue[k];
        // A slider being pressed keeps its own value so that an update during a drag does not pull
        // the thumb from under the mouse. Its label below still follows the settings.
        if (! slider.isMouseButtonDown())
            slider.setValue (familyValue (i), juce::dontSendNotification);

        const auto name = VondTheme::familyName (i);
        // Brightness is shown as a percentage of the designed look, so 1.25 reads as 125%; hue is
        // rounded to whole degrees.
        familyLabels[k].setText (slider.brightnessMode
                                     ? name + "   BRIGHTNESS " + juce::String (juce::roundToInt (settings.bright[k] * 100.0f)) + "%"
                                     : name + "   " + juce::String (juce::roundToInt (settings.hue[k])) + degreeSign(),
                                 juce::dontSendNotification);
        slider.repaint();
    }

    // A colour change can move the highlight from one button to another, so the whole row is
    // refreshed and not just the button clicked.
    for (auto& button : paletteButtons)
        if (button != nullptr)
        {
            button->refreshTooltip();
            button->repaint();
        }
}

void UiSettingsPage::paint (juce::Graphics& g)
{
    // Draws behind the controls on the rectangle that resized has shortened to its contents.
    VondSettingsCards::draw (g, coloursPanel.toFloat(), juce::Colour (0xff0d132b), 8.0f, 0x66, 1.0f);
}

// Cuts the page from top to bottom: heading, switches, then the colours panel with its header,
// sliders, status row and palettes. The order of the removeFrom calls is the order on screen, and
// sizes are limited so that small windows give no negative areas at the start.
void UiSettingsPage::resized()
{
    const int width = getWidth();
    juce::Rectangle<int> content (22, 12, std::max (width - 44, 0), std::max (getHeight() - 24, 0));

    titleLabel.setBounds (content.removeFromTop (30));
    introLabel.setBounds (content.removeFromTop (40));
    content.removeFromTop (6);

    auto toggleRow = content.removeFromTop (38);
    // The 24 pixels are the three gaps of 8 between the four buttons. Each division takes a share
    // of what is left, so rounding loses no pixel: 403 splits into 100, 101, 101 and 101.
    const int r = std::max (toggleRow.getWidth() - 24, 0);
    const int first = r / 4;
    const int second = (r - first) / 3;
    const int third = (r - first - second) / 2;
    const int fourth = r - first - second - third;
    int x = toggleRow.getX();
    const std::array<std::pair<juce::TextButton*, int>, 4> cells {
        std::pair { &hideLfoButton, first }, std::pair { &hideWanderButton, second },
        std::pair { &staticLfoButton, third }, std::pair { &scalingButton, fourth } };
    for (const auto& [button, cellWidth] : cells)
    {
        button->setBounds (juce::Rectangle<int> (x, toggleRow.getY(), cellWidth, toggleRow.getHeight()).reduced (0, 2));
        x += cellWidth + 8;
    }

    content.removeFromTop (14);
    coloursPanel = content;
    auto inner = coloursPanel.reduced (16, 10);

    // Palette button size. 144 is the 16 gaps of 7 pixels plus the panel's side margins of 16
    // each. At a width of 664 this gives 476 / 17 = 28, the same as the fixed size below that
    // width, so the size does not jump; from 1072 on it stays at 52.
    const int q = width - 44 >= 620 ? std::min ((width - 44 - 144) / 17, 52) : 28;

    // Buttons are taken from the right edge inwards, and the heading gets whatever is left.
    auto header = inner.removeFromTop (34);
    randomiseButton->setBounds (header.removeFromRight (40).reduced (2));
    header.removeFromRight (6);
    loadButton.setBounds (header.removeFromRight (84).reduced (2));
    saveButton.setBounds (header.removeFromRight (84).reduced (2));
    header.removeFromRight (6);
    presetRecallButton.setBounds (header.removeFromRight (132).reduced (2));
    coloursLabel.setBounds (header);

    colourHelpLabel.setBounds (inner.removeFromTop (34));
    inner.removeFromTop (4);
    const int a = inner.getHeight();
    // Height of one slider row. 34 is what the gaps and the status row below need (8 + 22 + 4),
    // and q is kept for the palettes. With a - q = 178 the row is 144 / 4 = 36, which meets the
    // fixed minimum without a jump; from 250 on it stays at 54.
    const int s = a - q > 177 ? std::min ((a - q - 34) / 4, 54) : 36;
    for (size_t k = 0; k < 4; ++k)
    {
        auto row = inner.removeFromTop (s);
        // The label takes half of a low row but at most 20. A row of 54 gives a label of 20 and a
        // slider of 32 centred in the remaining 34; a row of 36 gives 18 to both.
        familyLabels[k].setBounds (row.removeFromTop (std::min (row.getHeight() / 2, 20)));
        hueSliders[k]->setBounds (row.withSizeKeepingCentre (row.getWidth(), std::min (row.getHeight(), 32)));
    }
    inner.removeFromTop (8);
    auto statusRow = inner.removeFromTop (22);
    // The status text gets a third of the width, up to 330, and the palette hint shares the row
    // with what remains.
    statusLabel.setBounds (statusRow.removeFromRight (std::min (inner.getWidth() / 3, 330)));
    palettesLabel.setBounds (statusRow);
    inner.removeFromTop (4);

    const int p = inner.getY();
    // 17 buttons and 16 gaps of 7, which make the 112. At q = 28 the strip is 588 wide, centred on
    // the page.
    const int stripWidth = 17 * q + 112;
    juce::Rectangle<int> strip (width / 2 - stripWidth / 2, p, stripWidth, q);
    for (auto& button : paletteButtons)
    {
        button->setBounds (strip.removeFromLeft (q));
        strip.removeFromLeft (7);
    }
    // Ends the panel 14 pixels below the palettes so that a tall window leaves no empty card, but
    // never extends it past the space it was given.
    coloursPanel.setBottom (std::min (p + q + 14, coloursPanel.getBottom()));

    // The dialog covers the whole page so that it can dim it, and it is placed here only while it
    // is this page's child.
    if (profileDialog->getParentComponent() == this)
        profileDialog->setBounds (getLocalBounds());
}
