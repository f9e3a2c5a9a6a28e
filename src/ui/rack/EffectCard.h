#pragma once

// The face of one effect slot in the rack: its name, the I|O button (left click bypass, right
// click solo), the random lock and two quick knobs, the type's primary parameter and MIX. A press
// selects the slot, a right press on the title opens the type menu and a drag of the header band
// starts a reorder. A 66 ms poll follows the slot's type and the modulation drawn on the knobs.
// Bound to one slot for its whole life. Message thread only.

#include "ui/controls/SvgIconButton.h"
#include "ui/midi/MidiLearnSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class EffectRack;
class VondMurvAudioProcessor;

// A card knob: any press or wheel move first selects the card.
class QuickControlSlider : public MidiLearnSlider
{
public:
    using MidiLearnSlider::MidiLearnSlider;
    std::function<void()> onInteraction;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
};

// A toggle button whose right press runs onRightClick and never toggles it.
class RightClickToggleButton : public juce::ToggleButton
{
public:
    using juce::ToggleButton::ToggleButton;
    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool rightPressConsumed = false;
};

class EffectCard : public juce::Component,
                   private juce::Timer
{
public:
    EffectCard (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int slot, EffectRack& rack);
    ~EffectCard() override;

    // Installed by the rack; called with the slot whenever the user touches the card.
    std::function<void (int slot)> onSelect;

    // Rebinds the knobs to the slot's current type (always when forced, else only on a change).
    void refreshType (bool force);

    // Written by the rack; repaints on a change.
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    bool isDragArmed() const noexcept { return dragArmed; }

    int getSlot() const noexcept { return slot; }
    int getBoundType() const noexcept { return boundType; }
    const juce::String& getTitle() const noexcept { return title; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }

    // What the type menu does with its result (1..24 picks a type, below 1 is a dismissal).
    void applyEffectMenuResult (int result);

    // The primary knob's spec id for each type.
    static const char* primarySpecId (int type);

    // The drag description of a slot, "vondmurv-slot:" and the slot, and its reading (no digits: 0).
    static juce::String dragDescription (int slot);
    static int slotFromDragDescription (const juce::String& description);
    static const juce::String dragPrefix;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    struct ModVisualState
    {
        bool active = false;
        float offset = 999.0f;
        float depth = 999.0f;
        bool valid = false;
    };

private:
    void showEffectMenu();
    void updateModVisual (juce::Slider& slider, int destination, ModVisualState& visual);
    void select();

    juce::AudioProcessorValueTreeState& state;
    VondMurvAudioProcessor& processor;
    EffectRack& rack;
    const int slot;
    int boundType = 24;
    juce::String title;
    juce::Rectangle<int> headerArea, titleArea;

public:
    QuickControlSlider primarySlider, mixSlider;
    RightClickToggleButton ioButton { "I|O" };
    std::unique_ptr<SvgIconButton> lockButton;
    juce::Label primaryLabel, mixLabel;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> primaryAttachment, mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment, lockAttachment;
    int primaryDestination = 0, mixDestination = 0;
    ModVisualState primaryVisual, mixVisual;
    bool lastIoModulated = false;
    float lastIoActivation = -1.0f;
    bool selected = false;
    bool dragArmed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectCard)
};
