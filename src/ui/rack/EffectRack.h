#pragma once

// The rack of the ten effect cards on the MAIN page: a grid of five columns and two rows in
// chain order, joined by arrows from position 0 to 9 (drawn once into a cached image), the
// selection of the slot shown in Deep Edit, and the drop target that turns a dragged card into a
// new effect order, one undo step "Reorder effects". Message thread only.

#include "ui/rack/EffectCard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class VondMurvAudioProcessor;

class EffectRack : public juce::Component,
                   public juce::DragAndDropTarget,
                   private juce::Timer
{
public:
    EffectRack (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor);
    ~EffectRack() override;

    // Installed by the editor: shows the slot in Deep Edit.
    std::function<void (int slot)> onSlotSelected;

    // Selects a slot (clamped to 0..9), stores it in the processor and tells onSlotSelected.
    void selectSlot (int slot);
    int getSelectedSlot() const noexcept { return selectedSlot; }

    // Follow a changed effect order and changed slot types.
    void relayoutFromOrder();
    void refreshTypes();

    // The chain position whose cell, grown by 4 px, holds the point; -1 for none.
    int positionForPoint (juce::Point<int> point) const;

    EffectCard& card (int slot) { return *cards[(size_t) juce::jlimit (0, 9, slot)]; }
    juce::Rectangle<int> cell (int position) const { return cells[(size_t) juce::jlimit (0, 9, position)]; }
    int getHoverTarget() const noexcept { return hoverTarget; }
    int getHoverSource() const noexcept { return hoverSource; }
    // The insertion marker while a drag hovers over another card; empty otherwise.
    juce::Rectangle<float> markerBounds() const;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

private:
    void timerCallback() override;
    void updateDragHover (const SourceDetails&);
    void clearHover();
    void repaintMarkerArea();
    void redrawBackground (float scale, juce::Colour background, juce::Colour accent);

    struct BackgroundKey
    {
        int width = -1, height = -1;
        float scale = 0.0f;
        juce::Colour background, accent;
        std::array<juce::Rectangle<int>, 10> cells {};
        bool operator== (const BackgroundKey&) const = default;
    };

    BackgroundKey backgroundKey;
    juce::Image backgroundImage;
    VondMurvAudioProcessor& processor;
    std::array<std::unique_ptr<EffectCard>, 10> cards;
    std::array<juce::Rectangle<int>, 10> cells {};
    int selectedSlot = 0;
    int hoverTarget = -1, hoverSource = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectRack)
};
