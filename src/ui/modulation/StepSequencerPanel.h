#pragma once

// The panel of one 16-step sequencer: step rate, feel, length, slew, polarity and playback sync,
// a dice that randomises the sequencer, its random lock, and the grid on which the pattern is
// painted with the mouse. Message thread only.

#include "ui/controls/MurvSlider.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ParameterToggle.h"
#include "ui/controls/SvgIconButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class VondMurvAudioProcessor;

// 16 steps by 8 levels. A stroke from press to release is one undo step; the playing column is
// highlighted; the timer also repaints when the levels change from elsewhere (undo, presets,
// randomisers, MIDI).
class StepSequencerGrid : public juce::Component,
                          public juce::SettableTooltipClient,
                          private juce::Timer
{
public:
    StepSequencerGrid (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& processor, int sequencerIndex);
    ~StepSequencerGrid() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void setCellFromPoint (juce::Point<int> position);
    // The step's level 0..7 (0 when missing) and the pattern length 2..16 (16 when missing).
    int levelOf (int step) const;
    int lengthNow() const;
    // The column's repaint area, 2 px wider at each side.
    juce::Rectangle<int> columnArea (int step) const;

    // Runs the timer's work now (the tests call it as the timer would).
    void followPlayhead();

private:
    void timerCallback() override { followPlayhead(); }
    const char* stepId (int step) const;

    juce::AudioProcessorValueTreeState& tree;
    VondMurvAudioProcessor& processor;
    bool secondSequencer = false;
    int paintedStep = -1;
    int dragStep = -1;
    int patternLength = 16;
    std::array<int, 16> paintedLevels {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerGrid)
};

class StepSequencerPanel : public juce::Component
{
public:
    StepSequencerPanel (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& processor, int sequencerIndex);
    ~StepSequencerPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The dice's click: one named undo step that randomises the whole sequencer unless locked.
    void randomiseFromDice();

    VondMurvAudioProcessor& processor;
    int sequencerIndex = 0;
    ParameterCombo stepRateCombo, feelCombo, lengthCombo;
    MurvSlider smoothSlider;
    ParameterToggle bipolarToggle, syncToggle;
    std::unique_ptr<SvgIconButton> diceButton, lockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> lockAttachment;
    StepSequencerGrid grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StepSequencerPanel)
};
