// The Deep Edit panel on a real processor: the controls built from the catalogue, slot switching,
// tabs and titles, the header and body layouts, the visibility rules, the dice, the context
// buttons and the band-link follower.

#include "ui/deepedit/DeepEditRig.h"

#include "ui/controls/MurvSlider.h"
#include "ui/controls/ParameterToggle.h"

#include <gtest/gtest.h>

#include <set>

using VondEffects::Type;
using VondUiTest::DeepEditRig;

namespace
{
using R = juce::Rectangle<int>;

// Catalogue rows edited somewhere other than a body control of their own.
struct ElsewhereRow
{
    Type type;
    const char* id;   // a trailing '*' matches every id with that beginning
    const char* editedBy;
};
// A row here does more than excuse an id: the catalogue test then demands that no body control has
// it. Giving such a parameter a body control means taking its row out.
const ElsewhereRow elsewhere[] = {
    { Type::granularDelay, "freeze", "the FREEZE header toggle" },
    { Type::granularDelay, "timing", "the DELAY knob's right click" },
    { Type::granularDelay, "division", "the DELAY knob while synced" },
    { Type::tranceGate, "step0*", "the pattern editor" },
    { Type::tranceGate, "step1*", "the pattern editor" },
    { Type::tranceGate, "prob*", "the pattern editor in probability mode" },
    { Type::tranceGate, "gateLengthMode", "the STEP and NEXT GATE buttons" },
    { Type::tranceGate, "autoRandomise", "the AUTO RND button" },
    { Type::tranceGate, "autoRandomiseBinary", "the AUTO RND button's right click" },
    { Type::afterimageDelay, "pingPong", "the PING PONG header toggle" },
    { Type::afterimageDelay, "freeze", "the FREEZE header toggle" },
    { Type::nullspaceReverb, "freeze", "the FREEZE header toggle" },
    { Type::nullspaceReverb, "gateEnabled", "the GATE ENABLED header toggle" },
    { Type::barberpolePhaser, "direction", "the direction combo box and the phase displays" },
};

// Returns who edits the id, or null when it needs a body control. "step1*" becomes the beginning
// "step1" and so matches "step10"; "stepLength" matches neither step pattern, which is needed
// because it has a control of its own.
const char* editedElsewhere (Type type, const juce::String& id)
{
    for (const auto& row : elsewhere)
    {
        const juce::String pattern (row.id);
        if (row.type == type && (pattern.endsWith ("*") ? id.startsWith (pattern.dropLastCharacters (1)) : id == pattern))
            return row.editedBy;
    }
    return nullptr;
}
} // namespace

TEST (DeepEditCatalogue, EveryRowOfEveryTypeHasExactlyOneControl)
{
    DeepEditRig rig;
    // Body controls that have no catalogue row behind them, so the reverse check must let them
    // through.
    const std::set<juce::String> displayKeys { "__pattern", "__phaseDisplayCore", "__phaseDisplayTiming" };
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto type = static_cast<Type> (t);
        auto& deep = rig.show (type);
        // Stops the test if the panel did not switch, since the rows below would then be compared
        // with another type's controls.
        ASSERT_EQ (deep.getEffectType(), t);
        std::set<juce::String> rowIds;
        for (const auto& spec : VondEffects::specsFor (type))
        {
            rowIds.insert (spec.id);
            // Counting instead of searching also catches a parameter that was given two controls.
            const auto count = std::count (deep.getControlKeys().begin(), deep.getControlKeys().end(), juce::String (spec.id));
            if (const char* where = editedElsewhere (type, spec.id))
                EXPECT_EQ (count, 0) << VondEffects::typeName (type) << " " << spec.id << " is edited by " << where;
            else
                EXPECT_EQ (count, 1) << VondEffects::typeName (type) << " " << spec.id;
        }
        // The reverse check: a control left from the previous type, or one whose row is gone,
        // fails here.
        for (const auto& key : deep.getControlKeys())
            EXPECT_TRUE (rowIds.count (key) == 1 || displayKeys.count (key) == 1) << VondEffects::typeName (type) << " " << key;
    }
}

