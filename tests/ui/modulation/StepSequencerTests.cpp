/*
 * Feeds mouse events to the step grid and clicks the dice button, then checks the step parameters,
 * the undo history and the drawn image. The mouse helpers call the grid's handlers directly, while
 * a listener on the parameters counts finished gestures. The drawing test runs audio blocks first,
 * because the playing column comes from the modulation engine. The repaint test needs a grid on a
 * shown window and a pumped message loop.
 */
#include "parameters/ParameterIds.h"
#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"
#include "ui/modulation/ModulationTestRig.h"
#include "ui/modulation/StepSequencerPanel.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace VondParameters;
using VondUiTest::ModulationRig;

namespace
{
class StepSequencer : public VondUiTest::ThemeTest
{
};

// Counts the completed change gestures on the 16 steps of the first sequencer.
struct StepWrites : juce::AudioProcessorParameter::Listener
{
    // Keeps a reference to the tree and registers itself with its parameters, so it must be
    // destroyed before the processor that owns them. Declaring it after the rig ensures that.
    explicit StepWrites (juce::AudioProcessorValueTreeState& t) : tree (t)
    {
        for (const auto& id : stepSeqValues)
            tree.getParameter (id.get())->addListener (this);
    }
    ~StepWrites() override
    {
        for (const auto& id : stepSeqValues)
            tree.getParameter (id.get())->removeListener (this);
    }
    void parameterValueChanged (int, float) override {}
    // A gesture reports its start and its end. Counting the end alone makes one cell write count
    // as 1.
    void parameterGestureChanged (int, bool starting) override { count += starting ? 0 : 1; }

    juce::AudioProcessorValueTreeState& tree;
    int count = 0;
};

// Counts paint calls and still draws as the base class does, so a test can tell whether a repaint
// took place.
struct CountingGrid : StepSequencerGrid
{
    using StepSequencerGrid::StepSequencerGrid;
    void paint (juce::Graphics& g) override
    {
        ++paints;
        StepSequencerGrid::paint (g);
    }
    int paints = 0;
};

// Calling the handler directly lets a test use points outside the grid, or a grid of zero size,
// which normal mouse dispatch would not deliver.
void press (StepSequencerGrid& grid, juce::Point<float> at)
{
    grid.mouseDown (VondUiTest::mouseAt (grid, at, VondUiTest::leftButton, at));
}
void drag (StepSequencerGrid& grid, juce::Point<float> at)
{
    grid.mouseDrag (VondUiTest::mouseAt (grid, at, VondUiTest::leftButton));
}
// No button is held any more when the mouse goes up, hence the empty modifiers.
void release (StepSequencerGrid& grid, juce::Point<float> at)
{
    grid.mouseUp (VondUiTest::mouseAt (grid, at, juce::ModifierKeys()));
}
} // namespace

