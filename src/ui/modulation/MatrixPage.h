#pragma once

// The MATRIX page: the 32-row modulation matrix. For now a panel naming it. Message thread only.

#include "ui/common/PlaceholderPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VondMurvAudioProcessor;
class ModSourceHistory;

class MatrixPage : public PlaceholderPanel
{
public:
    MatrixPage (juce::AudioProcessorValueTreeState&, VondMurvAudioProcessor&, ModSourceHistory&)
        : PlaceholderPanel ("MODULATION MATRIX")
    {
    }
};
