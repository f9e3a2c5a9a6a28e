/*
 * Draws a themed icon, alone or beside a caption, as a button. makeDrawable keeps parsed icons in
 * a shared cache and gives each button a recoloured copy. The colours last used are remembered, so
 * themeChanged can tell whether the copies are stale and rebuild them from the kept data pointers.
 * Those pointers are not copies of the data, so the data must outlive the button. Right presses
 * are kept from the base class by mouseDown and mouseUp together.
 */
#include "ui/controls/SvgIconButton.h"

#include "ui/theme/VondLookAndFeel.h"
#include "xml/SafeXml.h"

#include <map>

namespace
{
const juce::Colour accentDesign { 0xff58cbfd };

// Parsed icons by data pointer, before any colour replacement. It holds drawables, which must
// go before the framework shuts down, so it is deleted with it rather than at exit.
class IconCache : private juce::DeletedAtShutdown
{
public:
    static IconCache& instance()
    {
        if (current == nullptr)
            current = new IconCache();
        return *current;
    }

    // Clearing the pointer makes a later instance() call build a new cache instead of returning
    // the deleted one.
    ~IconCache() override { current = nullptr; }

    std::map<const void*, std::unique_ptr<juce::Drawable>> icons;
    int parses = 0;

private:
    IconCache() = default;
    static inline IconCache* current = nullptr;
};

// Image formats are recognised by content and tried first. Data that gives no image is read as
// text and must contain an svg tag; null means that neither way worked.
std::unique_ptr<juce::Drawable> parseIcon (const void* data, int size)
{
    if (size > 4)
    {
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        juce::GIFImageFormat gif;
        for (auto* format : std::initializer_list<juce::ImageFileFormat*> { &png, &jpeg, &gif })
        {
            juce::MemoryInputStream stream (data, (size_t) size, false);
            if (! format->canUnderstand (stream))
                continue;
            // canUnderstand has already read from the stream, so decoding must start again at the
            // beginning.
            stream.setPosition (0);
            const auto image = format->decodeImage (stream);
            if (image.isValid())
            {
                auto drawable = std::make_unique<juce::DrawableImage>();
                drawable->setImage (image);
                return drawable;
            }
            // A format that recognises the data but cannot decode it ends the search; the text
            // path below then decides.
            break;
        }
    }

    const auto text = juce::String::createStringFromData (data, size);
    if (! text.contains ("<svg"))
        return nullptr;
    const auto xml = VondXml::parseText (text);
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

juce::Colour accent()
{
    return VondTheme::themed (accentDesign, VondTheme::cyan);
}

bool disabledHere (const juce::Component& component)
{
    return ! component.isEnabled();   // false too when a parent is disabled
}

// Divides each channel's distance to 255 and keeps alpha. With divisor 1.14 a channel of 100 has
// distance 155, which becomes 135, giving 120.
juce::Colour brightenChannels (juce::Colour colour, float divisor)
{
    const auto channel = [divisor] (juce::uint8 c) { return (juce::uint8) (255 - (int) ((float) (255 - c) / divisor)); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

// Divides each channel and keeps alpha: 100 with divisor 1.18 gives 84. The divisor must be at
// least 1, or the result may not fit a byte.
juce::Colour darkenChannels (juce::Colour colour, float divisor)
{
    const auto channel = [divisor] (juce::uint8 c) { return (juce::uint8) (int) ((float) c / divisor); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()), colour.getAlpha());
}

// Scales the drawing to fit a square centred on cx, cy without changing its proportions. A 20 by
// 10 drawing with side 30 is scaled by 1.5 to 30 by 15 and starts 7.5 below the top of the square.
// Empty bounds skip the scaling, which would divide by zero.
void drawFitted (juce::Graphics& g, const juce::Drawable& drawable, float side, float cx, float cy, float opacity)
{
    const auto bounds = drawable.getDrawableBounds().transformedBy (drawable.getTransform());
    juce::AffineTransform transform;
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
    {
        const float scale = juce::jmin (side / bounds.getWidth(), side / bounds.getHeight());
        const float w = bounds.getWidth() * scale, h = bounds.getHeight() * scale;
        transform = juce::AffineTransform::translation (-bounds.getX(), -bounds.getY())
                        .scaled (scale)
                        .translated (cx - side / 2.0f + (side - w) / 2.0f, cy - side / 2.0f + (side - h) / 2.0f);
    }
    drawable.draw (g, opacity, transform);
}
} // namespace

// The icon is built from the arguments, not from iconData and iconSize, because those members are
// declared after it and are not yet set at that moment.
SvgIconButton::SvgIconButton (const juce::String& name, const void* data, int size, juce::String captionText, bool background)
    : juce::Button (name), icon (makeDrawable (data, size)), iconData (data), iconSize (size),
      caption (std::move (captionText)), drawBackground (background)
{
    lastAccent = accent();
}

SvgIconButton::~SvgIconButton() = default;

std::unique_ptr<juce::Drawable> SvgIconButton::makeDrawable (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return nullptr;

    auto& cache = IconCache::instance();
    auto& entry = cache.icons[data];
    if (entry == nullptr)
    {
        // A failed parse leaves a null entry, so the same data is tried again at the next request
        // and is not counted.
        entry = parseIcon (data, size);
        if (entry != nullptr)
            ++cache.parses;
    }
    if (entry == nullptr)
        return nullptr;

    // replaceColour changes a drawable in place. Working on a copy keeps the original colours in
    // the cache, so a later theme can still find them.
    auto copy = entry->createCopy();
    const auto colour = accent();
    copy->replaceColour (juce::Colour (0xff000000), colour);
    copy->replaceColour (juce::Colour (0xff1c274c), colour);
    return copy;
}

int SvgIconButton::parseCount()
{
    return IconCache::instance().parses;
}

void SvgIconButton::setOnIcon (const void* data, int size)
{
    onIconData = data;
    onIconSize = size;
    hasCustomOnColour = false;
    onIcon = makeDrawable (data, size);
    repaint();
}

void SvgIconButton::setOnIcon (const void* data, int size, juce::Colour colour)
{
    onIconData = data;
    onIconSize = size;
    customOnColour = colour;
    hasCustomOnColour = true;
    // makeDrawable has already turned the icon's dark colours into the accent, so the accent is
    // the colour to replace here.
    onIcon = makeDrawable (data, size);
    lastCustomColour = VondTheme::themed (colour);
    if (onIcon != nullptr)
        onIcon->replaceColour (accent(), lastCustomColour);
    repaint();
}

void SvgIconButton::setIconOnly (bool shouldBeIconOnly)
{
    iconOnly = shouldBeIconOnly;
    repaint();
}

void SvgIconButton::setIconScale (float scale)
{
    iconScale = scale;
    repaint();
}

void SvgIconButton::themeChanged()
{
    const auto newAccent = accent();
    const auto newCustom = hasCustomOnColour ? VondTheme::themed (customOnColour) : juce::Colour();
    // A missing icon forces the rebuild even when the colours are unchanged.
    if (icon != nullptr && newAccent == lastAccent && newCustom == lastCustomColour)
        return;

    // Both colours must be stored before rebuildIcons, which replaces lastAccent by
    // lastCustomColour in the new on-icon.
    lastAccent = newAccent;
    lastCustomColour = newCustom;
    rebuildIcons();
    repaint();
}

void SvgIconButton::rebuildIcons()
{
    icon = makeDrawable (iconData, iconSize);
    if (onIconData != nullptr)
    {
        onIcon = makeDrawable (onIconData, onIconSize);
        if (hasCustomOnColour && onIcon != nullptr)
            onIcon->replaceColour (lastAccent, lastCustomColour);
    }
}

void SvgIconButton::mouseDown (const juce::MouseEvent& event)
{
    // A right press never reaches the button: with a function it runs it, without one it is
    // ignored, so the button is never left drawn pressed.
    if (event.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        // Set after the callback returns, so onRightClick must not delete this button. mouseUp
        // checks the flag besides the modifiers and so swallows the release even if its event no
        // longer reports the right button.
        rightPressConsumed = true;
        return;
    }
    juce::Button::mouseDown (event);
}

void SvgIconButton::mouseUp (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown() || rightPressConsumed)
    {
        rightPressConsumed = false;
        return;
    }
    juce::Button::mouseUp (event);
}

void SvgIconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float width = (float) getWidth(), height = (float) getHeight();
    const auto disabled = disabledHere (*this);

