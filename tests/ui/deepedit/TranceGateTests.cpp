// The TRANCE GATE pattern editor and the panel's TRANCE GATE header: painted steps, drag
// interpolation, AUTO RND, the pattern presets, one undo step per gesture and the live pattern
// while the transport plays.

#include "ui/deepedit/DeepEditRig.h"

#include "ui/deepedit/TranceGatePattern.h"

#include <gtest/gtest.h>

using VondEffects::Type;
using VondUiTest::DeepEditRig;
using VondUiTest::leftButton;
using VondUiTest::mouseAt;

namespace
{
// Opens the deep editor on the trance gate and adds readers and writers for its sixteen steps.
// Step numbers are one-based, like the parameter ids.
struct TranceRig : DeepEditRig
{
    TranceRig() { show (Type::tranceGate); }

    // Looked up on each call: after a switch to another effect and back, call this again rather
    // than keep an earlier reference. The trance gate has to be the effect shown.
    TranceGatePattern& pattern() { return *dynamic_cast<TranceGatePattern*> (control ("__pattern")); }

    // Ids carry two digits, so step 3 reads "step03". The pointer from toRawUTF8() is valid only
    // while the temporary string lives, to the end of the full expression, so it must not be
    // stored first.
    float step (int k) { return VondTest::plain (processor, id (("step" + juce::String (k).paddedLeft ('0', 2)).toRawUTF8())); }
    float chance (int k) { return VondTest::plain (processor, id (("prob" + juce::String (k).paddedLeft ('0', 2)).toRawUTF8())); }
    void setSteps (float value)
    {
        for (int k = 1; k <= 16; ++k)
            set (("step" + juce::String (k).paddedLeft ('0', 2)).toRawUTF8(), value);
    }
    // Two decimals let a whole pattern be compared as one string; a level of 1/15 appears as 0.07.
    juce::String steps()
    {
        juce::StringArray out;
        for (int k = 1; k <= 16; ++k)
            out.add (juce::String (step (k), 2));
        return out.joinIntoString (" ");
    }
};

// A transport that stays at beat 0 and 120 BPM, so the playing flag is the only thing a test
// varies.
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (120.0);
        info.setPpqPosition (0.0);
        return info;
    }
    bool playing = true;
};
} // namespace

TEST (TranceGatePattern, PaintAtPositionsAndTheValuesTheyWrite)
{
    TranceRig rig;
    auto& pattern = rig.pattern();
    // A 6 px inset on each side leaves 682 by 100 px. Fifteen gaps of 3 px take 45, and 637 / 16 =
    // 39.8 is cut to 39.
    ASSERT_EQ (pattern.getBounds(), juce::Rectangle<int> (470, 8, 694, 112));
    ASSERT_EQ (pattern.cellWidth(), 39);   // (682 - 45) / 16, stride 42; cells 100 px high

    struct Case { juce::Point<int> at; int step; float value; };
    // The expected values follow from column (x - 6) / 42 and level 1 - (y - 6) / 100, both
    // clamped. So { 216, 31 } gives 210 / 42 = 5, the sixth step, at 1 - 0.25 = 0.75.
    for (const auto c : { Case { { 0, 0 }, 1, 1.0f },         // left of the first cell and above it
                          Case { { 47, 56 }, 1, 0.5f },       // the last pixel of step 1's stride
                          Case { { 48, 56 }, 2, 0.5f },
                          Case { { 216, 31 }, 6, 0.75f },
                          Case { { 2000, 500 }, 16, 0.01f } }) // right of the last cell and below: 1/H, never 0
    {
        // 0.3 differs from every expected level, so a write that also reaches another cell shows
        // up in the loop below.
        rig.setSteps (0.3f);
        pattern.paintAt (c.at);
        EXPECT_NEAR (rig.step (c.step), c.value, 0.0015f) << c.at.toString();
        for (int k = 1; k <= 16; ++k)
            if (k != c.step)
                EXPECT_NEAR (rig.step (k), 0.3f, 0.0015f) << c.at.toString() << " step " << k;
    }
}

