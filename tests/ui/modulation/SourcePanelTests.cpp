/*
 * Builds LFO and motion panels on a ModulationRig and checks their layout, their timing modes and
 * what their controls write to the parameters. A test sets parameters through the rig, sizes the
 * panel, then reads bounds and button states, or fires a control and reads the parameter back. A
 * parameter change reaches a panel either through a direct call to its update method or by pumping
 * the message loop until the panel notices it. The undo checks need a cleared history before the
 * edit and a copyState before the undo.
 */
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "ui/UiTestSupport.h"
#include "ui/modulation/LfoPanel.h"
#include "ui/modulation/MotionPanel.h"
#include "ui/modulation/ModulationTestRig.h"
#include "ui/theme/ThemeTestSupport.h"

#include <gtest/gtest.h>

using namespace VondParameters;
using VondUiTest::ModulationRig;

namespace
{
// The expected rectangles below are worked out for this size, so a change here means new numbers
// in both layout tests.
constexpr int panelWidth = 1182, panelHeight = 507;

// The theme manager is one shared object, so a setting changed in one test would still hold in the
// next. TearDown therefore puts the default settings back.
class SourcePanels : public VondUiTest::ThemeTest
{
protected:
    void TearDown() override
    {
        theme->settings = VondTheme::Settings {};
        ThemeTest::TearDown();
    }

    juce::SharedResourcePointer<VondTheme::Manager> theme;
};

// Allows a difference of 3 per channel for blending and rounding in the renderer. Alpha is not
// compared.
bool near (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) <= 3 && std::abs (a.getGreen() - b.getGreen()) <= 3
           && std::abs (a.getBlue() - b.getBlue()) <= 3;
}
} // namespace

// In Free the rate slider fills the space that the division and feel boxes share in Sync: 574 +
// 564 = 1138, and 574 + 282 + 282 = 1138. The second row ends at 1166 in both modes.
TEST_F (SourcePanels, LfoPanelLaysOutFreeAndSyncTiming)
{
    ModulationRig rig;
    rig.setPlain (lfoMode[0], 0.0f);   // the first three LFOs start in Sync
    LfoPanel panel (rig.tree(), *rig.processor, 0, *rig.history);
    panel.setSize (panelWidth, panelHeight);

    using R = juce::Rectangle<int>;
    EXPECT_EQ (panel.lockButton->getBounds(), R (1142, 10, 28, 28));
    EXPECT_TRUE (panel.rateSlider.isVisible());
    EXPECT_FALSE (panel.divisionCombo.isVisible() || panel.feelCombo.isVisible() || panel.syncPhaseButton.isVisible()
                  || panel.runStoppedToggle.isVisible());
    EXPECT_EQ (panel.timingCombo.getBounds(), R (292, 10, 282, 54));
    EXPECT_EQ (panel.rateSlider.getBounds(), R (574, 10, 564, 54));
    EXPECT_EQ (panel.smoothSlider.getBounds(), R (474, 70, 232, 58));
    EXPECT_EQ (panel.unipolarToggle.getBounds(), R (712, 78, 220, 42));
    EXPECT_EQ (panel.retriggerToggle.getBounds(), R (944, 78, 222, 42));

    rig.setPlain (lfoMode[0], 1.0f);
    // Called directly so that the check does not depend on the panel's own polling, which the next
    // test covers.
    panel.updateTimingVisibility();
    EXPECT_FALSE (panel.rateSlider.isVisible() || panel.retriggerToggle.isVisible());
    EXPECT_EQ (panel.divisionCombo.getBounds(), R (574, 10, 282, 54));
    EXPECT_EQ (panel.feelCombo.getBounds(), R (856, 10, 282, 54));
    EXPECT_EQ (panel.syncPhaseButton.getBounds(), R (788, 78, 181, 42));
    EXPECT_EQ (panel.runStoppedToggle.getBounds(), R (981, 78, 185, 42));

    // The LIVE OUTPUT strip is hidden by default; shown, it moves the rest down by 36 px.
    EXPECT_TRUE (panel.getLiveOutputBounds().isEmpty());
    EXPECT_EQ (panel.rateModulation.label.getBounds(), R (13, 134, 1156, 20));
    EXPECT_EQ (panel.rateModulation.checkboxes[0].getBounds(), R (11, 156, 143, 26));
    EXPECT_EQ (panel.scope.getBounds(), R (16, 194, 1150, 299));
    EXPECT_TRUE (panel.scope.isVisible());

    theme->settings.hideLfoLiveOutput = false;
    // The setting is a plain field write, so the panel is told by hand before the new bounds are
    // read. The scope moves from 194 to 230 and shrinks from 299 to 263, which keeps its bottom
    // edge at 493.
    panel.themeChanged();
    EXPECT_EQ (panel.getLiveOutputBounds(), R (25, 138, 1132, 26));
    EXPECT_EQ (panel.rateModulation.label.getY(), 170);
    EXPECT_EQ (panel.scope.getBounds(), R (16, 230, 1150, 263));

    // At full width the scope is 32 px narrower than the panel. The same margins would leave it 79
    // px here, and the panel hides it instead.
    panel.setSize (111, panelHeight);
    EXPECT_FALSE (panel.scope.isVisible());
}

