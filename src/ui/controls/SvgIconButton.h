#pragma once

// The one icon button of the interface: an embedded SVG (or PNG, JPEG, GIF) icon drawn in the
// theme's cyan accent, an optional icon shown while toggled on, an optional caption beside the
// icon, an optional background and an optional right-click function. Icon data is parsed once
// per data pointer and shared; each button owns its themed copies. Message thread only.
//
// Properties read when painting: "vondTranceAutoMode" (int, 0 off, 1 dynamic, 2 binary) and
// "vondCentredIcon" (bool).

#include "ui/theme/ColourModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class SvgIconButton : public juce::Button, public VondTheme::Themeable
{
public:
    SvgIconButton (const juce::String& name, const void* iconData, int iconDataSize,
                   juce::String caption = {}, bool drawBackground = false);
    ~SvgIconButton() override;

    // Run by a right press; such a press and its release never trigger or toggle the button.
    std::function<void()> onRightClick;

    void setOnIcon (const void* data, int size);
    void setOnIcon (const void* data, int size, juce::Colour customOnColour);
    void setIconOnly (bool iconOnly);
    void setIconScale (float scale);

    // A themed copy of the icon in the data (black and 0xff1c274c become the themed cyan accent);
    // none for unreadable data.
    static std::unique_ptr<juce::Drawable> makeDrawable (const void* data, int size);

    // How many times icon data has been parsed in this process (each pointer once when readable).
    static int parseCount();

    void themeChanged() override;

    const juce::Drawable* getIcon() const noexcept { return icon.get(); }
    const juce::Drawable* getOnIcon() const noexcept { return onIcon.get(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

protected:
    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    void rebuildIcons();

    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<juce::Drawable> onIcon;
    const void* iconData = nullptr;
    int iconSize = 0;
    const void* onIconData = nullptr;
    int onIconSize = 0;
    juce::Colour customOnColour;
    bool hasCustomOnColour = false;
    juce::Colour lastAccent, lastCustomColour;
    juce::String caption;
    bool iconOnly = false;
    bool drawBackground = false;
    bool rightPressConsumed = false;
    float iconScale = 0.72f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SvgIconButton)
};