TEST (TranceGatePattern, DragWritesEveryCellItCrossesAsOneUndoStep)
{
    TranceRig rig;
    auto& p = rig.processor;
    auto& pattern = rig.pattern();
    rig.setSteps (0.0f);
    // Renewed after the setup, so that the canUndo() check at the end sees the stroke alone.
    rig.freshHistory();

    pattern.mouseDown (mouseAt (pattern, { 10.0f, 56.0f }, leftButton, { 10.0f, 56.0f }));
    // A single drag event jumps from step 1 to step 6, since (226 - 6) / 42 = 5.2. Steps 2 to 5
    // reach 0.50 only because the cells between two mouse positions are filled in.
    pattern.mouseDrag (mouseAt (pattern, { 226.0f, 56.0f }, leftButton, { 10.0f, 56.0f }));
    pattern.mouseUp (mouseAt (pattern, { 226.0f, 56.0f }, leftButton, { 10.0f, 56.0f }));
    EXPECT_EQ (rig.steps(), "0.50 0.50 0.50 0.50 0.50 0.50 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Paint Trance Gate steps");

    p.undoManager.undo();
    EXPECT_EQ (rig.steps(), "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_FALSE (p.undoManager.canUndo()) << "the whole stroke was one step";
}

TEST (TranceGatePattern, VelocityPaintingEndsAutoRandomAndProbabilityPaintingLeavesIt)
{
    TranceRig rig;
    auto& pattern = rig.pattern();
    // Switched on before both strokes: it has to survive the probability stroke for its drop to 0
    // after the velocity stroke to prove anything.
    rig.set ("autoRandomise", 1.0f);
    DeepEditRig::click (rig.editor->modeButtons[1]);   // PROB
    EXPECT_EQ (pattern.getPaintMode(), 1);
    EXPECT_EQ (pattern.getTooltip(), TranceGatePattern::probabilityTooltip);
    pattern.paintAt ({ 10, 56 });
    EXPECT_NEAR (rig.chance (1), 0.5f, 0.0015f);
    EXPECT_EQ (rig.get ("autoRandomise"), 1.0f);

    // The paint mode outlives a rebuild.
    rig.show (Type::comb);
    rig.show (Type::tranceGate);
    EXPECT_EQ (rig.pattern().getPaintMode(), 1);
    EXPECT_TRUE (rig.editor->modeButtons[1].getToggleState());

    DeepEditRig::click (rig.editor->modeButtons[0]);   // VEL
    rig.pattern().paintAt ({ 10, 56 });
    EXPECT_EQ (rig.get ("autoRandomise"), 0.0f);
}

TEST (TranceGateHeader, AutoRandomClicksFollowTheTable)
{
    TranceRig rig;
    auto& deep = *rig.editor;
    struct Case { int autoOn, binary; bool right; int autoAfter, binaryAfter, mode; const char* tooltip; };
    // Left click stands for Dynamic, right click for Binary. Clicking the active mode turns AUTO
    // RND off, clicking the other one switches over. Turning it off from Binary clears the binary
    // flag too, as the last row shows.
    const Case cases[] = {
        { 0, 0, false, 1, 0, 1, "AUTO RND Dynamic is active" },
        { 0, 0, true, 1, 1, 2, "AUTO RND Binary is active" },
        { 1, 0, false, 0, 0, 0, "AUTO RND: left-click enables" },
        { 1, 0, true, 1, 1, 2, "AUTO RND Binary is active" },
        { 1, 1, false, 1, 0, 1, "AUTO RND Dynamic is active" },
        { 1, 1, true, 0, 0, 0, "AUTO RND: left-click enables" },
    };
    for (const auto& c : cases)
    {
        rig.set ("autoRandomise", (float) c.autoOn);
        rig.set ("autoRandomiseBinary", (float) c.binary);
        // The starting flags are set before this, so the undo below takes back the click and not
        // the setup.
        rig.freshHistory();
        if (c.right)
            DeepEditRig::rightClick (*deep.autoRandomButton);
        else
            DeepEditRig::click (*deep.autoRandomButton);
        const auto row = juce::String (c.autoOn) + juce::String (c.binary) + (c.right ? " right" : " left");
        EXPECT_EQ (rig.get ("autoRandomise"), (float) c.autoAfter) << row;
        EXPECT_EQ (rig.get ("autoRandomiseBinary"), (float) c.binaryAfter) << row;
        // Mode 0 is off, 1 Dynamic and 2 Binary. The toggle state is on for Binary only, so
        // Dynamic can be told from off only by this property or the tooltip.
        EXPECT_EQ ((int) deep.autoRandomButton->getProperties()["vondTranceAutoMode"], c.mode) << row;
        EXPECT_EQ (deep.autoRandomButton->getToggleState(), c.mode == 2) << row;
        EXPECT_TRUE (deep.autoRandomButton->getTooltip().startsWith (c.tooltip)) << row;
        EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "Trance Gate AUTO RND") << row;
        rig.processor.undoManager.undo();
        EXPECT_EQ (rig.get ("autoRandomise"), (float) c.autoOn) << row << ": one undo restores the click";
    }
}

