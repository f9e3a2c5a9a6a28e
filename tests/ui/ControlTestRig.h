#pragma once

// What the control tests share: mouse events built for a component, so tests call its handlers
// as a real click would, and an on-screen root, since the controls' polls skip hidden components.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUiTest
{
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1,
                                    juce::Point<float> position = {}, bool dragged = false)
{
    if (position == juce::Point<float>())
        position = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             component.getLocalBounds().getCentre().toFloat(), now, clicks, dragged);
}

// A window on the virtual display that holds the controls under test.
struct ShownRoot : juce::Component
{
    ShownRoot (int width = 800, int height = 600)
    {
        setBounds (0, 0, width, height);
        addToDesktop (0);
        setVisible (true);
    }
    ~ShownRoot() override { removeFromDesktop(); }
};

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
} // namespace VondUiTest
