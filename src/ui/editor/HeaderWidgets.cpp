/*
 * Splits mouse input in the header between left and right clicks and paints its plain parts
 * through a callback or as text. The knob and the text button remember on the press that a right
 * click was taken, so that the events that follow it never reach the JUCE base class.
 */
#include "ui/editor/HeaderWidgets.h"

ScaledLayoutRoot::ScaledLayoutRoot()
{
    setInterceptsMouseClicks (false, true);
}

void ScaledLayoutRoot::paint (juce::Graphics& g)
{
    if (paintFunction)
        paintFunction (g);
}

//==============================================================================
void LogoSettingsArea::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        // A click at (210, 60) is about 6.02 px from the centre and hits the 6.5 px spot. Without
        // a hot spot handler it counts as an ordinary right click.
        const auto distance = e.position.getDistanceFrom ({ hotSpotX, hotSpotY });
        if (onHotSpotClick && distance <= hotSpotRadius)
            onHotSpotClick();
        else if (onRightClick)
            onRightClick();
        return;
    }

    if (e.mods.isLeftButtonDown() && onLeftClick)
        onLeftClick();
}

//==============================================================================
VondUpdateNotice::VondUpdateNotice() : juce::Button ("New Version Available")
{
    setButtonText ("New Version Available");
}

void VondUpdateNotice::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    g.setColour (textColour (highlighted));
    g.setFont (juce::Font (11.0f));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
void RightClickSlider::mouseDown (const juce::MouseEvent& e)
{
    rightPressActive = e.mods.isRightButtonDown() && onRightClick != nullptr;
    if (rightPressActive)
    {
        onRightClick();
        return;
    }
    juce::Slider::mouseDown (e);
}

void RightClickSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightPressActive)
        juce::Slider::mouseDrag (e);
}

void RightClickSlider::mouseUp (const juce::MouseEvent& e)
{
    // The slider never saw this press, so it must not see its release. The exchange also clears
    // the flag for the next press.
    if (std::exchange (rightPressActive, false))
        return;
    juce::Slider::mouseUp (e);
}

//==============================================================================
void RightClickTextButton::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        rightPressConsumed = onRightClick != nullptr;
        if (onRightClick)
        {
            onRightClick();
            return;
        }
    }
    else
    {
        // A left press clears any mark left by an earlier right press, so its own release can
        // click.
        rightPressConsumed = false;
    }
    juce::TextButton::mouseDown (e);
}

void RightClickTextButton::mouseUp (const juce::MouseEvent& e)
{
    if (rightPressConsumed || e.mods.isRightButtonDown())
    {
        rightPressConsumed = false;
        return;
    }
    juce::TextButton::mouseUp (e);
}
