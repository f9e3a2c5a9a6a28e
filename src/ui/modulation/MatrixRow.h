#pragma once

// One route of the 32-route modulation matrix: ON, the randomisation lock, source, destination,
// signed depth and curve of matrix row rowIndex + 1, bound to the parameter tree. A source tile
// dropped on the row sets its source; a right click on ON clears the row. Message thread only.

#include "ui/midi/MidiLearnSlider.h"
#include "ui/modulation/DynamicDestinationCombo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class VondMurvAudioProcessor;
class SvgIconButton;

// The ON checkbox: a right press runs onRightClick and its release is swallowed; any other press
// (Ctrl held included) is an ordinary click.
class MatrixRouteToggle : public juce::ToggleButton
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    std::function<void()> onRightClick;

private:
    bool rightClickDown = false;
};

// The source combo, which highlights itself in the colour of a source tile dragged over the row.
class MatrixSourceCombo : public juce::ComboBox
{
public:
    void paintOverChildren (juce::Graphics&) override;

    bool dropHighlight = false;
    juce::Colour dropHighlightColour { 0 };
};

class MatrixRow : public juce::Component,
                  public juce::DragAndDropTarget
{
public:
    // row 0..31 (clamped) edits matrix row row + 1.
    MatrixRow (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int row);
    ~MatrixRow() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    // Rebuilds the destination list and the popup's groups from the live chain, source and Deep
    // Edit slot; the selection and the full name follow the destination parameter.
    void refreshDestinations();

    int getRowIndex() const noexcept { return rowIndex; }

    // Sets every route parameter but the lock to 0 as one undo step "Clear Matrix row N".
    void clearRow();

private:
    void sourceChangedFromParameter (float value);
    void sourceChosen();
    void destinationChangedFromParameter (float value);
    void destinationChosen();
    void switchRouteOn();
    void updateMurvPairing();
    int storedDestination();
    void setDropHighlight (bool on, juce::Colour colour);

    juce::AudioProcessorValueTreeState& state;
    VondMurvAudioProcessor& processor;
    int rowIndex = 0;

public:
    juce::Label numberLabel;
    MatrixRouteToggle routeToggle;
    MatrixSourceCombo sourceCombo;
    DynamicDestinationCombo destinationCombo;
    MidiLearnSlider depthSlider;
    juce::ComboBox curveCombo;
    std::unique_ptr<SvgIconButton> lockButton;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> enabledAttachment, lockAttachment;
    std::unique_ptr<juce::ParameterAttachment> sourceAttachment, destinationAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> curveAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixRow)
};
