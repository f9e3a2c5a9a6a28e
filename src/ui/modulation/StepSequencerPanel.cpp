/*
 * Paints and edits the 16-step, 8-level pattern of one of two sequencers, with its timing controls
 * around it. The parameter tree holds the pattern: a mouse stroke writes step parameters, and both
 * painting and a 50 ms timer read the levels back, so changes made elsewhere show up too. The
 * grid's copies of what it last drew serve only to decide how much to repaint. A stroke and a dice
 * click each open an undo transaction that must be ended again.
 */
#include "ui/modulation/StepSequencerPanel.h"

#include "VondMurvBinaryData.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/modulation/SourcePanelParts.h"
#include "ui/theme/ColourModel.h"

using namespace VondParameters;

namespace
{
constexpr int numSteps = 16, numLevels = 8;
constexpr int firstSequencerLock = 9;   // modulatorLocks: the nine sources, then the sequencers

const char* pick (int sequencer, const char* first, const char* second) { return sequencer > 0 ? second : first; }
} // namespace

//==============================================================================
StepSequencerGrid::StepSequencerGrid (juce::AudioProcessorValueTreeState& t, VondMurvAudioProcessor& p, int sequencerIndex)
    : tree (t), processor (p), secondSequencer (sequencerIndex > 0)
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setTooltip ("The Step Sequencer grid defines a 16-step modulation pattern with eight available levels per step. Drag "
                "across the grid to paint steps; vertical position chooses the level.");
    for (int f = 0; f < numSteps; ++f)
        paintedLevels[(size_t) f] = levelOf (f);
    startTimer (50);
}

StepSequencerGrid::~StepSequencerGrid()
{
    stopTimer();
}

const char* StepSequencerGrid::stepId (int step) const
{
    // The clamp keeps the access in range: step -1 uses the first id and step 16 the last.
    return (secondSequencer ? stepSeq2Values : stepSeqValues)[(size_t) juce::jlimit (0, numSteps - 1, step)];
}

int StepSequencerGrid::levelOf (int step) const
{
    return juce::jlimit (0, numLevels - 1, juce::roundToInt (plainValue (tree, stepId (step))));
}

int StepSequencerGrid::lengthNow() const
{
    const auto* raw = tree.getRawParameterValue ((secondSequencer ? stepSeq2PatternLength : stepSeqPatternLength).get());
    if (raw == nullptr)
        return 16;
    const auto value = juce::roundToInt (raw->load());
    // The parameter holds a choice index, not a step count: 0 means 2 steps, 6 means 8, and 14 or
    // more means 16. A negative index counts as 2.
    return value < 0 ? 2 : value < 14 ? value + 2 : 16;
}

juce::Rectangle<int> StepSequencerGrid::columnArea (int step) const
{
    const auto w = getWidth();
    // Multiplying before dividing spreads leftover pixels over the columns. At 320 px, step 3
    // covers 60..80 and is widened to 58..82; step 0 stops at the edge and gets 0..22.
    const auto left = juce::jmax (0, step * w / numSteps - 2), right = juce::jmin (w, w * (step + 1) / numSteps + 2);
    return { left, 0, juce::jmax (0, right - left), getHeight() };
}

void StepSequencerGrid::mouseDown (const juce::MouseEvent& e)
{
    // A stroke is its own undo step, so it never joins an earlier named one (the dice's).
    processor.beginUndoTransaction ({});
    // No column belongs to the stroke yet, so the first cell is written even if it already has
    // that level.
    dragStep = -1;
    setCellFromPoint ({ (int) e.position.x, (int) e.position.y });
}

void StepSequencerGrid::mouseDrag (const juce::MouseEvent& e)
{
    setCellFromPoint ({ (int) e.position.x, (int) e.position.y });
}

void StepSequencerGrid::mouseUp (const juce::MouseEvent&)
{
    dragStep = -1;
    processor.endUndoTransaction();
}

void StepSequencerGrid::setCellFromPoint (juce::Point<int> position)
{
    const auto w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;
    // A drag can leave the grid, so both indices are clamped to the nearest edge. At 320 by 160
    // px, the point (45, 10) gives step 2 and row 0, which is level 7 because rows count down from
    // the top.
    const auto step = juce::jlimit (0, numSteps - 1, position.x * numSteps / w);
    const auto row = juce::jlimit (0, numLevels - 1, position.y * numLevels / h);
    const auto level = numLevels - 1 - row;
    // Moves within one cell write nothing more, while entering another column writes that step
    // once even at an unchanged level.
    if (level == levelOf (step) && step == dragStep)
        return;

    if (auto* parameter = tree.getParameter (stepId (step)))
    {
        writeAsGesture (parameter, parameter->convertTo0to1 ((float) level));
        dragStep = step;
        // Recording the level here keeps the next timer tick from taking the stroke for an outside
        // change and repainting the whole grid.
        paintedLevels[(size_t) step] = level;
        repaint (columnArea (step));
    }
}

