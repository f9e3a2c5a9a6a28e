#pragma once

// What the settings window tests share: a real processor with the settings content or layer on
// it, the theme manager put back to its defaults, and finding controls by their text.

#include "processor/PluginProcessor.h"
#include "ui/settings/RandomisationSettingsLayer.h"
#include "ui/theme/ThemeManager.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace VondSettingsTest
{
// The shared manager with the designed settings and empty palettes, told to every listener.
inline void resetTheme (VondTheme::Manager& manager)
{
    manager.settings = VondTheme::Settings {};
    manager.palettes = VondTheme::Palettes {};
    VondTheme::applyOffsets (manager.settings);
    manager.commit (true);
    VondUiTest::pump (40);
}

// The first text button (or toggle) below the component with exactly that text.
inline juce::Button* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* child : root.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
        if (auto* found = findButton (*child, text))
            return found;
    }
    return nullptr;
}

// Ignores the X server's error replies, as the framework does in the application (and only
// there): without a window manager some window properties name atoms that do not exist, and
// Xlib's default handler ends the process. Call before putting a window on the desktop.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD))
        if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}

// A mouse event on the component, as the framework hands it to the mouse callbacks.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods = {},
                                    int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, position, now, clicks, dragged };
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A click as the framework delivers it: posted, then run by the message loop.
inline void click (juce::Button& button)
{
    button.triggerClick();
    VondUiTest::pump (15);
}

inline juce::Button& button (juce::Component& root, const juce::String& text)
{
    auto* found = findButton (root, text);
    if (found == nullptr)
        throw std::runtime_error (("no button " + text).toStdString());
    return *found;
}
} // namespace VondSettingsTest
