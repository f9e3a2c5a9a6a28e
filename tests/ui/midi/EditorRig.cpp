/*
 * Sends a control a right-button press followed at once by its release.
 */
#include "ui/midi/EditorRig.h"

#include "ui/ControlTestRig.h"

namespace VondUiTest
{
void EditorRig::rightPress (juce::Component& control)
{
    control.mouseDown (mouseEvent (control, rightButton));
    control.mouseUp (mouseEvent (control, rightButton));
}
} // namespace VondUiTest
