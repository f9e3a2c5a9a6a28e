/*
 * Ties one LFO's controls to the parameters of its index and shows either the Free or the Sync set
 * of them. updateTimingVisibility() reads the parameters, records what is on screen in the showing
 * flags and calls resized(), which lays out from the recorded showingSync. Edits come back through
 * parameterGestureChanged(), where letPlaybackSyncWin() settles a clash, while cycleSyncPhase()
 * writes inside one undo transaction. The lock button has to exist before the first visibility
 * pass, since resized() dereferences it.
 */
#include "ui/modulation/LfoPanel.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/PluginProcessor.h"

using namespace VondParameters;

LfoPanel::LfoPanel (juce::AudioProcessorValueTreeState& t, VondMurvAudioProcessor& p, int index, ModSourceHistory& history)
    : LiveSourcePanel (p, index),
      shapeCombo (t, lfoShape[index], "Shape", lfoShapeChoices()),
      timingCombo (t, lfoMode[index], "Timing", timingChoices()),
      rateSlider (t, p, lfoRate[index], "Rate", 0, MurvSlider::linearHorizontal, " Hz", 2),
      divisionCombo (t, lfoDivision[index], "Division", sourceDivisionChoices()),
      feelCombo (t, lfoModifier[index], "Feel", feelChoices()),
      phaseSlider (t, p, lfoPhase[index], "Phase", 0, MurvSlider::linearHorizontal, {}, 2),
      fadeSlider (t, p, lfoFade[index], "Fade in", 0, MurvSlider::linearHorizontal, " s", 2),
      smoothSlider (t, p, lfoSmooth[index], "Random smooth", 0, MurvSlider::linearHorizontal, {}, 2),
      unipolarToggle (t, lfoUnipolar[index], "UNIPOLAR", nullptr),
      retriggerToggle (t, lfoRetrigger[index], "NOTE RETRIGGER", nullptr),
      runStoppedToggle (t, lfoRunStopped[index], "RUN WHILE STOPPED", nullptr),
      scope (history, p, index),
      tree (t),
      lfoIndex (index)
{
    addAndMakeVisible (scope);
    for (auto* c : std::initializer_list<juce::Component*> { &shapeCombo, &timingCombo, &rateSlider, &divisionCombo, &feelCombo,
                                                             &phaseSlider, &fadeSlider, &smoothSlider, &unipolarToggle,
                                                             &retriggerToggle, &runStoppedToggle, &syncPhaseButton })
        addAndMakeVisible (c);

    for (auto* toggle : { &unipolarToggle, &retriggerToggle, &runStoppedToggle })
    {
        toggle->fillBounds = true;
        toggle->resized();
    }
    retriggerToggle.getButton().setTooltip (
        "In Free Rate timing, a new MIDI note restarts the LFO. This existing Free Rate control is unchanged.");
    runStoppedToggle.getButton().setTooltip (
        "When ON, the tempo-synchronised LFO advances at host BPM even while playback is stopped, if the host continues "
        "processing. Free Rate timing is unchanged. On playback restart, Playback Sync resumes following host PPQ.");

    // The button's lit state mirrors two parameters and a click steps through three behaviours, so
    // it must not flip itself; refreshSyncPhaseBehaviour() sets it.
    syncPhaseButton.setClickingTogglesState (false);
    syncPhaseButton.setTooltip ("Sync phase: left-click cycles Playback Sync, Note Retrigger and Continuous. Playback Sync "
                                "follows the host timeline; Note Retrigger restarts on MIDI note-on; Continuous advances "
                                "without phase resets.");
    syncPhaseButton.onClick = [this] { cycleSyncPhase(); };

    lockButton = makeRandomLockButton ("LFO Random Lock");
    addAndMakeVisible (*lockButton);
    // The attachment refers to the button, so the button must exist first; as the later member in
    // the class it is also destroyed first, while the button is still alive.
    lockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        tree, modulatorLocks[index].get(), *lockButton);

    rateModulation.build (*this, tree, lfoIndex, "LFO");

    const char* watchedIds[] { lfoMode[index], lfoPlaybackSync[index], lfoRetrigger[index] };
    for (size_t i = 0; i < watched.size(); ++i)
        if ((watched[i] = tree.getParameter (watchedIds[i])) != nullptr)
            watched[i]->addListener (this);

    updateTimingVisibility();
    startFollowing();
}

