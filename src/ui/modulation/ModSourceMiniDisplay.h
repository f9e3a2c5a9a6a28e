#pragma once

// A small tile showing one internal source's short name and its last 2.4 s of output. It is the
// source's drag handle (onto a matrix row, another tile or a source tab) and a drop target for
// copying settings or timing and, with a right-drag, for swapping two sources of one kind.
// Message thread only.

#include "ui/modulation/ModSourceHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ModSourceMiniDisplay : public juce::Component,
                             public juce::DragAndDropTarget,
                             public juce::SettableTooltipClient,
                             public ModSourceHistory::Listener
{
public:
    enum DropHint
    {
        noDrop = 0,
        copyAll = 1,
        copyTiming = 2,
        swap = 3
    };

    ModSourceMiniDisplay (ModSourceHistory& history, VondMurvAudioProcessor& processor, int source);
    ~ModSourceMiniDisplay() override;

    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void modSourceHistoryAdvanced() override;

    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }
    int getSource() const noexcept { return source; }
    int getDropHint() const noexcept { return dropHint; }
    // What a drop of that description would do on this tile.
    DropHint hintFor (const juce::var& description) const;
    // The text in the label area: the short name, or COPY, TIME or SWAP while a drop hovers.
    juce::String labelText() const;

    // The swap description for a right-button or ctrl drag, else the source description.
    static juce::var descriptionForDrag (int source, const juce::ModifierKeys& modifiers);
    // A drag starts from 5 px on, unless the container is already dragging.
    static bool dragDistanceReached (int distance) noexcept { return distance >= 5; }

private:
    ModSourceHistory& history;
    VondMurvAudioProcessor& processor;
    int source = 0;
    int dropHint = noDrop;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModSourceMiniDisplay)
};

using ModSourceMiniDisplayRow = std::array<std::unique_ptr<ModSourceMiniDisplay>, 9>;

// The nine tiles, one per internal source, each added visible to the page.
void addModSourceMiniDisplays (ModSourceMiniDisplayRow& tiles, ModSourceHistory& history, VondMurvAudioProcessor& processor,
                               juce::Component& page);

// Nine equal cells from the left of the area with 4 px gaps; the rounding remainder stays empty.
void layoutModSourceMiniDisplays (ModSourceMiniDisplayRow& tiles, juce::Rectangle<int> area);