    if (drawBackground)
    {
        const int mode = (int) getProperties().getWithDefault (VondProperty::tranceAutoMode, 0);
        if (mode < 1)
        {
            getLookAndFeel().drawButtonBackground (g, *this, juce::Colours::transparentBlack, highlighted, down);
        }
        else
        {
            // Mode 1 takes the purple fill and higher modes the blue one. A button that is both
            // highlighted and pressed is brightened first and then darkened.
            auto base = mode == 1 ? VondTheme::themed (juce::Colour (0xff8e63ff), VondTheme::purple).withAlpha ((juce::uint8) 0x9e)
                                  : VondTheme::themed (juce::Colour (0xff174f82)).withAlpha ((juce::uint8) 0xe6);
            if (highlighted)
                base = brightenChannels (base, 1.14f);
            if (down)
                base = darkenChannels (base, 1.18f);
            const juce::Rectangle<float> area (1.0f, 1.0f, juce::jmax (width - 2.0f, 0.0f), juce::jmax (height - 2.0f, 0.0f));
            g.setColour (base);
            g.fillRoundedRectangle (area, 7.0f);
            g.setColour (accent().withAlpha ((juce::uint8) 0xdb));
            g.drawRoundedRectangle (area, 7.0f, 1.25f);
        }
    }