LfoPanel::~LfoPanel()
{
    // The parameters stay with the processor, so one still holding this listener would call into a
    // destroyed panel.
    for (auto* parameter : watched)
        if (parameter != nullptr)
            parameter->removeListener (this);
}

// A gesture can end on whatever thread made the edit; off the message thread it is ignored,
// because the answer may be another parameter write. At the gesture's end the edited value is
// already in place.
void LfoPanel::parameterGestureChanged (int, bool gestureIsStarting)
{
    // Gestures are edits (a box, a randomiser, a drop); loads, undo and MIDI change values
    // without one and are shown as they are.
    if (! gestureIsStarting && juce::MessageManager::existsAndIsCurrentThread())
        letPlaybackSyncWin();
}

void LfoPanel::letPlaybackSyncWin()
{
    // In Sync timing Playback Sync and Note Retrigger never stay on together after an edit: the
    // retrigger write joins the edit's undo step.
    const auto i = (size_t) lfoIndex;
    // In Free timing both may stay on; an edit that switches to Sync settles them, as Mode is
    // watched too. The write ends a gesture of its own and comes back here, but with retrigger off
    // the test fails and it stops.
    if (isOn (tree, lfoMode[i]) && isOn (tree, lfoPlaybackSync[i]) && isOn (tree, lfoRetrigger[i]))
        writeAsGesture (tree.getParameter (lfoRetrigger[i].get()), 0.0f);
}

void LfoPanel::updateTimingVisibility()
{
    const auto i = (size_t) lfoIndex;
    const bool sync = isOn (tree, lfoMode[i]), playbackSync = isOn (tree, lfoPlaybackSync[i]);
    const bool retrigger = isOn (tree, lfoRetrigger[i]);

    // The flags alone are not enough: on the first call they may already match the parameters
    // while all the controls are visible, so real visibility is compared as well. When everything
    // agrees, repeated calls cost no layout.
    const bool settled = rateSlider.isVisible() == ! sync && retriggerToggle.isVisible() == ! sync
                         && divisionCombo.isVisible() == sync && feelCombo.isVisible() == sync
                         && syncPhaseButton.isVisible() == sync && runStoppedToggle.isVisible() == sync;
    if (sync == showingSync && playbackSync == showingPlaybackSync && retrigger == showingRetrigger && settled)
        return;

    showingSync = sync;
    showingPlaybackSync = playbackSync;
    showingRetrigger = retrigger;
    rateSlider.setVisible (! sync);
    retriggerToggle.setVisible (! sync);
    for (auto* c : std::initializer_list<juce::Component*> { &divisionCombo, &feelCombo, &syncPhaseButton, &runStoppedToggle })
        c->setVisible (sync);
    refreshSyncPhaseBehaviour();
    resized();
}

void LfoPanel::refreshSyncPhaseBehaviour()
{
    const auto i = (size_t) lfoIndex;
    const bool playbackSync = isOn (tree, lfoPlaybackSync[i]), retrigger = isOn (tree, lfoRetrigger[i]);
    const juce::String text = playbackSync ? "PLAYBACK SYNC" : retrigger ? "NOTE RETRIGGER" : "CONTINUOUS";
    if (syncPhaseButton.getButtonText() != text)
        syncPhaseButton.setButtonText (text);
    // A notifying call would count as a click and run cycleSyncPhase(), turning a refresh into an
    // edit.
    syncPhaseButton.setToggleState (playbackSync || retrigger, juce::dontSendNotification);
}

// With Playback Sync and Note Retrigger written as a pair, clicks go from 1,0 to 0,1 to 0,0 and
// back to 1,0; a loaded 1,1 goes to 0,1.
void LfoPanel::cycleSyncPhase()
{
    const auto i = (size_t) lfoIndex;
    if (tree.getParameter (lfoMode[i].get()) == nullptr || ! isOn (tree, lfoMode[i]))
        return;

    processor.beginUndoTransaction ({});   // both writes of a click are one step
    auto* playbackSync = tree.getParameter (lfoPlaybackSync[i].get());
    auto* retrigger = tree.getParameter (lfoRetrigger[i].get());
    const auto set = [] (juce::RangedAudioParameter* parameter, float plain)
    {
        if (parameter != nullptr)
            writeAsGesture (parameter, parameter->convertTo0to1 (plain));
    };
    if (isOn (tree, lfoPlaybackSync[i]))
    {
        // Playback Sync goes off first. Were retrigger switched on first, the end of that gesture
        // would find both on, letPlaybackSyncWin() would clear it again, and the click would land
        // on CONTINUOUS.
        set (playbackSync, 0.0f);
        set (retrigger, 1.0f);
    }
    else if (isOn (tree, lfoRetrigger[i]))
    {
        set (retrigger, 0.0f);
    }
    else
    {
        set (playbackSync, 1.0f);
    }
    processor.endUndoTransaction();
    refreshSyncPhaseBehaviour();
}