TEST_F (SourcePanels, LfoPanelFollowsAnOutsideTimingChangeWithinOneTick)
{
    ModulationRig rig;
    // LFO 4 is not among those that start in Sync, so it needs no switch to Free first.
    LfoPanel panel (rig.tree(), *rig.processor, 3, *rig.history);
    panel.setSize (panelWidth, panelHeight);
    rig.setPlain (lfoMode[3], 1.0f);   // as undo or a preset would, without a gesture
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return panel.divisionCombo.isVisible(); }, 500));
    EXPECT_FALSE (panel.rateSlider.isVisible());
    // The position shows that the panel was laid out again for Sync, not merely that the boxes
    // were made visible.
    EXPECT_EQ (panel.feelCombo.getX(), 856);
}

// The button steps through three pairs of playback sync and retrigger: (1, 0) to (0, 1) to (0, 0)
// and back to (1, 0). One click can change two parameters, and a single undo has to restore both.
TEST_F (SourcePanels, SyncPhaseButtonCyclesAsOneStepPerClick)
{
    ModulationRig rig;
    rig.setPlain (lfoMode[1], 0.0f);
    LfoPanel panel (rig.tree(), *rig.processor, 1, *rig.history);
    panel.setSize (panelWidth, panelHeight);

    // Free timing: the hidden button does nothing.
    rig.clearUndo();
    // Calling the callback directly gets past the button being hidden, so the callback itself has
    // to check the timing mode.
    panel.syncPhaseButton.onClick();
    EXPECT_FALSE (rig.processor->undoManager.canUndo());
    EXPECT_EQ (rig.plain (lfoPlaybackSync[1]), 1.0f);

    rig.setPlain (lfoMode[1], 1.0f);
    panel.updateTimingVisibility();
    struct Step { const char* text; bool toggled; float playbackSync, retrigger; };
    const Step steps[] = { { "NOTE RETRIGGER", true, 0.0f, 1.0f }, { "CONTINUOUS", false, 0.0f, 0.0f },
                           { "PLAYBACK SYNC", true, 1.0f, 0.0f } };
    EXPECT_EQ (panel.syncPhaseButton.getButtonText(), "PLAYBACK SYNC");
    EXPECT_TRUE (panel.syncPhaseButton.getToggleState());
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.text);
        const auto playbackSyncBefore = rig.plain (lfoPlaybackSync[1]), retriggerBefore = rig.plain (lfoRetrigger[1]);
        // Empties the history so that the undo below can take back nothing but this click.
        rig.clearUndo();
        panel.syncPhaseButton.onClick();
        EXPECT_EQ (panel.syncPhaseButton.getButtonText(), step.text);
        EXPECT_EQ (panel.syncPhaseButton.getToggleState(), step.toggled);
        EXPECT_EQ (rig.plain (lfoPlaybackSync[1]), step.playbackSync);
        EXPECT_EQ (rig.plain (lfoRetrigger[1]), step.retrigger);

        // The parameter tree takes over parameter changes on a timer, and copyState makes it do so
        // at once. Without it, undo could run before the click has reached the history.
        rig.processor->apvts.copyState();
        rig.processor->undoManager.undo();
        EXPECT_EQ (rig.plain (lfoPlaybackSync[1]), playbackSyncBefore);
        EXPECT_EQ (rig.plain (lfoRetrigger[1]), retriggerBefore);
        // Redo puts the step back so that the next round starts from it. The refresh is needed
        // because undo and redo change the parameters without going through the button.
        rig.processor->undoManager.redo();
        panel.refreshSyncPhaseBehaviour();
    }
}