TEST (DeepEditPanel, SameSlotAndTypeKeepTheControlsAndANewOneRebuilds)
{
    DeepEditRig rig;
    auto& deep = rig.show (Type::afterimageDelay, 2);
    // A tab other than the first is chosen so that a silent reset to 0 would show.
    deep.selectTab (2);
    // The address stands for identity: the same first control after setSlot means that nothing was
    // rebuilt.
    auto* first = deep.getControls().front().get();
    deep.setSlot (2);
    EXPECT_EQ (deep.getControls().front().get(), first);
    EXPECT_EQ (deep.getCurrentTab(), 2) << "the tab is kept";

    // The slot number stays 2 but its type changes, so setSlot must compare the type as well as
    // the slot. The new type starts at tab 0.
    rig.processor.setSlotType (2, Type::comb, false);
    deep.setSlot (2);
    EXPECT_EQ (deep.getEffectType(), (int) Type::comb);
    EXPECT_EQ (deep.getCurrentTab(), 0);
    EXPECT_EQ (deep.getTitle(), "COMB 2 / DEEP EDIT") << "slot 1 holds the first COMB";

    deep.setSlot (3);
    EXPECT_EQ (deep.getSlot(), 3);
    // Without a number, unlike COMB above: a type gets one when the chain holds it more than once.
    EXPECT_EQ (deep.getTitle(), "CORRODE / DEEP EDIT");
}

TEST (DeepEditPanel, TabsAndTitlesPerType)
{
    DeepEditRig rig;
    struct Case { Type type; const char* title; juce::StringArray tabs; };
    // The number counts equal types from the first slot on, and the types are shown in slot 0,
    // hence the 1. The part after the slash can depend on a parameter, as for the TIME SLICER and
    // the MULTIBAND PANNER.
    const Case cases[] = {
        { Type::comb, "COMB 1 / DEEP EDIT", {} },   // slot 1 holds a second COMB
        { Type::ratchet, "RATCHET 1 / DEEP EDIT", { "CORE", "PROGRESSION" } },
        { Type::afterimageDelay, "AFTERIMAGE DELAY 1 / DEEP EDIT", { "CORE", "CHARACTER", "GATE" } },
        { Type::nullspaceReverb, "NULLSPACE REVERB 1 / DEEP EDIT", { "CORE", "GRAVITY", "GATE" } },
        { Type::spectralDoppler, "SPECTRAL DOPPLER / DEEP EDIT", {} },
        { Type::barberpolePhaser, "BARBERPOLE PHASER / DEEP EDIT", { "CORE", "TIMING" } },
        { Type::granularDelay, "GRANULAR DELAY / DEEP EDIT", {} },
        { Type::tranceGate, "TRANCE GATE / DEEP EDIT", {} },
        { Type::timeSlicer, "TIME SLICER / HARD MICRO-SLICE", {} },
        { Type::multibandPanner, "MULTIBAND PANNER / 1 BAND", {} },
    };
    for (const auto& c : cases)
    {
        auto& deep = rig.show (c.type);
        EXPECT_EQ (deep.getTitle(), c.title);
        ASSERT_EQ (deep.getTabCount(), c.tabs.size()) << c.title;
        // Goes through all three buttons even for types with fewer tabs, because buttons left over
        // from the type before must be hidden.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (deep.tabButtons[(size_t) i].isVisible(), i < c.tabs.size()) << c.title << " tab " << i;
            if (i < c.tabs.size())
                EXPECT_EQ (deep.tabButtons[(size_t) i].getButtonText(), c.tabs[i]) << c.title;
        }
    }
    // In slot 4 this is the second VOWEL, so the count has to take in the slots before it.
    const auto title = rig.show (Type::vowel, 4).getTitle();
    EXPECT_EQ (title, "VOWEL 2 / DEEP EDIT");
}

