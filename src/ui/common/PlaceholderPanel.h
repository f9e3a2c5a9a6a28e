#pragma once

// A dark panel that names the part of the interface still to come in its place. The pages and
// layers that are not built yet derive from it, so the editor can place, show and hide them
// already. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

class PlaceholderPanel : public juce::Component
{
public:
    explicit PlaceholderPanel (juce::String title);

    const juce::String& getTitle() const noexcept { return title; }

    void paint (juce::Graphics&) override;

private:
    juce::String title;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};
