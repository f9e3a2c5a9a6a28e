#pragma once

// The two small controls the Deep Edit panel builds for some types: the icon toggle of the
// MULTIBAND PANNER band links and the text button with a right-click action of the TRANCE GATE
// pattern presets. Message thread only.

#include "ui/controls/SvgIconButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// An icon button over a caption, bound to a bool parameter.
class IconParameterToggle : public juce::Component
{
public:
    IconParameterToggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String caption);
    ~IconParameterToggle() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<SvgIconButton> button;
    juce::String caption;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;
};

// A text button whose right press runs onRightClick at once; that press and its release never
// click the button.
class DualClickTextButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;
    ~DualClickTextButton() override;

    std::function<void()> onRightClick;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    bool rightClickConsumed = false;
};