TEST (DeepEditLayout, HeaderBoundsPerType)
{
    DeepEditRig rig;
    {
        auto& deep = rig.show (Type::comb);
        EXPECT_EQ (deep.diceButton->getBounds(), R (1149, 9, 42, 38));
        // The body keeps 7 px free at the sides and below: 7 + 1186 = 1193 of 1200, and 49 + 200 =
        // 249 of 256.
        EXPECT_EQ (deep.viewport.getBounds(), R (7, 49, 1186, 200));
    }
    {
        auto& deep = rig.show (Type::ratchet);
        // Tabs are packed to the right, 102 px wide with gaps of 6. One more tab therefore moves
        // the first by 108, from 926 here to 818 for the three of AFTERIMAGE DELAY.
        EXPECT_EQ (deep.tabButtons[0].getBounds(), R (926, 11, 102, 34));
        EXPECT_EQ (deep.tabButtons[1].getBounds(), R (1034, 11, 102, 34));
    }
    {
        auto& deep = rig.show (Type::afterimageDelay);
        EXPECT_EQ (deep.tabButtons[0].getBounds(), R (818, 11, 102, 34));
        EXPECT_EQ (deep.pingPongToggle->getBounds(), R (282, 11, 112, 34));
        // The extra 8 px go upwards: 3 + 42 and 11 + 34 both end at 45, so the two toggles share a
        // lower edge.
        EXPECT_EQ (deep.delayFreezeToggle->getBounds(), R (400, 3, 112, 42)) << "a learnable header toggle is 8 px taller";
    }
    {
        auto& deep = rig.show (Type::nullspaceReverb);
        // These two toggles belong to tabs: neither shows on the first, FREEZE shows on the second
        // and GATE ENABLED on the third.
        EXPECT_FALSE (deep.freezeToggle->isVisible());
        EXPECT_FALSE (deep.gateEnabledToggle->isVisible());
        deep.selectTab (1);
        EXPECT_TRUE (deep.freezeToggle->isVisible());
        EXPECT_FALSE (deep.gateEnabledToggle->isVisible());
        deep.selectTab (2);
        EXPECT_FALSE (deep.freezeToggle->isVisible());
        EXPECT_EQ (deep.gateEnabledToggle->getBounds(), R (299, 3, 112, 42));
    }
    {
        auto& deep = rig.show (Type::multibandPanner);
        EXPECT_FALSE (deep.diceButton->isVisible());
        // Without the dice the buttons run up to 1088 + 102 = 1190, the space the dice would
        // otherwise take.
        EXPECT_EQ (deep.contextButtons[1].getBounds(), R (1088, 11, 102, 34));
        EXPECT_EQ (deep.contextButtons[0].getBounds(), R (980, 11, 102, 34));
        EXPECT_EQ (deep.contextCombo.getBounds(), R (277, 11, 150, 34));
    }
    {
        auto& deep = rig.show (Type::timeSlicer);
        EXPECT_EQ (deep.contextButtons[1].getBounds(), R (1060, 11, 84, 34));
        EXPECT_EQ (deep.contextButtons[0].getBounds(), R (970, 11, 84, 34));
        // The panel picks up an engine change from its poll, so the header is laid out again in
        // the tick and not at the set.
        rig.set ("engine", 1.0f);
        rig.tick();
        EXPECT_FALSE (deep.diceButton->isVisible());
        EXPECT_EQ (deep.contextButtons[1].getBounds(), R (1106, 11, 84, 34)) << "46 px to the right without the dice";
        EXPECT_EQ (deep.contextButtons[0].getBounds(), R (1016, 11, 84, 34));
    }
    {
        auto& deep = rig.show (Type::barberpolePhaser);
        EXPECT_EQ (deep.tabButtons[0].getBounds(), R (926, 11, 102, 34));
        EXPECT_EQ (deep.contextCombo.getBounds(), R (277, 11, 150, 34));
    }
    {
        auto& deep = rig.show (Type::tranceGate);
        // Ends at 1034 + 110 = 1144, just left of the dice, and the pattern buttons end 5 px
        // before it, at 975 + 54 = 1029.
        EXPECT_EQ (deep.autoRandomButton->getBounds(), R (1034, 11, 110, 34));
        EXPECT_EQ (deep.patternButtons[3]->getBounds(), R (975, 12, 54, 32));
        // Three steps of 58 px, 54 for a button and 4 for the gap, separate the first pattern
        // button from the last: 975 - 174 = 801.
        EXPECT_EQ (deep.patternButtons[0]->getBounds(), R (801, 12, 54, 32));
        EXPECT_EQ (deep.modeButtons[0].getBounds(), R (251, 12, 49, 32));
        EXPECT_EQ (deep.modeButtons[3].getBounds(), R (433, 12, 99, 32));
    }
    // Under 56 px high the header takes the whole inner height and the body none; nothing negative.
    for (const auto c : { std::pair { 50, R (1149, 9, 42, 32) }, std::pair { 10, R (1149, 9, 42, 0) } })
    {
        // The margins take 14 px, and the dice sits 2 px inside the header at top and bottom. A
        // height of 50 leaves 36 and a dice of 32; a full header of 42 gives the usual 38. At a
        // height of 10 nothing is left, and the result must stop at 0.
        DeepEditRig small (1200, c.first);
        small.show (Type::comb);
        EXPECT_EQ (small.editor->diceButton->getBounds(), c.second) << c.first;
        EXPECT_EQ (small.editor->viewport.getHeight(), 0) << c.first;
    }
}

