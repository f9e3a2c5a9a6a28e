/*
 * Builds either a MIDI-learnable or a plain toggle button, depending on whether a processor was
 * given, and binds it to the parameter. Painting and layout find out which kind it is by
 * dynamic_cast. resized hands the learn overlay over to this component, and paintOverChildren then
 * draws it.
 */
#include "ui/controls/ParameterToggle.h"

#include "ui/controls/HelpTexts.h"
#include "ui/midi/MidiLearnToggleButton.h"

ParameterToggle::ParameterToggle (juce::AudioProcessorValueTreeState& state, const char* parameterId,
                                  juce::String caption, VondMurvAudioProcessor* processor)
{
    if (processor != nullptr)
    {
        auto learnable = std::make_unique<MidiLearnToggleButton> (*processor);
        learnable->setMidiLearnParameter (parameterId);
        button = std::move (learnable);
    }
    else
    {
        button = std::make_unique<juce::ToggleButton>();
    }

    button->setButtonText (caption);
    button->setTooltip (parameterExplanation (caption) + " Click to toggle the setting.");
    button->setClickingTogglesState (true);
    addAndMakeVisible (*button);
    // An unknown parameter id leaves the button unbound: it still toggles, but writes no
    // parameter.
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *button);
}

ParameterToggle::~ParameterToggle()
{
    // The attachment listens to the button, so it must go first.
    attachment.reset();
    button.reset();
}

void ParameterToggle::paintOverChildren (juce::Graphics& g)
{
    auto* learnable = dynamic_cast<MidiLearnToggleButton*> (button.get());
    if (learnable == nullptr || ! learnable->overlayFromParent || ! learnable->isMidiLearnArmedOrMapped())
        return;
    // The overlay reaches up to y 0, above the button's top, where the button's own painting would
    // be clipped.
    const auto child = learnable->getBounds();
    learnable->paintMidiLearnOverlay (g, juce::Rectangle<int> (child.getX(), 0, child.getWidth(), child.getBottom()).toFloat(),
                                      false);
}

void ParameterToggle::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto at = [] (int x, int y, int width, int height)
    {
        return juce::Rectangle<int> (x, y, juce::jmax (0, width), juce::jmax (0, height));
    };

    if (auto* learnable = dynamic_cast<MidiLearnToggleButton*> (button.get()))
    {
        learnable->overlayFromParent = true;
        // Unfilled at height 40 the button is 38 - 10 = 28 high, from y 9 to 37.
        button->setBounds (fillBounds ? at (0, 8, w, h - 8) : at (1, 9, w - 2, juce::jmin (h, 38) - 10));
    }
    else
    {
        button->setBounds (fillBounds ? at (0, 0, w, h) : at (1, 1, w - 2, juce::jmin (h, 30) - 2));
    }
}
