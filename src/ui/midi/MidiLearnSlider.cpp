/*
 * Lets a slider hand right presses to the MIDI learn host while other gestures reach the stock
 * slider unchanged. A press that the host takes sets rightClickConsumed, which mutes the drag and
 * release that follow until the release clears it. Painting and tooltip both depend on whether the
 * control has a learnable parameter.
 */
#include "ui/midi/MidiLearnSlider.h"

#include "ui/theme/VondLookAndFeel.h"

const juce::String MidiLearnSlider::learnSentence {
    " Right-click: MIDI Learn (right-click again to cancel; right-click a mapped control to unlearn)."
};

MidiLearnSlider::MidiLearnSlider (VondMurvAudioProcessor& owner) : MidiLearnClient (owner) {}

MidiLearnSlider::~MidiLearnSlider() = default;

void MidiLearnSlider::markMidiMoved (juce::Slider& slider)
{
    // Stores an end time on the same millisecond clock, not a duration, so a further move before
    // it runs out simply pushes the end later.
    slider.getProperties().set (VondProperty::midiGlowUntil, juce::Time::getMillisecondCounterHiRes() + 220.0);
    slider.repaint();
}

bool MidiLearnSlider::requestMidiLearn (const juce::MouseEvent& event)
{
    // The host is asked only for a right press, and a refusal returns false so that the press goes
    // on to the slider as usual.
    if (! event.mods.isRightButtonDown() || ! requestMidiLearnFromHost (*this))
        return false;
    rightClickConsumed = true;
    return true;
}

void MidiLearnSlider::mouseDown (const juce::MouseEvent& event)
{
    if (requestMidiLearn (event))
        return;
    // Clears a flag left over from a swallowed press whose release did not arrive, which would
    // otherwise block this drag.
    rightClickConsumed = false;
    juce::Slider::mouseDown (event);
}

void MidiLearnSlider::mouseDrag (const juce::MouseEvent& event)
{
    if (! rightClickConsumed)
        juce::Slider::mouseDrag (event);
}

void MidiLearnSlider::mouseUp (const juce::MouseEvent& event)
{
    if (rightClickConsumed)
    {
        rightClickConsumed = false;
        return;
    }
    juce::Slider::mouseUp (event);
}

void MidiLearnSlider::paintOverChildren (juce::Graphics& g)
{
    if (! isMidiLearnArmedOrMapped())
        return;
    const auto layout = getLookAndFeel().getSliderLayout (*this);
    const auto style = getSliderStyle();
    const bool rotary = style == Rotary || style == RotaryHorizontalDrag || style == RotaryVerticalDrag
                        || style == RotaryHorizontalVerticalDrag;
    paintMidiLearnOverlay (g, layout.sliderBounds.toFloat(), rotary);
}

juce::String MidiLearnSlider::getTooltip()
{
    auto text = juce::Slider::getTooltip();
    if (getMidiLearnParameterIndex() >= 0 && text.isNotEmpty())
        text << learnSentence;
    return text;
}

void MidiLearnSlider::midiLearnVisualChanged() { repaint(); }

void MidiLearnSlider::midiMovedByController() { markMidiMoved (*this); }