TEST (DeepEditLayout, GridColumnsByWidth)
{
    struct Case { int width; int cell; juce::Point<int> fourth; };
    // The widths 407 and 408 lie on either side of a rounding step, where one more pixel widens
    // the cells from 123 to 124. Both have three columns, so the fourth control starts a new row
    // at x = 5. At 1104 it stays in the first row, at 5 + 3 x 118 = 359.
    for (const auto c : { Case { 407, 123, { 5, 178 } }, Case { 408, 124, { 5, 178 } }, Case { 1104, 118, { 359, 12 } } })
    {
        DeepEditRig rig (c.width, 256);
        auto& deep = rig.show (Type::bufferShuffler);
        // Hidden controls are left out first, so neighbours in this list are neighbours in the
        // grid.
        std::vector<juce::Component*> shown;
        for (auto& control : deep.getControls())
            if (control->isVisible())
                shown.push_back (control.get());
        ASSERT_GE (shown.size(), 9u);
        EXPECT_EQ (shown[1]->getX() - shown[0]->getX(), c.cell) << c.width;
        // Each control is 10 px narrower than its cell, 5 on either side, which is why the first
        // column starts at x = 5.
        EXPECT_EQ (shown[0]->getWidth(), c.cell - 10) << c.width;
        EXPECT_EQ (shown[3]->getPosition(), c.fourth) << c.width;
    }
    // Narrower than 324 px the content stays 300 px wide and cells keep 118 px.
    DeepEditRig narrow (300, 256);
    narrow.show (Type::bufferShuffler);
    EXPECT_EQ (narrow.editor->content.getWidth(), 300);
    // The least cell width of 118 minus the same 10 px.
    EXPECT_EQ (narrow.editor->getControls().front()->getWidth(), 108);
}