TEST (TranceGateHeader, PatternPresetsWriteTheirLevelsAsOneStepEach)
{
    TranceRig rig;
    auto& deep = *rig.editor;
    struct Case { int preset; bool right; const char* levels; };
    // Preset 2 rises by 1/15 per step on a left click. A right click spreads the ramp over the odd
    // steps in sevenths, so step 3 holds 1/7 = 0.14 and the even steps stay at 0. Preset 3 mirrors
    // this with falling ramps.
    const Case cases[] = {
        { 0, false, "1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00 1.00" },
        { 0, true, "0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00" },
        { 1, false, "1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00" },
        { 1, true, "0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00 0.00 1.00" },
        { 2, false, "0.00 0.07 0.13 0.20 0.27 0.33 0.40 0.47 0.53 0.60 0.67 0.73 0.80 0.87 0.93 1.00" },
        { 2, true, "0.00 0.00 0.14 0.00 0.29 0.00 0.43 0.00 0.57 0.00 0.71 0.00 0.86 0.00 1.00 0.00" },
        { 3, false, "1.00 0.93 0.87 0.80 0.73 0.67 0.60 0.53 0.47 0.40 0.33 0.27 0.20 0.13 0.07 0.00" },
        { 3, true, "1.00 0.00 0.86 0.00 0.71 0.00 0.57 0.00 0.43 0.00 0.29 0.00 0.14 0.00 0.00 0.00" },
    };
    for (const auto& c : cases)
    {
        // No preset writes a flat 0.5, and the probability and both flags start away from 0, so a
        // value the preset changes stands apart from one it leaves alone.
        rig.setSteps (0.5f);
        rig.set ("prob03", 0.25f);
        rig.set ("autoRandomise", 1.0f);
        rig.set ("autoRandomiseBinary", 1.0f);
        rig.freshHistory();
        auto& button = *deep.patternButtons[(size_t) c.preset];
        if (c.right)
            DeepEditRig::rightClick (button);   // acts on the press
        else
            DeepEditRig::click (button);
        const auto row = button.getButtonText() + (c.right ? " right" : " left");
        EXPECT_EQ (rig.steps(), c.levels) << row;
        EXPECT_EQ (rig.get ("autoRandomise"), 0.0f) << row;
        EXPECT_EQ (rig.get ("autoRandomiseBinary"), 1.0f) << row << ": the binary flag is not touched";
        EXPECT_NEAR (rig.chance (3), 0.25f, 0.0015f) << row;
        // The levels and the AUTO RND flag have to come back together, with nothing left to undo
        // afterwards.
        rig.processor.undoManager.undo();
        EXPECT_EQ (rig.get ("autoRandomise"), 1.0f) << row;
        EXPECT_NEAR (rig.step (1), 0.5f, 0.0015f) << row;
        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << row;
    }
}

TEST (TranceGateHeader, StepAndNextGateAreOneStepEach)
{
    TranceRig rig;
    auto& deep = *rig.editor;
    EXPECT_TRUE (deep.modeButtons[2].getToggleState());
    rig.freshHistory();
    DeepEditRig::click (deep.modeButtons[3]);
    EXPECT_EQ (rig.get ("gateLengthMode"), 1.0f);
    EXPECT_TRUE (deep.modeButtons[3].getToggleState());
    EXPECT_FALSE (deep.modeButtons[2].getToggleState());
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "Trance Gate NEXT GATE");
    DeepEditRig::click (deep.modeButtons[2]);
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "Trance Gate STEP");
    // Takes back the STEP click alone, so the mode returns to NEXT GATE, which is 1, and not to
    // the opening state.
    rig.processor.undoManager.undo();
    EXPECT_EQ (rig.get ("gateLengthMode"), 1.0f);

    rig.show (Type::comb);
    for (auto& button : deep.modeButtons)
        EXPECT_FALSE (button.isVisible());
}

TEST (TranceGatePattern, LivePatternOnlyWithAutoRandomAndAPlayingTransport)
{
    TranceRig rig;
    auto& p = rig.processor;
    PlayingHead head;
    p.setPlayHead (&head);
    p.prepareToPlay (48000.0, 256);
    // Runs one silent stereo block of the prepared size. JUCE allows the play head to be queried
    // only during processBlock, so a block has to follow each change of the playing flag.
    auto block = [&p]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
    };

    struct Case { bool autoOn, playing, live; };
    // The first two cases each lack one condition, AUTO RND and then the transport; the third
    // meets both.
    for (const auto c : { Case { false, true, false }, Case { true, false, false }, Case { true, true, true } })
    {
        rig.set ("autoRandomise", c.autoOn ? 1.0f : 0.0f);
        head.playing = c.playing;
        block();
        EXPECT_EQ (rig.pattern().showsLivePattern(), c.live) << c.autoOn << c.playing;
    }
    // The processor keeps a raw pointer, and head, declared after rig, is destroyed before it, so
    // the pointer is dropped here.
    p.setPlayHead (nullptr);
    p.releaseResources();
}