void StepSequencerGrid::followPlayhead()
{
    if (! isShowing())
        return;
    const auto playing = processor.modulationEngine.sequencerStepForDisplay (secondSequencer ? 1 : 0);
    const auto length = lengthNow();

    bool levelsChanged = false;
    // There is no early exit, because a copy left stale would cause another full repaint on the
    // next tick.
    for (int f = 0; f < numSteps; ++f)
    {
        const auto level = levelOf (f);
        levelsChanged = levelsChanged || level != paintedLevels[(size_t) f];
        paintedLevels[(size_t) f] = level;
    }

    if (length != patternLength || levelsChanged)
    {
        patternLength = length;
        paintedStep = playing;
        repaint();
    }
    else if (playing != paintedStep)
    {
        // When only the playhead moves, just the column it leaves and the one it enters are
        // repainted. A position outside 0..15, such as the initial -1, has no column.
        if (paintedStep >= 0 && paintedStep < numSteps)
            repaint (columnArea (paintedStep));
        if (playing >= 0 && playing < numSteps)
            repaint (columnArea (playing));
        paintedStep = playing;
    }
}

void StepSequencerGrid::paint (juce::Graphics& g)
{
    const auto aw = juce::jmax ((float) getWidth() - 2.0f, 0.0f), ah = juce::jmax ((float) getHeight() - 2.0f, 0.0f);
    const juce::Rectangle<float> area { 1.0f, 1.0f, aw, ah };
    const auto cw = aw / numSteps, ch = ah / numLevels;
    const auto playing = processor.modulationEngine.sequencerStepForDisplay (secondSequencer ? 1 : 0);
    const auto length = lengthNow();
    const auto accent = VondTheme::themed (juce::Colour (0xff58cbfd), 0);

    g.setColour (VondTheme::themed (juce::Colour (0xff070916), -1));
    g.fillRoundedRectangle (area, 8.0f);

    for (int f = 0; f < numSteps; ++f)
    {
        const bool active = f < length;
        if (f == playing && active)
        {
            g.setColour (accent.withAlpha ((juce::uint8) 0x1f));
            g.fillRect (juce::Rectangle<float> ((float) f * cw + 1.0f, 1.0f, cw, ah));
        }
        const auto t = levelOf (f);
        for (int i = 0; i < numLevels; ++i)
        {
            const juce::Rectangle<float> cell { (float) f * cw + 2.5f, (float) i * ch + 2.5f, cw - 3.0f, ch - 3.0f };
            // Rows run from the top, so level t lights the bottom t + 1 cells: level 0 lights row
            // 7 alone, level 7 all eight.
            if (i >= numLevels - 1 - t)
            {
                // Brightness rises towards the bottom cell, which gets 0.90 at each level. For t =
                // 3, rows 4 to 7 get 0.54, 0.66, 0.78 and 0.90. Steps past the pattern length are
                // dimmed to 23 percent of that, so their retained values stay visible.
                auto alpha = (float) (i + t - 6) * 0.48f / (float) (t + 1) + 0.42f;
                if (! active)
                    alpha *= 0.23f;
                g.setColour (accent.withAlpha ((juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f))));
            }
            else
            {
                g.setColour (juce::Colours::white.withAlpha ((juce::uint8) (active ? 0x0e : 0x05)));
            }
            g.fillRoundedRectangle (cell, 2.5f);
        }
    }
    g.setColour (accent.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (area, 8.0f, 1.0f);
}

