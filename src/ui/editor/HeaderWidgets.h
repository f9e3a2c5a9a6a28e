#pragma once

// The small components of the editor's header: the zoomed root that paints the window band, the
// invisible hit area over the logo, the "New Version Available" notice, and the knob and text
// button that run a function on a right click. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Parent of every visible part of the editor except the manual viewer and the tooltip windows;
// the editor scales it in the zoom modes. Clicks on its empty parts fall through to the editor.
class ScaledLayoutRoot : public juce::Component
{
public:
    ScaledLayoutRoot();

    std::function<void (juce::Graphics&)> paintFunction;

    void paint (juce::Graphics&) override;
};

// The invisible area over the logo picture. A right click near the hot spot of the picture
// starts a transmission; any other click opens the settings.
class LogoSettingsArea : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float hotSpotX = 205.5f, hotSpotY = 56.0f, hotSpotRadius = 6.5f;

    std::function<void()> onLeftClick, onRightClick, onHotSpotClick;

    void mouseDown (const juce::MouseEvent&) override;
};

// Text-only button under the logo; its click opens the download page.
class VondUpdateNotice : public juce::Button
{
public:
    static constexpr juce::uint32 restColour = 0xbfffffff, highlightColour = 0xe6ffffff;

    VondUpdateNotice();

    static juce::Colour textColour (bool highlighted) { return juce::Colour (highlighted ? highlightColour : restColour); }

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
};

// A knob whose right press runs onRightClick instead of turning it; the drag and release of
// that press are swallowed too, so the knob never jumps.
class RightClickSlider : public juce::Slider
{
public:
    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool rightPressActive = false;
};

// A text button whose right press runs onRightClick; such a press never fires the left click.
class RightClickTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool rightPressConsumed = false;
};
