#pragma once

// The synced delay's DIVISION list with tick boxes that show or hide the regular, triplet and
// dotted timings and an ORDER button that lists them by length or grouped by kind. The view is
// shared by every instance through the theme manager and saved with the interface settings; it
// never changes the sound. Each selection is one undo step. Message thread only.

#include "ui/theme/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class DelayTimingSelector : public juce::Component,
                            private VondTheme::Manager::Listener
{
public:
    enum Category : int
    {
        regular = 1,
        triplet = 2,
        dotted = 4
    };

    DelayTimingSelector (juce::AudioProcessorValueTreeState& state, const char* parameterId, juce::String caption);
    ~DelayTimingSelector() override;

    // The kind of choice i of the delay's 17 divisions (index clamped).
    static int categoryOf (int choiceIndex);

    // Refills the list from the shared view.
    void rebuild();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox box;
    juce::ToggleButton regularBox { "REGULAR" }, tripletBox { "TRIPLET" }, dottedBox { "DOTTED" };
    juce::TextButton orderButton;

private:
    void uiSettingsChanged (bool coloursChanged) override;
    void categoryClicked (juce::ToggleButton& tickBox, int category);

    juce::SharedResourcePointer<VondTheme::Manager> theme;
    juce::AudioProcessorValueTreeState& state;
    juce::String label;
    juce::StringArray choices;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    int currentIndex = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayTimingSelector)
};
