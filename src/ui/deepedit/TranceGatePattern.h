#pragma once

// The TRANCE GATE step editor in Deep Edit: 16 cells whose levels (velocity paint mode) or
// chances of firing (probability paint mode) the user paints with the mouse, the gate-length
// lines and the step the effect is playing. While AUTO RND runs and the transport plays it shows
// the effect's generated pattern. One paint stroke, from press to release, is one undo step. The
// pattern lives only in the slot's parameters. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

class VondMurvAudioProcessor;

class TranceGatePattern : public juce::Component,
                          public juce::SettableTooltipClient,
                          private juce::Timer
{
public:
    TranceGatePattern (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int slot);
    ~TranceGatePattern() override;

    // 0 paints levels, 1 paints chances; the tooltip follows.
    void setPaintMode (int mode);
    int getPaintMode() const noexcept { return paintMode; }
    static const char* const velocityTooltip;
    static const char* const probabilityTooltip;

    // Writes one step from a position in the editor.
    void paintAt (juce::Point<int> position);

    // Step values as painted: the cell width and the value a position writes.
    int cellWidth() const noexcept;
    int stepAt (juce::Point<int> position) const noexcept;
    float valueAt (juce::Point<int> position) const noexcept;
    int getLiveStep() const noexcept { return liveStep; }
    // Whether the cells show the effect's generated pattern instead of the step parameters.
    bool showsLivePattern() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    float value (const juce::String& key, float fallback) const;
    void write (const juce::String& key, float plainValue);

    juce::AudioProcessorValueTreeState& state;
    VondMurvAudioProcessor& processor;
    const int slot;
    int liveStep = -1;
    float gateLength = -1.0f;
    bool autoRandom = false;
    bool nextGate = false;
    int paintMode = 0;
    bool dragging = false;
    bool strokeOpen = false;
    juce::Point<int> lastDragPoint;
    float stepLevels[16] {};
    float stepChances[16] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranceGatePattern)
};
