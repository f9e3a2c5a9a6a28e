#pragma once

// The panel of one wander source (Displace, Affect, Alter): Free or Sync timing, smoothness,
// range, polarity, the random lock, the rate modulation checkboxes, a LIVE OUTPUT bar and the
// scope. Its timer follows a timing change from anywhere. Message thread only.

#include "ui/controls/MurvSlider.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ParameterToggle.h"
#include "ui/modulation/ModSourceScopeDisplay.h"
#include "ui/modulation/SourcePanelParts.h"
#include "ui/theme/ColourModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class MotionPanel : public LiveSourcePanel
{
public:
    MotionPanel (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& processor, int wanderIndex, ModSourceHistory& history);
    ~MotionPanel() override;

    void resized() override;

    void updateTimingVisibility() override;
    ParameterCombo timingCombo;
    MurvSlider rateSlider;
    ParameterCombo divisionCombo, feelCombo;
    MurvSlider smoothnessSlider, rangeSlider;
    ParameterToggle unipolarToggle;
    std::unique_ptr<SvgIconButton> lockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> lockAttachment;
    RateModulationSection rateModulation;
    ModSourceScopeDisplay scope;

private:
    juce::AudioProcessorValueTreeState& tree;
    int wanderIndex = 0;
    bool showingSync = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionPanel)
};
