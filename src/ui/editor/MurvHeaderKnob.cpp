/*
 * Gives the knob a right-click menu while hiding that press from the slider. mouseDown records a
 * right press, builds the menu from the current learn state and shows it asynchronously; the
 * choice comes back through menuItemChosen. mouseDrag and mouseUp read the recorded flag to drop
 * the rest of the gesture.
 */
#include "ui/editor/MurvHeaderKnob.h"

#include "processor/PluginProcessor.h"

MurvHeaderKnob::MurvHeaderKnob (VondMurvAudioProcessor& p) : MidiLearnSlider (p) {}

MurvHeaderKnob::~MurvHeaderKnob() = default;

juce::String MurvHeaderKnob::learnItemText() const
{
    const int parameterIndex = getMidiLearnParameterIndex();
    if (parameterIndex < 0)
        return "MIDI Learn";
    // A learn in progress for this parameter takes priority over a controller it already has.
    if (processor.currentMidiLearnParameter() == parameterIndex)
        return "Cancel MIDI Learn";

    // The first slot in table order that has a controller and targets this parameter supplies the
    // name: controller 74 gives "Unlearn MIDI (CC74)". Pitch bend is tested separately because its
    // code is not a controller number to print.
    for (int i = 0; i < VondMidiCc::numSlots; ++i)
    {
        const auto slot = processor.midiCc.getSlot (i);
        if (slot.cc >= 0 && slot.target == parameterIndex)
            return "Unlearn MIDI (" + (slot.cc == VondMidiCc::pitchBendCode ? juce::String ("Pitch Bend")
                                                                             : "CC" + juce::String (slot.cc)) + ")";
    }
    return "MIDI Learn";
}

juce::PopupMenu MurvHeaderKnob::createMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("MURV");
    menu.addItem (learnItem, learnItemText(), getMidiLearnParameterIndex() >= 0);
    menu.addSeparator();
    menu.addItem (clearItem, "Clear all MURV assignments", onClearMurvAssignments != nullptr);
    return menu;
}

void MurvHeaderKnob::menuItemChosen (int result)
{
    if (result == clearItem && onClearMurvAssignments)
        onClearMurvAssignments();
    if (result == learnItem)
        requestMidiLearnFromHost (*this);
}

void MurvHeaderKnob::mouseDown (const juce::MouseEvent& e)
{
    rightPressActive = e.mods.isRightButtonDown();
    if (! rightPressActive)
    {
        rightClickConsumed = false;
        juce::Slider::mouseDown (e);
        return;
    }

    if (! isShowing())
        return;   // nowhere to put the menu (a knob painted off screen); the press is still taken
    // The result arrives after this method has returned, and the knob may have been deleted while
    // the menu was open.
    juce::Component::SafePointer<MurvHeaderKnob> safeThis (this);
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safeThis] (int result)
                                {
                                    if (safeThis != nullptr)
                                        safeThis->menuItemChosen (result);
                                });
}

void MurvHeaderKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (! rightPressActive && ! rightClickConsumed && isEnabled())
        juce::Slider::mouseDrag (e);
}

void MurvHeaderKnob::mouseUp (const juce::MouseEvent& e)
{
    // Reading a flag also clears it, so the release that ends a right press cannot affect the next
    // gesture.
    if (std::exchange (rightPressActive, false) || std::exchange (rightClickConsumed, false))
        return;
    juce::Slider::mouseUp (e);
}
