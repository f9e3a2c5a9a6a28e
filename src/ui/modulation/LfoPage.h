#pragma once

// The LFOs page: SHUFFLE LFOs and RANDOMISE MODS, the strip of nine live source tiles, and eleven
// tabs (LFO 1..6, DISPLACE, AFFECT, ALTER, SEQ 1, SEQ 2) with a panel each. A right click on a
// source tab randomises that source's header settings as one named undo step; the source tabs
// take tile drags to copy settings or timing, or to swap. Message thread only.

#include "ui/modulation/LfoPanel.h"
#include "ui/modulation/ModSourceMiniDisplay.h"
#include "ui/modulation/MotionPanel.h"
#include "ui/modulation/StepSequencerPanel.h"
#include "ui/theme/ColourModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class LfoPage : public juce::Component,
                public juce::DragAndDropTarget,
                public VondTheme::Themeable,
                public juce::ChangeListener
{
public:
    static constexpr int numTabs = 11;

    LfoPage (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& processor, ModSourceHistory& history);
    ~LfoPage() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void themeChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    // The right click on tab i: that source's header randomised under its own undo name; nothing
    // for a locked LFO or wander source.
    void randomiseTabHeader (int tab);
    // The source tab under the drag's position that would take it, or -1.
    int copyTargetTabFor (const SourceDetails&) const;
    int getCopyHoverTab() const noexcept { return copyHoverTab; }
    void updateSelectedSource();
    juce::Rectangle<int> tabButtonArea (int tab) const;

    int copyHoverTab = -1;
    ModSourceMiniDisplayRow miniDisplays;
    VondMurvAudioProcessor& processor;
    std::unique_ptr<SvgIconButton> shuffleButton, randomiseButton;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    std::array<std::unique_ptr<LfoPanel>, 6> lfoPanels;
    std::array<std::unique_ptr<MotionPanel>, 3> motionPanels;
    std::array<std::unique_ptr<StepSequencerPanel>, 2> sequencerPanels;

private:
    void setCopyHoverTab (int tab);
    bool isLocked (int tab) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