// The grid has 16 columns and 8 levels, with level 7 at the top. At 160 x 80 a cell is 10 px
// square, so y = 2, 15, 19 and 25 give levels 7, 6, 6 and 5. The repeated 6 is not written again,
// which leaves three writes.
TEST_F (StepSequencer, GridGesturesWriteTheCellUnderThePointer)
{
    struct Event { char kind; float x, y; };   // p press, d drag, u release
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<Event> events;
        int step, level, writes;
    };
    // Points outside are clamped to the nearest cell. In the 15 x 7 grid a cell is smaller than a
    // pixel: 14 * 16 / 15 = 14.9 gives column 14, and 6 * 8 / 7 = 6.9 gives row 6, which is level
    // 1. A release forgets the last cell, so a new press there writes again.
    const std::vector<Case> cases {
        { "top of column 1", 160, 80, { { 'p', 0, 0 } }, 0, 7, 1 },
        { "drag down one column, once per cell", 160, 80, { { 'p', 3, 2 }, { 'd', 3, 15 }, { 'd', 4, 19 }, { 'd', 3, 25 } }, 0, 5, 3 },
        { "beyond the left and top", 160, 80, { { 'p', -30, -30 } }, 0, 7, 1 },
        { "beyond the right and bottom", 160, 80, { { 'p', 500, 500 } }, 15, 0, 1 },
        { "a grid 15 wide and 7 high", 15, 7, { { 'p', 14, 6 } }, 14, 1, 1 },
        { "a second press in the cell just written", 160, 80, { { 'p', 0, 0 }, { 'u', 0, 0 }, { 'p', 1, 1 } }, 0, 7, 2 },
        { "a grid of width 0 ignores the mouse", 0, 80, { { 'p', 0, 0 }, { 'd', 5, 5 } }, 0, 3, 0 },
        { "a grid of height 0 ignores the mouse", 160, 0, { { 'p', 0, 0 } }, 0, 3, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ModulationRig rig;
        // The zero-size cases expect this 3 to survive.
        rig.setPlain (stepSeqValues[0], 3.0f);
        StepSequencerGrid grid (rig.tree(), *rig.processor, 0);
        grid.setSize (c.width, c.height);
        // Created after the setup write so that it sees nothing but the mouse events.
        StepWrites writes (rig.tree());
        for (const auto& e : c.events)
        {
            const juce::Point<float> at { e.x, e.y };
            e.kind == 'p' ? press (grid, at) : e.kind == 'd' ? drag (grid, at) : release (grid, at);
        }
        EXPECT_EQ (rig.plain (stepSeqValues[(size_t) c.step]), (float) c.level);
        EXPECT_EQ (writes.count, c.writes);
    }
}

TEST_F (StepSequencer, AStrokeIsOneUndoStepOfItsOwn)
{
    ModulationRig rig;
    StepSequencerPanel panel (rig.tree(), *rig.processor, 0);
    panel.setSize (1182, 507);
    auto& grid = panel.grid;
    const auto cellW = (float) grid.getWidth() / 16.0f;

    rig.clearUndo();
    // Puts a named step into the history just before the stroke. If the stroke joined that step,
    // one undo would take back both.
    panel.diceButton->onClick();
    EXPECT_EQ (rig.undoName(), "Randomise Step Sequencer 1");
    std::array<float, 16> afterDice {};
    for (size_t i = 0; i < 16; ++i)
        afterDice[i] = rig.plain (stepSeqValues[i]);

    // The stroke crosses three columns: the top of the first two, then the bottom of the third.
    // Undo has to restore all of them together.
    press (grid, { 1.0f, 1.0f });
    drag (grid, { cellW + 1.0f, 1.0f });
    drag (grid, { 2.0f * cellW + 1.0f, (float) grid.getHeight() - 1.0f });
    release (grid, { 2.0f * cellW + 1.0f, (float) grid.getHeight() - 1.0f });
    EXPECT_EQ (rig.plain (stepSeqValues[0]), 7.0f);
    EXPECT_EQ (rig.plain (stepSeqValues[2]), 0.0f);

    rig.processor->apvts.copyState();
    rig.processor->undoManager.undo();
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (rig.plain (stepSeqValues[i]), afterDice[i]) << i;
    EXPECT_EQ (rig.processor->undoManager.getUndoDescription(), "Randomise Step Sequencer 1");
}

TEST_F (StepSequencer, DiceRandomisesOnlyAnUnlockedSequencer)
{
    for (const bool locked : { false, true })
    {
        SCOPED_TRACE (locked ? "locked" : "unlocked");
        ModulationRig rig;
        StepSequencerPanel panel (rig.tree(), *rig.processor, 1);
        // The lock is set after the panel is built, so the panel has to respect the lock's current
        // value when the dice is clicked.
        rig.setPlain (modulatorLocks[10], locked ? 1.0f : 0.0f);
        rig.clearUndo();
        std::array<float, 16> before {};
        for (size_t i = 0; i < 16; ++i)
            before[i] = rig.plain (stepSeq2Values[i]);

        panel.diceButton->onClick();
        int changed = 0;
        // Counts the differing steps. The unlocked case asks for at least one and not 16, since a
        // random draw can repeat the old level.
        for (size_t i = 0; i < 16; ++i)
            changed += rig.plain (stepSeq2Values[i]) != before[i] ? 1 : 0;
        if (locked)
            EXPECT_EQ (changed, 0);
        else
        {
            EXPECT_GT (changed, 0);
            EXPECT_EQ (rig.undoName(), "Randomise Step Sequencer 2");
        }
    }
}

