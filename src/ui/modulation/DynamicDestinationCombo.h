#pragma once

// The destination combo of a matrix row. It opens its own popup, one section per group laid out
// in balanced columns with the Deep Edit slot's header marked, and draws the selected
// destination's full name over its own short label. Message thread only.

#include "ui/modulation/DestinationList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class DynamicDestinationCombo : public juce::ComboBox
{
public:
    using MenuGroup = VondModulation::DestinationGroup;

    DynamicDestinationCombo();
    ~DynamicDestinationCombo() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void showPopup() override;

    // Called before a press opens the popup; the row rebuilds the list there.
    std::function<void()> onBeforePopup;
    // The full display name of the selected destination, drawn over the combo; written by the row.
    juce::String fullText;
    // The popup's sections in order.
    std::vector<MenuGroup> groups;

    // The popup as it would open now: the groups in balanced columns, the current group's header
    // marked, the selected id ticked. Also the number of columns.
    juce::PopupMenu buildPopupMenu (int& columns);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicDestinationCombo)
};