TEST_F (SourcePanels, PlaybackSyncWinsOnlyWhenAnEditLeavesBothOn)
{
    // The user switches to Sync with Playback Sync and Note Retrigger on: the retrigger write is
    // part of that step.
    {
        ModulationRig rig;
        rig.setPlain (lfoMode[0], 0.0f);
        LfoPanel panel (rig.tree(), *rig.processor, 0, *rig.history);
        panel.setSize (panelWidth, panelHeight);
        // In Free both flags may be on together, so this write stays until the mode changes.
        rig.setPlain (lfoRetrigger[0], 1.0f);
        rig.clearUndo();
        // Item id 2 is Sync and stores the value 1. The synchronous notification runs the handler
        // inside this call, so both parameters can be read straight after it.
        panel.timingCombo.box.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (rig.plain (lfoMode[0]), 1.0f);
        EXPECT_EQ (rig.plain (lfoRetrigger[0]), 0.0f);
        rig.processor->apvts.copyState();
        rig.processor->undoManager.undo();
        EXPECT_EQ (rig.plain (lfoMode[0]), 0.0f);
        EXPECT_EQ (rig.plain (lfoRetrigger[0]), 1.0f);
    }

    // A loaded state with both on in Sync is shown as it plays, and nothing is written.
    ModulationRig source;
    // This rig has no panel that could clear the retrigger flag, so the saved state really holds
    // both flags.
    source.setPlain (lfoMode[0], 1.0f);
    source.setPlain (lfoRetrigger[0], 1.0f);
    juce::MemoryBlock state;
    source.processor->getStateInformation (state);

    ModulationRig rig;
    LfoPanel panel (rig.tree(), *rig.processor, 0, *rig.history);
    panel.setSize (panelWidth, panelHeight);
    rig.processor->setStateInformation (state.getData(), (int) state.getSize());
    // A fixed wait, because the test must show that something does not happen. The panel gets time
    // to react to the loaded state and must not write to it.
    VondUiTest::pump (150);
    EXPECT_TRUE (panel.syncPhaseButton.isVisible());
    EXPECT_EQ (panel.syncPhaseButton.getButtonText(), "PLAYBACK SYNC");
    EXPECT_EQ (rig.plain (lfoRetrigger[0]), 1.0f);
    rig.processor->apvts.copyState();
    EXPECT_FALSE (rig.processor->undoManager.canUndo());
}

// The sources count from 0: six LFOs, then Displace 6, Affect 7 and Alter 8. A panel leaves itself
// out, so the boxes from its own position onward stand for a source one higher than their index.
TEST_F (SourcePanels, RateCheckboxesNameTheOtherSourcesAndBindTheirIds)
{
    ModulationRig rig;
    LfoPanel lfo3 (rig.tree(), *rig.processor, 2, *rig.history);
    const juce::StringArray expected { "LFO 1", "LFO 2", "LFO 4", "LFO 5", "LFO 6", "Displace", "Affect", "Alter" };
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ (lfo3.rateModulation.checkboxes[(size_t) k].getButtonText(), expected[k]);
    EXPECT_EQ (lfo3.rateModulation.checkboxes[7].getTooltip(), "Alter can modulate LFO 3 rate. Click to toggle this source.");
    EXPECT_EQ (lfo3.rateModulation.label.getText(), "LFO 3 RATE MODULATION FROM OTHER INTERNAL SOURCES");

    LfoPanel lfo2 (rig.tree(), *rig.processor, 1, *rig.history);
    lfo2.rateModulation.checkboxes[7].setToggleState (true, juce::sendNotificationSync);
    // LFO 2 skips source 1, so its box 7 is source 8, Alter.
    EXPECT_EQ (rig.plain (rateIntermodId (1, 8).toRawUTF8()), 1.0f);

    MotionPanel alter (rig.tree(), *rig.processor, 2, *rig.history);
    EXPECT_EQ (alter.rateModulation.checkboxes[6].getButtonText(), "Displace");
    EXPECT_EQ (alter.rateModulation.checkboxes[7].getButtonText(), "Affect");
    alter.rateModulation.checkboxes[6].setToggleState (true, juce::sendNotificationSync);
    // Alter is itself target 8, the last source, so nothing before it shifts and box 6 is still
    // source 6.
    EXPECT_EQ (rig.plain (rateIntermodId (8, 6).toRawUTF8()), 1.0f);
    EXPECT_TRUE (alter.rateModulation.label.getText().startsWith ("Alter RATE"));
    EXPECT_FALSE (alter.scope.getTooltip().contains ("Settings > UI"));
}

