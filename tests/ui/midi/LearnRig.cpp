/*
 * Delivers a right click straight to a control's mouse handlers, press first, then release.
 */
#include "ui/midi/LearnRig.h"

#include "ui/ControlTestRig.h"

namespace VondUiTest
{
void LearnRig::rightPress (juce::Component& control)
{
    control.mouseDown (VondUiTest::clickAt (control, rightButton));
    control.mouseUp (VondUiTest::clickAt (control, rightButton));
}
} // namespace VondUiTest
