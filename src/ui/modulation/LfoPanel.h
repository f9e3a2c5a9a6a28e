#pragma once

// The panel of one LFO on the LFOs page: shape, Free or Sync timing, phase, fade-in, smoothing,
// polarity, the sync phase behaviour as one cycling button, the random lock, the rate modulation
// checkboxes, a LIVE OUTPUT bar and the scope. Its timer only follows parameter changes from
// anywhere; it never writes. Message thread only.

#include "ui/controls/MurvSlider.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ParameterToggle.h"
#include "ui/modulation/ModSourceScopeDisplay.h"
#include "ui/modulation/SourcePanelParts.h"
#include "ui/theme/ColourModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class LfoPanel : public LiveSourcePanel,
                 private juce::AudioProcessorParameter::Listener
{
public:
    LfoPanel (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& processor, int lfoIndex, ModSourceHistory& history);
    ~LfoPanel() override;

    void resized() override;

    void updateTimingVisibility() override;
    void refreshSyncPhaseBehaviour();
    // The sync phase button's click: PLAYBACK SYNC, NOTE RETRIGGER, CONTINUOUS in turn, as one
    // undo step; nothing in Free timing.
    void cycleSyncPhase();

    ParameterCombo shapeCombo, timingCombo;
    MurvSlider rateSlider;
    ParameterCombo divisionCombo, feelCombo;
    MurvSlider phaseSlider, fadeSlider, smoothSlider;
    ParameterToggle unipolarToggle, retriggerToggle, runStoppedToggle;
    juce::TextButton syncPhaseButton;
    std::unique_ptr<SvgIconButton> lockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> lockAttachment;
    RateModulationSection rateModulation;
    ModSourceScopeDisplay scope;

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool gestureIsStarting) override;
    void letPlaybackSyncWin();

    juce::AudioProcessorValueTreeState& tree;
    int lfoIndex = 0;
    bool showingSync = false, showingPlaybackSync = true, showingRetrigger = false;
    std::array<juce::RangedAudioParameter*, 3> watched {};   // Mode, Playback Sync, Note Retrigger

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};