// Hands out the height from top to bottom through take(), which gives no more than is left, so in
// a short panel the lower rows shrink to zero height.
void LfoPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto W = juce::jmax (0, w - 20), H = juce::jmax (0, h - 20);
    auto left = H;
    auto y = 10;
    const auto take = [&left, &y] (int amount)
    {
        const auto taken = juce::jmin (left, amount);
        left -= taken;
        y += taken;
        return taken;
    };

    lockButton->setBounds (W - 20, 10, 28, 28);

    const auto r1y = y, r1 = take (54);
    // Ends the first row at x = W - 24, 4 px before the lock button. At a width of 620, W is 600,
    // R is 566 and a cell 141; Rate then takes the remaining 284, or Division 141 and Feel 143, so
    // the last control absorbs the rounding.
    const auto R = juce::jmax (0, W - 34);
    const auto cell = juce::jmax (1, R / 4);
    {
        auto x = 10, remaining = R;
        const auto place = [&] (juce::Component& c, int width)
        {
            const auto cw = juce::jmin (remaining, width);
            c.setBounds (x, r1y, cw, r1);
            x += cw;
            remaining -= cw;
        };
        place (shapeCombo, cell);
        place (timingCombo, cell);
        if (showingSync)
        {
            place (divisionCombo, cell);
            place (feelCombo, remaining);
        }
        else
        {
            place (rateSlider, remaining);
        }
    }

    take (6);
    const auto y2 = y, r2 = take (58);
    // Sync shows one control more: at W = 600 the cells are 100 px for six controls or 120 px for
    // five.
    const auto cell2 = juce::jmax (1, W / (showingSync ? 6 : 5));
    {
        auto x = 10, remaining = W;
        const auto nextCell = [&] (int width)
        {
            const auto cw = juce::jmin (remaining, width);
            const juce::Rectangle<int> c { x, y2, cw, r2 };
            x += cw;
            remaining -= cw;
            return c;
        };
        const auto placeToggle = [&] (juce::Component& c, juce::Rectangle<int> cellArea)
        {
            c.setBounds (cellArea.getX() + 6, y2 + 8, juce::jmax (0, cellArea.getWidth() - 12), juce::jmax (0, r2 - 16));
        };
        phaseSlider.setBounds (nextCell (cell2));
        fadeSlider.setBounds (nextCell (cell2));
        smoothSlider.setBounds (nextCell (cell2));
        placeToggle (unipolarToggle, nextCell (cell2));
        if (showingSync)
        {
            placeToggle (syncPhaseButton, nextCell (cell2));
            placeToggle (runStoppedToggle, nextCell (remaining));
        }
        else
        {
            placeToggle (retriggerToggle, nextCell (remaining));
        }
    }

    take (6);
    // Emptied first so that a hidden strip leaves no old rectangle behind; its 36 px then go to
    // the scope.
    liveOutputBounds = {};
    if (! theme->settings.hideLfoLiveOutput)
    {
        const auto stripY = y, b = take (34);
        liveOutputBounds = { 25, stripY + 4, juce::jmax (0, w - 50), juce::jmax (0, b - 8) };
        take (2);
    }

    const auto labelY = y, labelH = take (20);
    rateModulation.label.setBounds (13, labelY, juce::jmax (0, w - 26), labelH);

    const auto rowY = labelY + labelH + 2;
    const auto r3 = take (30);
    const auto cell8 = juce::jmax (1, W / 8);
    {
        auto x = 11, remaining = W;
        for (auto& box : rateModulation.checkboxes)
        {
            const auto cw = juce::jmin (remaining, cell8);
            box.setBounds (x, rowY, juce::jmax (0, cw - 2), juce::jmax (0, r3 - 4));
            x += cw;
            remaining -= cw;
        }
    }

    const auto g = take (10);
    scope.setBounds (16, labelY + labelH + r3 + g, juce::jmax (0, w - 32), juce::jmax (0, left - 4));
    // The rows above use 184 px of H, or 220 with the live output strip, so the scope appears from
    // a panel height of 238 or 274; its own width is then at least 80.
    scope.setVisible (left >= 34 && w >= 112);
}
