#pragma once

// The MATRIX page: SCRAMBLE ROUTES and RANDOMISE PAGE, the strip of nine live source tiles, the
// two page locks, and the 32 routes as two banks of sixteen rows behind the tabs "MATRIX 1-16"
// and "MATRIX 17-32". The header commands act on the visible bank; a right click on a bank tab
// randomises that bank without switching to it. Each command is one named undo step.
// Message thread only.

#include "ui/modulation/MatrixBankPanel.h"
#include "ui/modulation/ModSourceMiniDisplay.h"
#include "ui/theme/ColourModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class SvgIconButton;
class VondMurvAudioProcessor;

class MatrixPage : public juce::Component,
                   public VondTheme::Themeable
{
public:
    MatrixPage (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, ModSourceHistory& history);
    ~MatrixPage() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void themeChanged() override;

    // The first row of the bank on screen: 0 on the first tab, 16 otherwise.
    int visibleFirstRow() const;

    VondMurvAudioProcessor& processor;
    std::unique_ptr<SvgIconButton> scrambleButton, randomiseButton, page1LockButton, page2LockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> page1LockAttachment, page2LockAttachment;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::array<std::unique_ptr<MatrixBankPanel>, 2> banks;
    ModSourceMiniDisplayRow miniDisplays;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