TEST_F (StepSequencer, GridDrawsTheLoopAndThePlayingColumn)
{
    ModulationRig rig;
    auto& p = *rig.processor;
    StepSequencerGrid grid (rig.tree(), p, 0);
    grid.setSize (162, 82);   // 10 x 10 px cells
    rig.setPlain (stepSeqPatternLength, 10.0f);   // length 12
    rig.setPlain (stepSeqSync, 0.0f);
    // With all steps at the top level, differences in brightness come from the loop and the
    // playing column, not from the step values.
    for (const auto& id : stepSeqValues)
        rig.setPlain (id, 7.0f);

    // Blocks running move the playing step.
    p.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Stops once step 2 is reached. The cap of 400 blocks, about 4.3 s of audio at 48 kHz, keeps a
    // stuck sequencer from hanging the test.
    for (int b = 0; b < 400 && p.modulationEngine.sequencerStepForDisplay (0) < 2; ++b)
    {
        // Processing happens in place, so without this the last output would become the next
        // input.
        buffer.clear();
        p.processBlock (buffer, midi);
    }
    const auto playing = p.modulationEngine.sequencerStepForDisplay (0);
    // The comparison below looks at the column before the playing one, which step 0 does not have.
    ASSERT_GE (playing, 1);
    ASSERT_LT (playing, 12);

    const auto image = VondUiTest::snapshot (grid);
    const auto gapBrightness = [&image] (int step) { return image.getPixelAt (step * 10 + 10, 10).getBrightness(); };
    EXPECT_GT (gapBrightness (playing), gapBrightness (playing == 1 ? 3 : playing - 1) + 0.05f);
    // Outside the loop the lit cells are drawn at 23 % of their alpha.
    const auto cellBrightness = [&image] (int step) { return image.getPixelAt (step * 10 + 6, 76).getBrightness(); };
    // Length 12 covers steps 0 to 11, so 12 is the first column outside the loop and 15 the last.
    // Both must be equally dim.
    EXPECT_GT (cellBrightness (0), cellBrightness (12) + 0.3f);
    EXPECT_NEAR (cellBrightness (12), cellBrightness (15), 0.01f);
    p.releaseResources();
}

TEST_F (StepSequencer, GridRepaintsWhenTheStepsChangeElsewhere)
{
    ModulationRig rig;
    // A component is not painted by the system until it sits in a visible window.
    VondUiTest::ShownRoot root (400, 200);
    CountingGrid grid (rig.tree(), *rig.processor, 0);
    grid.setBounds (0, 0, 320, 160);
    root.addAndMakeVisible (grid);
    // The first show may paint late on a busy machine: wait until a quiet spell, then expect quiet.
    auto settled = grid.paints;
    for (int tries = 0; tries < 20; ++tries)
    {
        VondUiTest::pump (150);
        // A count of zero does not pass as settled, since the window may not have painted yet.
        if (grid.paints == settled && settled > 0)
            break;
        settled = grid.paints;
    }
    // Checks that an idle grid does not repaint by itself. Otherwise the last check would pass
    // without the parameter change.
    VondUiTest::pump (150);
    EXPECT_EQ (grid.paints, settled);

    rig.setPlain (stepSeqValues[5], 6.0f);   // as undo, a preset or a randomiser would
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return grid.paints > settled; }, 500));
}
