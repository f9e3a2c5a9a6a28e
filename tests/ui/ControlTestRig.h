#pragma once

// What the control tests share besides the editor rig's mouse events: an on-screen root, since
// the controls' polls skip hidden components, and the centre of a component.

#include "ui/editor/EditorRig.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUiTest
{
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

inline juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

// A press or release at the component's centre.
inline juce::MouseEvent clickAt (juce::Component& c, juce::ModifierKeys mods)
{
    return mouseAt (c, centreOf (c), mods, centreOf (c));
}
} // namespace VondUiTest