TEST (DeepEditLayout, LayoutsOfTheirOwn)
{
    DeepEditRig rig;
    // The key must name an existing control, since the pointer is used unchecked.
    auto bounds = [&rig] (const char* key) { return rig.control (key)->getBounds(); };

    rig.show (Type::apertureFilter);
    // TYPE and SLOPE share a column: 12 + 66 = 78, and 14 px further down SLOPE starts at 92. The
    // knobs beside them have a column each and use the full height.
    EXPECT_EQ (bounds ("type"), R (6, 12, 139, 66));
    EXPECT_EQ (bounds ("slope"), R (6, 92, 139, 66));
    EXPECT_EQ (bounds ("mix"), R (159, 12, 136, 150));
    EXPECT_EQ (bounds ("cutoff"), R (303, 12, 136, 150));

    rig.show (Type::afterimageDelay);
    // These settings bring up the dependent controls, which the tick must show before their places
    // can be read.
    rig.set ("bbd", 1.0f);
    rig.set ("gateEnabled", 1.0f);
    rig.set ("gateMode", 1.0f);
    rig.tick();
    rig.editor->selectTab (1);
    // STAGES sits below BBD in one column, at 12 + 66 + 12 = 90, while the controls around them
    // take the full 166 px.
    EXPECT_EQ (bounds ("bbdStages").getX(), bounds ("bbd").getX());
    EXPECT_EQ (bounds ("bbd").getY(), 12);
    EXPECT_EQ (bounds ("bbd").getHeight(), 66);
    EXPECT_EQ (bounds ("bbdStages").getY(), 90);
    EXPECT_EQ (bounds ("bbdAge").getHeight(), 166);
    rig.editor->selectTab (2);
    EXPECT_EQ (bounds ("gateCutoff").getX(), bounds ("gateMode").getX());
    EXPECT_EQ (bounds ("gateMode").getHeight(), 68);
    EXPECT_EQ (bounds ("gateCutoff").getY(), 92);
    EXPECT_EQ (bounds ("gateRepeats").getHeight(), 166);

    // Expected place of one control, relative to the scrolled content and not to the panel.
    struct Placement { const char* key; R bounds; };
    struct Case
    {
        // A case shows the type, sets its parameters, runs one tick and then opens the tab. One
        // rig serves all cases, so a layout that depends on a parameter names its value itself.
        Type type;
        std::vector<std::pair<const char*, float>> settings;
        int tab;
        std::vector<Placement> placements;
    };
    // Columns are 8 px apart: with 121 px columns the third TIME SLICER control starts at 6 + 2 x
    // 129 = 264, and with 137 px ones the eighth at 6 + 7 x 145 = 1021. Wide parts end at 1164:
    // 470 + 694 for the pattern, 822 + 342 for the control at its lower right and 669 + 495 for
    // the phase displays.
    const Case cases[] = {
        { Type::granularDelay, {}, 0, { { "mix", R (6, 12, 108, 166) }, { "delay", R (122, 12, 108, 166) } } },
        { Type::multibandPanner, {}, 0, { { "mix", R (6, 12, 186, 150) }, { "pan", R (200, 12, 186, 150) } } },
        { Type::timeSlicer, { { "engine", 0.0f } }, 0, { { "mix", R (6, 12, 121, 150) }, { "slices", R (264, 12, 121, 150) } } },
        { Type::timeSlicer, { { "engine", 1.0f } }, 0,
          { { "mix", R (6, 12, 137, 150) }, { "division", R (151, 14, 137, 68) }, { "window", R (151, 92, 137, 68) },
            { "decelAccel", R (296, 12, 137, 150) }, { "stereoSpread", R (1021, 12, 137, 150) } } },
        { Type::tranceGate, {}, 0,
          { { "mix", R (6, 12, 140, 150) }, { "division", R (154, 12, 140, 54) }, { "patternLength", R (154, 68, 140, 54) },
            { "smooth", R (302, 12, 140, 150) }, { "__pattern", R (470, 8, 694, 112) }, { "stepLength", R (470, 126, 342, 60) },
            { "depth", R (822, 126, 342, 60) } } },
        { Type::barberpolePhaser, {}, 0,
          { { "__phaseDisplayCore", R (669, 12, 495, 176) }, { "mix", R (6, 12, 121, 150) }, { "spread", R (522, 12, 121, 150) } } },
        { Type::barberpolePhaser, { { "timing", 0.0f } }, 1,
          { { "__phaseDisplayTiming", R (669, 12, 495, 176) }, { "timing", R (6, 14, 210, 66) }, { "rate", R (224, 12, 210, 150) } } },
    };
    for (const auto& c : cases)
    {
        rig.show (c.type);
        for (const auto& [key, value] : c.settings)
            rig.set (key, value);
        rig.tick();
        rig.editor->selectTab (c.tab);
        for (const auto& placement : c.placements)
        {
            // A hidden control may still hold bounds from an earlier layout, so being shown is a
            // condition for comparing them.
            ASSERT_TRUE (rig.shows (placement.key)) << VondEffects::typeName (c.type) << " " << placement.key;
            EXPECT_EQ (bounds (placement.key), placement.bounds) << VondEffects::typeName (c.type) << " " << placement.key;
        }
    }
    // Relies on the last case above having left the BARBERPOLE PHASER on its second tab.
    EXPECT_FALSE (rig.shows ("__phaseDisplayCore")) << "only the current tab's display shows";
}

