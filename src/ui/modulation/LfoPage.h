#pragma once

// The LFOs page: six LFOs, the three wander sources and two step sequencers. For now a panel
// naming it. Message thread only.

#include "ui/common/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VondMurvAudioProcessor;
class ModSourceHistory;

class LfoPage : public PlaceholderPanel
{
public:
    LfoPage (juce::AudioProcessorValueTreeState&, VondMurvAudioProcessor&, ModSourceHistory&)
        : PlaceholderPanel ("LFOs, WANDER SOURCES AND STEP SEQUENCERS")
    {
    }
};
