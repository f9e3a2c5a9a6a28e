/*
 * Builds and lays out the controls of one wander source and binds them to that source's
 * parameters. The wander index picks the motion parameters, while firstWander plus that index
 * names the same source among all nine, for the lock, the rate modulation, the scope and the base
 * class. updateTimingVisibility swaps the Rate slider for Division and Feel when the timing mode
 * changes and then calls resized, as both sets share one row.
 */
#include "ui/modulation/MotionPanel.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/modulation/ModSources.h"

using namespace VondParameters;

MotionPanel::MotionPanel (juce::AudioProcessorValueTreeState& t, VondMurvAudioProcessor& p, int index, ModSourceHistory& history)
    : LiveSourcePanel (p, VondModSources::firstWander + index),
      timingCombo (t, motionMode[index], "Timing", timingChoices()),
      rateSlider (t, p, motionRate[index], "Rate", 0, MurvSlider::linearHorizontal, " Hz", 3),
      divisionCombo (t, motionDivision[index], "Division", sourceDivisionChoices()),
      feelCombo (t, motionModifier[index], "Feel", feelChoices()),
      smoothnessSlider (t, p, motionSmooth[index], "Smoothness", 0, MurvSlider::linearHorizontal, {}, 2),
      rangeSlider (t, p, motionRange[index], "Range", 0, MurvSlider::linearHorizontal, {}, 2),
      unipolarToggle (t, motionUnipolar[index], "UNIPOLAR", nullptr),
      scope (history, p, VondModSources::firstWander + index),
      tree (t),
      wanderIndex (index)
{
    addAndMakeVisible (scope);
    for (auto* c : std::initializer_list<juce::Component*> { &timingCombo, &rateSlider, &divisionCombo, &feelCombo,
                                                             &smoothnessSlider, &rangeSlider, &unipolarToggle })
        addAndMakeVisible (c);

    lockButton = makeRandomLockButton ("Motion Random Lock");
    lockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        tree, modulatorLocks[VondModSources::firstWander + index].get(), *lockButton);
    addAndMakeVisible (*lockButton);

    rateModulation.build (*this, tree, VondModSources::firstWander + index, "Wander");

    // Must follow the creation of the lock button, because it leads to resized, which dereferences
    // that button.
    updateTimingVisibility();
    startFollowing();
}

MotionPanel::~MotionPanel() = default;

void MotionPanel::updateTimingVisibility()
{
    const bool sync = isOn (tree, motionMode[(size_t) wanderIndex]);
    // Runs on every timer tick, so it leaves early when nothing changed. Comparing the
    // visibilities as well as the flag makes the constructor's call go through: all controls were
    // just made visible, whichever mode is set.
    if (sync == showingSync && rateSlider.isVisible() == ! sync && divisionCombo.isVisible() == sync
        && feelCombo.isVisible() == sync)
        return;
    showingSync = sync;
    rateSlider.setVisible (! sync);
    divisionCombo.setVisible (sync);
    feelCombo.setVisible (sync);
    resized();
}

void MotionPanel::resized()
{
    auto area = getLocalBounds().reduced (12);
    const auto w = area.getWidth();

    lockButton->setBounds (12 + w - 30, 12, 28, 28);

    auto row1 = area.removeFromTop (58);
    // Keeps 34 px free on the right for the lock button. A panel 424 px wide has w = 400, usable =
    // 366 and col = 122: Timing takes 122 and Rate the other 244, or Division and Feel 122 each.
    const auto usable = juce::jmax (w - 34, 0);
    const auto col = juce::jmax (1, usable / 3);
    auto row1Usable = row1.removeFromLeft (usable);
    timingCombo.setBounds (row1Usable.removeFromLeft (juce::jmin (usable, col)));
    if (showingSync)
    {
        divisionCombo.setBounds (row1Usable.removeFromLeft (col));
        feelCombo.setBounds (row1Usable);
    }
    else
    {
        rateSlider.setBounds (row1Usable);
    }

    area.removeFromTop (8);
    auto row2 = area.removeFromTop (58);
    const auto col2 = juce::jmax (1, w / 3);
    smoothnessSlider.setBounds (row2.removeFromLeft (col2));
    rangeSlider.setBounds (row2.removeFromLeft (col2));
    unipolarToggle.setBounds (row2.reduced (10, 8));

    area.removeFromTop (6);
    // Empty bounds switch the bar off: paintLiveOutput draws nothing for them and the timer skips
    // its repaint.
    liveOutputBounds = {};
    if (! theme->settings.hideWanderLiveOutput)
    {
        liveOutputBounds = area.removeFromTop (34).reduced (18, 4);
        area.removeFromTop (2);
    }

    rateModulation.label.setBounds (area.removeFromTop (20).reduced (3, 0));

    auto boxes = area.removeFromTop (30);
    // Eight cells, because build leaves the panel's own source out of the nine.
    const auto cell = juce::jmax (1, w / 8);
    for (auto& box : rateModulation.checkboxes)
        box.setBounds (boxes.removeFromLeft (cell).reduced (1, 2));

    area.removeFromTop (10);
    // The scope gets whatever height remains. The rows above use 226 px with the live bar, so with
    // the 24 px of margins the panel must be at least 284 px high for the scope to appear.
    scope.setVisible (area.getHeight() >= 34 && w >= 92);
    scope.setBounds (area.reduced (6, 0).withTrimmedBottom (4));
}
