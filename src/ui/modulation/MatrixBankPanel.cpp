/*
 * Stacks sixteen matrix rows under a header strip and draws the column captions above them.
 * resized() fixes headerArea first and sets the rows below it; columns() derives the caption
 * rectangles from that area when paint() asks, so the captions have no place until a layout has
 * run. The rows are owned here and numbered on from firstRow.
 */
#include "ui/modulation/MatrixBankPanel.h"

#include "ui/theme/ColourModel.h"

namespace
{
constexpr int margin = 6;
constexpr int headerHeight = 22;
constexpr int smallestRowHeight = 23;   // below it a row is drawn 22 px high
constexpr int headerGap = 5;
}

// Any first row of 16 or more selects the second bank and anything lower the first, so rows stay
// within 0..31.
MatrixBankPanel::MatrixBankPanel (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor, int first)
    : firstRow (first >= numRows ? numRows : 0)
{
    for (int i = 0; i < numRows; ++i)
    {
        rows[(size_t) i] = std::make_unique<MatrixRow> (state, processor, firstRow + i);
        addAndMakeVisible (*rows[(size_t) i]);
    }
}

MatrixBankPanel::~MatrixBankPanel() = default;

void MatrixBankPanel::resized()
{
    const int W = juce::jmax (0, getWidth() - 2 * margin), H = juce::jmax (0, getHeight() - 2 * margin);
    const int hh = juce::jmin (H, headerHeight);
    headerArea = { margin, margin, W, hh };
    int rowH = (H - hh) / numRows;
    // With H = 300 the share is 278 / 16 = 17, so rows go to 22 px: twelve fit, the thirteenth
    // gets the last 14 px and the rest have zero height.
    if (rowH < smallestRowHeight)
        rowH = headerHeight;
    int y = margin + hh;
    for (auto& row : rows)
    {
        const int h = juce::jlimit (0, rowH, getHeight() - margin - y);
        row->setBounds (margin, y, W, h);
        y += h;
    }
}

std::array<MatrixBankPanel::Column, 7> MatrixBankPanel::columns() const
{
    const auto area = headerArea;
    int x = area.getX();
    const auto next = [&] (int width)
    {
        const juce::Rectangle<int> r { x, area.getY(), juce::jlimit (0, juce::jmax (0, area.getRight() - x), width), area.getHeight() };
        x = r.getRight();
        return r;
    };
    const auto slot = next (32), on = next (30), lock = next (28), source = next (176), destination = next (280);
    const int curveX = juce::jmax (area.getX(), area.getRight() - 109);
    const juce::Rectangle<int> curve { curveX, area.getY(), area.getRight() - curveX, area.getHeight() };
    // Depth takes what lies between the fixed left columns and the curve, 12 px clear of each: in
    // a 900 px wide panel it runs from 564 to 773.
    const int depthX = destination.getRight() + 12;
    const juce::Rectangle<int> depth { depthX, area.getY(), juce::jmax (0, curveX - depthX - 12), area.getHeight() };
    return { { { "SLOT", slot }, { "ON", on }, { "LOCK", lock }, { "SOURCE", source }, { "DESTINATION", destination },
               { "SIGNED DEPTH", depth }, { "CURVE", curve } } };
}

void MatrixBankPanel::paint (juce::Graphics& g)
{
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0xe6));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // Each header keeps a small gap before the next column, so a header that fills its column
    // ("LOCK" beside "SOURCE") does not run into its neighbour; it is narrowed a little to fit.
    for (const auto& column : columns())
        g.drawFittedText (column.text, column.bounds.withTrimmedRight (headerGap), juce::Justification::centredLeft, 1, 0.8f);
}