    const float cw = juce::jmax (width - 6.0f, 0.0f), ch = juce::jmax (height - 6.0f, 0.0f);
    // Without an on-icon the normal icon stays in use while the button is toggled on.
    const juce::Drawable* drawable = getToggleState() && onIcon != nullptr ? onIcon.get() : icon.get();
    const float opacity = disabled ? 0.35f : (highlighted ? 1.0f : 0.88f);

    if (! iconOnly && caption.isNotEmpty())
    {
        const juce::Font font (14.0f, juce::Font::bold);
        // The icon takes a strip on the left and the caption the rest. At 120 by 30, ch is 24, so
        // the icon side s is 17.28, the strip a is 24.28 and the caption gets tw = 89.72 starting
        // from tx = 27.28.
        const float s = juce::jmin (ch * 0.72f, 23.0f);
        const float a = juce::jmin (cw, s + 7.0f);
        const float tx = a + 3.0f, tw = cw - a;
        float side = s, cx = a / 2.0f + 3.0f;

        if ((bool) getProperties().getWithDefault (VondProperty::centredIcon, false))
        {
            // Places the icon midway between the left edge and the centred caption. In the 120 by
            // 30 case avail is 88 and ts 28; a caption 40 wide then starts at m = 52, the side
            // becomes 21.6 and the centre 26.5. avail and ts repeat the text rectangle used below,
            // so the two must change together.
            const float avail = (float) juce::jmax (juce::roundToInt (tw) - 2, 0);
            const float ts = (float) (juce::roundToInt (tx) + 1);
            const float w = juce::jmin (font.getStringWidthFloat (caption), avail);
            const float m = ts + avail / 2.0f - w / 2.0f;
            side = juce::jmax (juce::jmin (m - 7.0f, 1.25f * s, height - 6.0f), 8.0f);
            cx = (m + 1.0f) / 2.0f;
        }

        if (drawable != nullptr)
            drawFitted (g, *drawable, side, cx, ch / 2.0f + 3.0f, opacity);

        g.setColour (juce::Colour (disabled ? 0x59ffffffu : 0xf0ffffffu));
        g.setFont (font);
        g.drawFittedText (caption, juce::roundToInt (tx) + 1, 3, juce::jmax (juce::roundToInt (tw) - 2, 0),
                          juce::jmax (juce::roundToInt (ch), 0), juce::Justification::centred, 1);
        return;
    }

    // Reached when the button is icon-only or has no caption. iconScale acts here alone; a
    // captioned button sizes its icon from its height.
    if (drawable != nullptr)
        drawFitted (g, *drawable, juce::jmin (cw, ch) * iconScale, cw / 2.0f + 3.0f, ch / 2.0f + 3.0f, opacity);
}