TEST_F (SourcePanels, WanderPanelLaysOutFreeAndSync)
{
    ModulationRig rig;
    rig.setPlain (motionMode[1], 0.0f);
    MotionPanel panel (rig.tree(), *rig.processor, 1, *rig.history);
    panel.setSize (panelWidth, panelHeight);

    using R = juce::Rectangle<int>;
    EXPECT_EQ (panel.lockButton->getBounds(), R (1140, 12, 28, 28));
    EXPECT_EQ (panel.timingCombo.getBounds(), R (12, 12, 374, 58));
    EXPECT_EQ (panel.rateSlider.getBounds(), R (386, 12, 750, 58));
    EXPECT_EQ (panel.unipolarToggle.getBounds(), R (794, 86, 366, 42));
    // Unlike the LFO strip, this one is shown by default. Hiding it further down moves the label
    // up by 36 px, from 178 to 142.
    EXPECT_EQ (panel.getLiveOutputBounds(), R (30, 146, 1122, 26));
    EXPECT_EQ (panel.rateModulation.label.getBounds(), R (15, 178, 1152, 20));

    rig.setPlain (motionMode[1], 1.0f);
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return panel.divisionCombo.isVisible(); }, 500));
    EXPECT_FALSE (panel.rateSlider.isVisible());
    EXPECT_EQ (panel.divisionCombo.getBounds(), R (386, 12, 374, 58));
    // Feel is 2 px wider than division, so that the pair ends at 1136 just as the rate slider
    // does.
    EXPECT_EQ (panel.feelCombo.getBounds(), R (760, 12, 376, 58));

    theme->settings.hideWanderLiveOutput = true;
    panel.themeChanged();
    EXPECT_TRUE (panel.getLiveOutputBounds().isEmpty());
    EXPECT_EQ (panel.rateModulation.label.getY(), 142);

    panel.setSize (115, panelHeight);
    EXPECT_FALSE (panel.scope.isVisible());
}

// The bar runs from x = 30 to 1152 with its centre at 591. At 0.5 it is filled up to about 871, so
// the sample at 852 is cyan while those at 230 and 1052 stay background. At -1 the left half is
// violet.
TEST_F (SourcePanels, WanderLiveOutputBarGrowsFromTheCentre)
{
    ModulationRig rig;
    MotionPanel panel (rig.tree(), *rig.processor, 1, *rig.history);
    panel.setSize (panelWidth, panelHeight);
    const auto bar = panel.getLiveOutputBounds();
    const auto y = bar.getCentreY();
    const juce::Colour background { 0xff080a14 }, cyan { 0xff58cbfd }, violet { 0xffc45cff };

    struct Case { float value; juce::Colour left, right; };
    const Case cases[] = { { 0.5f, background, cyan }, { -1.0f, violet, background }, { 0.0f, background, background } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        // Slot 7 is the live value of the motion panel at index 1, as the six LFOs and the first
        // motion source come before it.
        rig.processor->modSourceValues[7].store (c.value);
        const auto image = VondUiTest::snapshot (panel);
        EXPECT_TRUE (near (image.getPixelAt (bar.getX() + 200, y), c.left));
        EXPECT_TRUE (near (image.getPixelAt (bar.getRight() - 300, y), c.right));
        EXPECT_TRUE (near (image.getPixelAt (bar.getRight() - 100, y), c.value == 0.5f ? background : c.right));
    }
}

// The rows are sorted by length but the parameter keeps its own choice order: 1/1 is choice 0
// although the list begins with 1/64. Storing the row number would select the wrong division.
TEST_F (SourcePanels, WanderDivisionListsByLengthAndStoresTheChoiceIndex)
{
    ModulationRig rig;
    MotionPanel panel (rig.tree(), *rig.processor, 0, *rig.history);
    auto& box = panel.divisionCombo.box;
    EXPECT_EQ (box.getItemText (0), "1/64");
    EXPECT_EQ (box.getItemText (box.getNumItems() - 1), "16 bars");
    // Starts from another choice, so that the 0 read at the end must come from the selection.
    rig.setPlain (motionDivision[0], 3.0f);
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == "1/1")
            box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
    EXPECT_EQ (rig.plain (motionDivision[0]), 0.0f);
}
