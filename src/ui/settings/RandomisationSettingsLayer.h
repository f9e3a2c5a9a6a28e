#pragma once

// The settings window, shown as a modal layer over the editor. For now a layer naming it.
// Message thread only.

#include "ui/common/PlaceholderLayer.h"

#include <functional>

class VondMurvAudioProcessor;

class RandomisationSettingsLayer : public PlaceholderLayer
{
public:
    explicit RandomisationSettingsLayer (VondMurvAudioProcessor& processor);

    // Called by the settings window's HELP button; the editor opens the manual.
    std::function<void()> onOpenManual;

    void showSettings();

private:
    [[maybe_unused]] VondMurvAudioProcessor& processor;
};