//==============================================================================
StepSequencerPanel::StepSequencerPanel (juce::AudioProcessorValueTreeState& t, VondMurvAudioProcessor& p, int index)
    : processor (p),
      sequencerIndex (index),
      stepRateCombo (t, pick (index, stepSeqDivision, stepSeq2Division), "Step rate", stepDivisionChoices()),
      feelCombo (t, pick (index, stepSeqModifier, stepSeq2Modifier), "Feel", feelChoices()),
      lengthCombo (t, pick (index, stepSeqPatternLength, stepSeq2PatternLength), "Length", patternLengthChoices()),
      smoothSlider (t, p, pick (index, stepSeqSmooth, stepSeq2Smooth), "Slew / smooth", 0, MurvSlider::linearHorizontal, {}, 2),
      bipolarToggle (t, pick (index, stepSeqBipolar, stepSeq2Bipolar), "BIPOLAR", nullptr),
      syncToggle (t, pick (index, stepSeqSync, stepSeq2Sync), "SYNC PLAY", nullptr),
      grid (t, p, index)
{
    diceButton = std::make_unique<SvgIconButton> ("Randomise Step Sequencer", VondMurvBinaryData::dice_2_svg,
                                                  VondMurvBinaryData::dice_2_svgSize, juce::String(), true);
    diceButton->setIconOnly (true);
    diceButton->setIconScale (0.62f);
    diceButton->setTooltip ("The Step Sequencer dice generates a new 16-step pattern and eligible timing controls. Click to "
                            "randomise; the sequencer lock protects it from this button and global modulator randomisation.");
    diceButton->onClick = [this] { randomiseFromDice(); };

    lockButton = makeRandomLockButton ("Step Sequencer Random Lock");
    // Index 0 uses lock entry 9 and index 1 entry 10. The attachment is declared after lockButton,
    // so it is destroyed first, while the button it refers to still exists.
    lockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        t, modulatorLocks[(size_t) (firstSequencerLock + juce::jlimit (0, 1, index))].get(), *lockButton);

    bipolarToggle.fillBounds = true;
    syncToggle.fillBounds = true;
    lengthCombo.box.setTooltip ("Number of active steps (2 to 16). All 16 programmed values are retained when you shorten the loop.");

    for (auto* c : std::initializer_list<juce::Component*> { &stepRateCombo, &feelCombo, &lengthCombo, &smoothSlider, &bipolarToggle,
                                                             &syncToggle, diceButton.get(), lockButton.get(), &grid })
        addAndMakeVisible (c);
}

StepSequencerPanel::~StepSequencerPanel() = default;

void StepSequencerPanel::randomiseFromDice()
{
    processor.beginUndoTransaction ("Randomise Step Sequencer " + juce::String (sequencerIndex + 1));
    processor.randomizeSequencerInternal (sequencerIndex, false, 1.0f);
    processor.endUndoTransaction();
    // Shows the new pattern at once instead of on the next timer tick.
    grid.repaint();
}

void StepSequencerPanel::paint (juce::Graphics& g)
{
    paintSourcePanelBackground (g, *this);
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0xd1));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("STEP SEQUENCER " + juce::String (sequencerIndex + 1),
                juce::Rectangle<int> (12, 0, juce::jmax (getWidth() - 24, 0), juce::jmin (getHeight(), 22)),
                juce::Justification::centredLeft, true);
}

void StepSequencerPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto w = juce::jmax (W - 24, 0), h = juce::jmax (H - 24, 0);
    lockButton->setBounds (12 + w - 30, 12, 28, 28);

    const auto titleH = juce::jmin (h, 20);
    const auto rowY = 12 + titleH, rowH = juce::jmin (h - titleH, 58);

    // The left group takes 57 percent of the inner width, at least 540 px where that fits and at
    // most 820. A panel 1000 px wide has w = 976, so leftW is 556 and each column 139.
    const auto leftW = juce::jmin (820, juce::jmin (w, juce::jmax (540, (int) (w * 0.57))));
    const auto col = juce::jmax (1, leftW / 4);
    {
        auto x = 12, remaining = leftW;
        for (auto* c : std::initializer_list<juce::Component*> { &stepRateCombo, &feelCombo, &lengthCombo })
        {
            const auto cw = juce::jmin (remaining, col);
            c->setBounds (x, rowY, cw, rowH);
            x += cw;
            remaining -= cw;
        }
        smoothSlider.setBounds (x, rowY, remaining, rowH);
    }

    const auto rightW = juce::jmax (w - leftW - 10, 0);
    const auto c = juce::jmax (54, rightW / 3);
    const auto x = leftW + 20, y = rowY + 7, rh = juce::jmax (rowH - 14, 0);
    // Each slot is cut from what is left, so no width goes negative. At 1000 px rightW is 410: the
    // toggles get slots of 136 and the dice the remaining 138, each less 6 px of spacing.
    const auto c1 = juce::jmin (rightW, c), c2 = juce::jmin (rightW - c1, c);
    bipolarToggle.setBounds (x, y, juce::jmax (c1 - 6, 0), rh);
    syncToggle.setBounds (x + c1, y, juce::jmax (c2 - 6, 0), rh);
    diceButton->setBounds (x + c1 + c2, y, juce::jmax (rightW - c1 - c2 - 6, 0), rh);

    const auto rest = h - titleH - rowH;
    const auto gap = juce::jmin (rest, 8);
    // The grid takes the height left over: at H = 300, rest is 198, so it starts at y = 102 and is
    // 182 high.
    grid.setBounds (24, rowY + rowH + gap + 4, juce::jmax (W - 48, 0), juce::jmax (rest - gap - 8, 0));
}
