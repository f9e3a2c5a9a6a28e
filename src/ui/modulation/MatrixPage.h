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

    // Rebuilds every row's destination list and name when the chain's order or a slot's type has
    // changed since the last look (a card's type menu, a preset, undo, INIT, a randomiser), so no
    // row names a destination after an effect that is gone. Cheap when nothing changed.
    void refreshDestinationsIfChainChanged();

    // The chain's order, then its slot types: what the rows' destination lists are built from.
    using ChainSignature = std::array<int, 2 * VondEffects::numSlots>;

    VondMurvAudioProcessor& processor;
    std::unique_ptr<SvgIconButton> scrambleButton, randomiseButton, page1LockButton, page2LockButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> page1LockAttachment, page2LockAttachment;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::array<std::unique_ptr<MatrixBankPanel>, 2> banks;
    ModSourceMiniDisplayRow miniDisplays;

private:
    ChainSignature shownChain {};
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
