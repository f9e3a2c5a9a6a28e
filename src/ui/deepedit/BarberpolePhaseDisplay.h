#pragma once

// The BARBERPOLE PHASER phase field in Deep Edit: one moving sine trace per all-pass stage, shaped
// by the slot's depth, spread, feedback and stages and moved by the effect's running phase, with
// a marker at the phase. A left or right click flips "direction" as one undo step. Message thread
// only.

#include <juce_audio_processors/juce_audio_processors.h>

class VondMurvAudioProcessor;

class BarberpolePhaseDisplay : public juce::Component,
                               public juce::SettableTooltipClient,
                               private juce::Timer
{
public:
    BarberpolePhaseDisplay (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int slot);
    ~BarberpolePhaseDisplay() override;

    // The slot's parameter with that key as a plain value, or the fallback when missing.
    float value (const char* key, float fallback) const;
    // "PHASE ASCENDING" or "PHASE DESCENDING".
    juce::String labelText() const;
    // True when the poll found a change beyond its tolerance (and stored the new values).
    bool pollForChange();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    juce::AudioProcessorValueTreeState& state;
    VondMurvAudioProcessor& processor;
    const int slot;
    float lastPhase = -1.0f;
    float lastFeedback = -999.0f;
    float lastDirection = -999.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarberpolePhaseDisplay)
};
