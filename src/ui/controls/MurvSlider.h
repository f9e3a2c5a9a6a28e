#pragma once

// The labelled parameter slider: an upper-case caption, a horizontal, vertical or rotary slider
// with an editable value box, and, for a parameter with a modulation destination, the "MURV"
// button that assigns it to the MURV macro. A 50 ms poll keeps the button and the slider's
// modulation ring in step with the matrix. A right press asks the editor to learn a controller;
// a double click restores the default. Message thread only.

#include "ui/midi/MidiLearnSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VondMurvAudioProcessor;

class MurvSlider : public juce::Component,
                   private juce::Timer
{
public:
    enum Style : int
    {
        linearHorizontal = 0,
        linearVertical = 1,
        rotary = 2
    };

    class SliderWithRightClick : public MidiLearnSlider
    {
    public:
        using MidiLearnSlider::MidiLearnSlider;
        ~SliderWithRightClick() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        // Runs on a right press instead of MIDI learn.
        std::function<void()> onRightClick;
        // A right press or a double click opens the value box's editor.
        bool numericEntry = false;
    };

    class MurvAssignButton : public juce::TextButton
    {
    public:
        MurvAssignButton();
        ~MurvAssignButton() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        std::function<void()> onRightClick;
        bool rightPressed = false;
    };

    MurvSlider (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, const char* parameterId,
                juce::String caption, int murvDestination, Style style, juce::String suffix, int decimals);
    ~MurvSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Note names typed into the value box become their frequencies.
    void enablePitchNoteEntry();

    int getMurvDestination() const noexcept { return murvDestination; }
    bool hasAssignButton() const noexcept { return assignButton.getParentComponent() == this; }
    MurvAssignButton& getAssignButton() noexcept { return assignButton; }
    const juce::String& getCaption() const noexcept { return label; }

    // The poll; the button actions call it right after their change.
    void timerCallback() override;

private:
    juce::String label;
    VondMurvAudioProcessor& processor;
    int murvDestination = 0;
    Style style = linearHorizontal;

public:
    SliderWithRightClick slider;
    // Callers set it, then call resized and repaint.
    bool rowLayout = false;

private:
    MurvAssignButton assignButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    float lastOffset = 999.0f, lastDepth = 999.0f;
    bool lastAssigned = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MurvSlider)
};