TEST (DeepEditVisibility, RulesFollowTheParametersWithinOneTick)
{
    struct Setting { const char* key; float value; };
    struct Case
    {
        // Keys missing from both lists are not checked, so a row needs to name just the controls
        // that its settings affect.
        Type type;
        std::vector<Setting> settings;
        std::vector<const char*> shown, hidden;
    };
    // Mostly pairs that swap places: timing 1 trades a free rate or time for a division, and gate
    // mode 1 shows repeats where mode 2 shows a time. The engine and mode rows stay hidden in
    // either state, since the context buttons in the header set them.
    const Case cases[] = {
        { Type::ratchet, { { "timing", 0 }, { "trigger", 0 } }, { "rate", "threshold" }, { "division" } },
        { Type::ratchet, { { "timing", 1 }, { "trigger", 1 } }, { "division" }, { "rate", "threshold" } },
        { Type::afterimageDelay, { { "gateEnabled", 0 }, { "bbd", 0 } }, { "gateEnabled" }, { "gateMode", "gateRepeats", "gateTime", "gateRelease", "gateCutoff", "bbdAge" } },
        { Type::afterimageDelay, { { "gateEnabled", 1 }, { "gateMode", 1 }, { "bbd", 1 } }, { "gateRepeats", "gateRelease", "gateCutoff", "bbdAge", "bbdClock" }, { "gateTime" } },
        { Type::afterimageDelay, { { "gateEnabled", 1 }, { "gateMode", 2 }, { "timing", 1 } }, { "gateTime", "division" }, { "gateRepeats", "time" } },
        { Type::nullspaceReverb, { { "gateEnabled", 1 }, { "gateTiming", 1 } }, { "gateDivision", "gateHold" }, { "gateLength" } },
        { Type::nullspaceReverb, { { "gateEnabled", 0 } }, {}, { "gateHold", "gateRetrigger", "gateLength", "gateDivision" } },
        { Type::flange, { { "timing", 1 } }, { "division" }, { "rate" } },
        { Type::pitchShifter, { { "algorithm", 1 } }, {}, { "window" } },
        { Type::pitchShifter, { { "algorithm", 0 } }, { "window" }, {} },
        { Type::beatRepeater, { { "timing", 1 } }, { "division" }, { "length" } },
        { Type::timeSlicer, { { "engine", 0 } }, { "slices", "crossfade" }, { "engine", "grainSize", "overlap" } },
        { Type::multibandPanner, { { "mode", 0 } }, { "pan", "side" }, { "mode", "panLaw", "lowPan", "linkLowMid" } },
        { Type::multibandPanner, { { "mode", 1 } }, { "lowPan", "linkMidHigh", "msBalance" }, { "pan", "output" } },
    };
    DeepEditRig rig;
    for (const auto& c : cases)
    {
        auto& deep = rig.show (c.type);
        for (const auto& s : c.settings)
            rig.set (s.key, s.value);
        // A single tick must be enough to apply all the rules, even when several parameters
        // changed together.
        rig.tick();
        // A control counts as shown when it shows on any of the type's tabs.
        auto shownOnSomeTab = [&] (const char* key)
        {
            bool any = false;
            // A type without tabs reports a count of 0, so at least one round is forced; otherwise
            // its controls would all count as hidden.
            for (int tab = 0; tab < juce::jmax (1, deep.getTabCount()); ++tab)
            {
                deep.selectTab (tab);
                any = any || rig.shows (key);
            }
            // Goes back to the first tab, so each key starts from the same state.
            deep.selectTab (0);
            return any;
        };
        for (auto* key : c.shown)
            EXPECT_TRUE (shownOnSomeTab (key)) << VondEffects::typeName (c.type) << " " << key;
        for (auto* key : c.hidden)
        {
            // Hidden must not mean missing: the control has to exist, or the check below would
            // pass for a misspelt key.
            ASSERT_NE (rig.control (key), nullptr) << key;
            EXPECT_FALSE (shownOnSomeTab (key)) << VondEffects::typeName (c.type) << " " << key;
        }
    }
}

TEST (DeepEditDice, NudgeAndRandomiseAreOneNamedStepAndALockedSlotIsLeftAlone)
{
    DeepEditRig rig;
    auto& p = rig.processor;
    auto& deep = rig.show (Type::comb, 1);
    // The amounts are kept per slot, so index 1 belongs to the slot shown above. The left one
    // drives the nudge and the right one the randomising.
    p.randomProfile.deepLeft[1] = 0.5f;
    p.randomProfile.deepRight[1] = 1.0f;
    // A fixed seed makes the random results the same on every run.
    p.messageRandom.setSeed (1234);

    const auto before = rig.get ("feedback");
    rig.freshHistory();
    DeepEditRig::click (*deep.diceButton);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Nudge COMB");
    EXPECT_NE (rig.get ("feedback"), before);
    rig.rightClick (*deep.diceButton);
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Randomise COMB");
    // Undoing once must uncover the nudge again, which proves that each click is a step of its own
    // even though many parameters change in it.
    p.undoManager.undo();
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Nudge COMB");

    VondTest::setPlain (p, VondEffects::slotLockIdRef (1), 1.0f);
    // Comes after the lock is set, so the lock's own change cannot make canUndo true below.
    rig.freshHistory();
    const auto locked = rig.get ("feedback");
    DeepEditRig::click (*deep.diceButton);
    rig.rightClick (*deep.diceButton);
    EXPECT_FALSE (p.undoManager.canUndo());
    EXPECT_EQ (rig.get ("feedback"), locked);

    // A nudge of amount 0 still lifts a value below its minimum: a RATCHET count of 1 becomes 2.
    auto& ratchet = rig.show (Type::ratchet, 7);
    // With an amount of 0 no random movement is left, so the step from 1 to 2 comes from the lower
    // limit alone. The amount is set at index 7 because this RATCHET is in slot 7.
    p.randomProfile.deepLeft[7] = 0.0f;
    rig.set ("count", 1.0f);
    DeepEditRig::click (*ratchet.diceButton);
    EXPECT_EQ (rig.get ("count"), 2.0f);

    // The tooltip is chosen by type, so the second line checks that the general text returns after
    // TRANCE GATE.
    EXPECT_TRUE (rig.show (Type::tranceGate).diceButton->getTooltip().startsWith ("Trance Gate Deep Edit randomisation"));
    EXPECT_TRUE (rig.show (Type::comb).diceButton->getTooltip().startsWith ("The Deep Edit dice"));
}

