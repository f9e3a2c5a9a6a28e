#pragma once

// The tooltip window that always exists: it shows only the tips of components marked
// "vondAlwaysTooltip", and nothing while isSuppressed says the help window is showing every
// tip. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace VondProperty
{
inline const juce::Identifier alwaysTooltip { "vondAlwaysTooltip" };
}

class PersistentTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;

    std::function<bool()> isSuppressed;

    juce::String getTipFor (juce::Component&) override;
};
