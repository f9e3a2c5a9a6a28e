#pragma once

// One bank of the MATRIX page: sixteen matrix rows (first row 0 or 16) under the column headers.
// Message thread only.

#include "ui/modulation/MatrixRow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VondMurvAudioProcessor;

class MatrixBankPanel : public juce::Component
{
public:
    static constexpr int numRows = 16;

    MatrixBankPanel (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int firstRow);
    ~MatrixBankPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getFirstRow() const noexcept { return firstRow; }
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }

    // The column headers from the left and where each is drawn in the header area.
    struct Column
    {
        const char* text;
        juce::Rectangle<int> bounds;
    };
    std::array<Column, 7> columns() const;

    const int firstRow;
    std::array<std::unique_ptr<MatrixRow>, numRows> rows;

private:
    juce::Rectangle<int> headerArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixBankPanel)
};