TEST (DeepEditContext, TimeSlicerEngineSwitch)
{
    DeepEditRig rig;
    auto& deep = rig.show (Type::timeSlicer);
    // The dice shows that the panel starts in the hard-slice engine; the click below would
    // otherwise change nothing.
    ASSERT_TRUE (deep.diceButton->isVisible());
    rig.freshHistory();
    DeepEditRig::click (deep.contextButtons[1]);
    // The parameter changes within the click, while the title and the visible controls are looked
    // at after a tick because they follow the poll.
    EXPECT_EQ (rig.get ("engine"), 1.0f);
    EXPECT_TRUE (rig.processor.undoManager.canUndo());
    rig.tick();
    EXPECT_EQ (deep.getTitle(), "TIME SLICER / GRANULAR");
    EXPECT_FALSE (rig.shows ("slices"));
    EXPECT_TRUE (rig.shows ("grainSize"));
    EXPECT_FALSE (deep.diceButton->isVisible());
    EXPECT_TRUE (deep.contextButtons[1].getToggleState());
    EXPECT_FALSE (deep.contextButtons[0].getToggleState());

    // The way back matters as well: the dice has to reappear with the hard-slice title.
    DeepEditRig::click (deep.contextButtons[0]);
    rig.tick();
    EXPECT_EQ (deep.getTitle(), "TIME SLICER / HARD MICRO-SLICE");
    EXPECT_TRUE (deep.diceButton->isVisible());
}

TEST (DeepEditContext, ALitContextButtonStaysLitWhenClicked)
{
    DeepEditRig rig;
    auto& deep = rig.show (Type::multibandPanner);
    rig.set ("mode", 1.0f);
    // The button is lit by the poll here and not by a click, so the parameter and the light agree
    // before the test begins.
    rig.tick();
    ASSERT_TRUE (deep.contextButtons[1].getToggleState());
    DeepEditRig::click (deep.contextButtons[1]);
    // Checked before the tick too, because the poll would light the button again and so hide that
    // the click had turned it off.
    EXPECT_TRUE (deep.contextButtons[1].getToggleState());
    rig.tick();
    EXPECT_TRUE (deep.contextButtons[1].getToggleState());
    EXPECT_FALSE (deep.contextButtons[0].getToggleState());
    EXPECT_EQ (rig.get ("mode"), 1.0f);
}

