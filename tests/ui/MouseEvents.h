/*
 * Builds events from the main mouse source, with the component as both event and original
 * component.
 */
#pragma once

// Mouse events built for a component, so tests call its handlers as a real click would.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUiTest
{
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::ModifierKeys mods, int clicks = 1,
                                    juce::Point<float> position = {}, bool dragged = false)
{
    // The default point (0, 0) stands for the centre, so the exact top left corner cannot be asked
    // for.
    if (position == juce::Point<float>())
        position = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The press position is always the centre: in a 100 x 40 component, position (60, 20) reads as
    // a drag of 10 to the right. Event and press share one time, so the press has no duration.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now,
                             component.getLocalBounds().getCentre().toFloat(), now, clicks, dragged);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
} // namespace VondUiTest
