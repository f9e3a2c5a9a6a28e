#pragma once

// The two small controls the Deep Edit panel builds for some types: the icon toggle of the
// MULTIBAND PANNER band links and the text button with a right-click action of the TRANCE GATE
// pattern presets. Message thread only.

#include "ui/controls/SvgIconButton.h"
#include "ui/editor/HeaderWidgets.h"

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

// The pattern preset buttons: the header's text button whose right press runs onRightClick at
// once; that press and its release never click the button.
using DualClickTextButton = RightClickTextButton;
