/*
 * Gives a toggle the same right-press learn gesture as the slider, without changing its on/off
 * state. The press decides whether the host consumed the gesture, and the matching release is then
 * dropped, since the stock button would act on it.
 */
#include "ui/midi/MidiLearnToggleButton.h"

#include "ui/midi/MidiLearnSlider.h"

MidiLearnToggleButton::MidiLearnToggleButton (VondMurvAudioProcessor& owner) : MidiLearnClient (owner) {}

MidiLearnToggleButton::~MidiLearnToggleButton() = default;

void MidiLearnToggleButton::mouseDown (const juce::MouseEvent& event)
{
    // Assigned on each press, so an old value cannot leak into a new gesture. The host is not
    // asked unless the right button is down.
    rightClickConsumed = event.mods.isRightButtonDown() && requestMidiLearnFromHost (*this);
    if (rightClickConsumed)
        return;
    juce::ToggleButton::mouseDown (event);
}

void MidiLearnToggleButton::mouseUp (const juce::MouseEvent& event)
{
    if (rightClickConsumed)
    {
        rightClickConsumed = false;
        return;
    }
    juce::ToggleButton::mouseUp (event);
}

void MidiLearnToggleButton::paintOverChildren (juce::Graphics& g)
{
    if (overlayFromParent || ! isMidiLearnArmedOrMapped())
        return;
    paintMidiLearnOverlay (g, getLocalBounds().reduced (1).toFloat(), false);
}

juce::String MidiLearnToggleButton::getTooltip()
{
    auto text = juce::ToggleButton::getTooltip();
    if (getMidiLearnParameterIndex() >= 0 && text.isNotEmpty())
        text << MidiLearnSlider::learnSentence;
    return text;
}

void MidiLearnToggleButton::midiLearnVisualChanged()
{
    repaint();
    // When the parent draws the overlay, repainting the button alone would leave the old overlay
    // on the parent's surface.
    if (overlayFromParent)
        if (auto* parent = getParentComponent())
            parent->repaint();
}