TEST (DeepEditGranular, TimingRightClickRebuildsOnTheNextTick)
{
    DeepEditRig rig;
    auto& deep = rig.show (Type::granularDelay);
    auto* knob = dynamic_cast<MurvSlider*> (rig.control ("delay"));
    ASSERT_NE (knob, nullptr);
    EXPECT_EQ (knob->slider.getMidiLearnParameterId(), juce::String()) << "the delay knob never learns";
    rig.freshHistory();
    // The press goes to the inner slider, the part that handles it, and not to the surrounding
    // control.
    rig.rightClick (knob->slider);
    EXPECT_EQ (rig.get ("timing"), 1.0f);
    EXPECT_EQ (rig.processor.undoManager.getUndoDescription(), "Granular Delay timing");
    // Rebuilding here would destroy the slider while its own mouse call is still running, and the
    // release would then go to a dead component. The change therefore waits for the poll.
    EXPECT_EQ (rig.control ("delay"), knob) << "not rebuilt inside the press";

    rig.tick();
    // Fetched anew, since the old pointer must not be used once the panel has rebuilt its
    // controls.
    auto* synced = dynamic_cast<MurvSlider*> (rig.control ("delay"));
    ASSERT_NE (synced, nullptr);
    EXPECT_NE (synced, knob);
    // The rebuilt knob counts through divisions instead of times: position 0 reads as a note
    // length, and typing is turned off.
    EXPECT_TRUE (synced->slider.getTextFromValue (0.0).startsWith ("1/64"));
    EXPECT_FALSE (synced->slider.isTextBoxEditable());
    // Names the base class so that its stored text is read, whatever an override in the slider
    // would return.
    EXPECT_TRUE (synced->slider.juce::SettableTooltipClient::getTooltip().startsWith ("Delay selects a host-synchronised division"));
}

TEST (DeepEditPanner, BandLinkFollower)
{
    DeepEditRig rig;
    auto& deep = rig.show (Type::multibandPanner);
    // Puts the three pans into one text with three decimals, so float errors disappear and a
    // failure shows all the bands together.
    auto pans = [&rig] { return juce::String (rig.get ("lowPan"), 3) + " " + juce::String (rig.get ("midPan"), 3) + " " + juce::String (rig.get ("highPan"), 3); };
    // Writes the three values with no tick between them, so the next poll sees them as one change.
    auto setPans = [&rig] (float low, float mid, float high)
    {
        rig.set ("lowPan", low);
        rig.set ("midPan", mid);
        rig.set ("highPan", high);
    };
    rig.set ("mode", 1.0f);
    rig.set ("linkLowMid", 1.0f);
    rig.set ("linkMidHigh", 1.0f);
    setPans (0.0f, 0.2f, 1.0f);
    // Lets the follower settle on these pans, so the next difference it finds is the move made by
    // the test.
    rig.tick();
    rig.tick();

    // Both links: the dragged mid moves both neighbours; a pan at the end stays there.
    rig.set ("midPan", 0.3f);
    // The mid moved by 0.3 - 0.2 = 0.1, so the low goes from 0 to 0.1. The high would reach 1.1
    // and is held at 1.
    rig.tick();
    EXPECT_EQ (pans(), "0.100 0.300 1.000");

    // Turning a link on moves nothing at that tick; later moves are followed.
    rig.set ("linkMidHigh", 0.0f);
    rig.set ("linkLowMid", 0.0f);
    rig.tick();
    // The mid moves by 0.2 in the same interval in which the link goes on. The low must stay at
    // 0.1, since the move began unlinked.
    rig.set ("midPan", 0.5f);
    rig.set ("linkLowMid", 1.0f);
    rig.tick();
    EXPECT_EQ (pans(), "0.100 0.500 1.000");
    // Now the link was already on at the last tick, so the same 0.1 is added to the low: 0.1
    // becomes 0.2. The other link is off and the high stays where it is.
    rig.set ("midPan", 0.6f);
    rig.tick();
    EXPECT_EQ (pans(), "0.200 0.600 1.000");

    // A load shown through setSlot is not read as a drag.
    rig.set ("linkMidHigh", 1.0f);
    setPans (-0.5f, 0.0f, 0.5f);
    rig.tick();
    rig.tick();
    setPans (0.2f, 0.2f, 0.2f);
    // Same slot and same type, so the controls are kept, but the remembered pans must still be
    // renewed. Otherwise the jump from -0.5, 0 and 0.5 would be followed as if a band had been
    // dragged.
    deep.setSlot (0);
    rig.tick();
    EXPECT_EQ (pans(), "0.200 0.200 0.200");

    // Nor are changes made while the panel was hidden.
    deep.setVisible (false);
    // The rig calls the poll directly, so it runs even while the panel is hidden and must leave
    // the pans alone then.
    rig.tick();
    setPans (-0.4f, 0.0f, 0.4f);
    rig.tick();
    // Showing the panel must start from the present pans: set against the old 0.2, a mid of 0
    // would look like a move of -0.2 and could shift its linked neighbours.
    deep.setVisible (true);
    rig.tick();
    EXPECT_EQ (pans(), "-0.400 0.000 0.400");
}
