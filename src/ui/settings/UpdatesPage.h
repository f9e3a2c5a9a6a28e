#pragma once

// The UPDATES tab: the opt-in switch for the monthly check, CHECK FOR UPDATES, DOWNLOAD UPDATE,
// the installed version and the service's status. The page holds no state: it copies the
// service's snapshot on construction, after its own actions and every 500 ms while showing.
// Message thread.

#include "update/UpdateService.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VondMurvUpdatesPage : public juce::Component, private juce::Timer
{
public:
    explicit VondMurvUpdatesPage (VondUpdate::Service& service);
    ~VondMurvUpdatesPage() override;

    void refresh();
    void resized() override;

    VondUpdate::Service& service;
    juce::Label titleLabel, infoLabel, versionLabel, statusLabel;
    juce::ToggleButton autoCheckToggle { "Automatically Check for Updates" };
    juce::TextButton checkButton { "CHECK FOR UPDATES" }, downloadButton { "DOWNLOAD UPDATE" };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VondMurvUpdatesPage)
};
