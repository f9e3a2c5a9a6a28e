#pragma once

// The large waveform display of an LFO or wander panel: the source's recent output from the
// history, newest on the right, over a window that grows with the width; for an LFO, with the
// "static LFO displays" setting on, a drawing of its shape from Shape, Phase, Unipolar and Smooth.
// Message thread only.

#include "ui/modulation/ModSourceHistory.h"
#include "ui/theme/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class ModSourceScopeDisplay : public juce::Component,
                              public juce::SettableTooltipClient,
                              public ModSourceHistory::Listener
{
public:
    ModSourceScopeDisplay (ModSourceHistory& history, VondMurvAudioProcessor& processor, int source);
    ~ModSourceScopeDisplay() override;

    void paint (juce::Graphics&) override;
    void modSourceHistoryAdvanced() override;

    bool isStaticMode() const;
    // Changes exactly when one of the four parameters of the static drawing changes.
    std::int64_t staticShapeSignature() const;

    // The plot area inside a display of that size, and whether it has a title row.
    struct Plot
    {
        juce::Rectangle<float> area, title;
        bool titled = false;
    };
    static Plot plotFor (int width, int height);
    // The live trace's window: between 2 and 8.4 seconds, 90 px per second.
    static float windowSeconds (float plotWidth) noexcept { return juce::jlimit (2.0f, 8.4f, plotWidth / 90.0f); }
    // The static shape over the plot for this display's LFO.
    juce::Path staticShape (juce::Rectangle<float> plot, float centreY, float amplitude) const;

private:
    float raw (const char* id) const;

    ModSourceHistory& history;
    VondMurvAudioProcessor& processor;
    juce::SharedResourcePointer<VondTheme::Manager> theme;
    int source = 0;
    std::int64_t staticSignature = 0;
    bool staticSignatureValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModSourceScopeDisplay)
};
