// The commands behind the header's buttons and knobs. Every command that changes the sound opens
// its named undo step through the processor's one transaction helper, which first writes pending
// parameter changes into the step before, and closes it the same way, so the parameter tree's
// late copy of gesture values can never fall into a step of its own.

#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"

#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"

namespace
{
// Compared with the rounded plain value of a matrix row's source parameter.
constexpr int murvSource = 16;

// Takes the value in the parameter's own plain range, not normalised to 0..1.
void setPlainAsGesture (juce::AudioProcessorValueTreeState& state, juce::StringRef id, float value)
{
    VondEdits::writePlain (state.getParameter (id), value);
}
} // namespace

void VondMurvAudioProcessorEditor::toggleGlobalBypass (bool output)
{
    const char* id = output ? "outputBypass" : "inputBypass";
    // The step is opened and closed outside the parameter check, so the two calls stay paired even
    // if the id is not found.
    processor.beginUndoTransaction (output ? "Toggle output bypass" : "Toggle input bypass");
    if (auto* parameter = processor.apvts.getParameter (id))
        VondEdits::writePlain (parameter, VondEdits::isOn (parameter) ? 0.0f : 1.0f);
    processor.endUndoTransaction();
    updateGlobalBypassVisuals();
}

void VondMurvAudioProcessorEditor::toggleLimiterLock()
{
    bool locked = processor.limiterLocked.load();
    // A failed exchange reloads locked with the current value, so the next try inverts the right
    // state. After the loop locked still holds the old value, which is why its inverse goes into
    // the property: false before means true is stored in both places. The null undo manager keeps
    // the lock out of the undo history.
    while (! processor.limiterLocked.compare_exchange_weak (locked, ! locked)) {}
    processor.apvts.state.setProperty ("limiterRandomLocked", ! locked, nullptr);
    updateLimiterLockVisual();
}

void VondMurvAudioProcessorEditor::clearMurvAssignments()
{
    // Every row fed by MURV, locked or not.
    processor.beginUndoTransaction ("Clear MURV assignments");
    auto& state = processor.apvts;
    for (int row = 0; row < VondParameters::numMatrixRows; ++row)
    {
        const auto* source = state.getParameter (VondParameters::modSource[row].get());
        if (source == nullptr || VondEdits::roundedOf (source) != murvSource)
            continue;
        // The row is switched off before its source, destination and amount are reset. The source
        // test above must come first, since these writes replace the value it looks at.
        setPlainAsGesture (state, VondParameters::modEnabled[row].get(), 0.0f);
        setPlainAsGesture (state, VondParameters::modSource[row].get(), 0.0f);
        setPlainAsGesture (state, VondParameters::modDestination[row].get(), 0.0f);
        setPlainAsGesture (state, VondParameters::modAmount[row].get(), 0.0f);
        processor.pannerLinkSuspendedDestinations[(size_t) row] = 0;
    }
    processor.endUndoTransaction();
    refreshAfterStateChange();
}

void VondMurvAudioProcessorEditor::initAll()
{
    processor.beginUndoTransaction ("Init");
    // Solo and the suspended destinations are set directly, not through the undo manager, so
    // undoing Init does not bring them back.
    processor.soloSlot = -1;
    processor.pannerLinkSuspendedDestinations.fill (0);

    for (auto* parameter : processor.parameterList)
        VondEdits::writeNormalised (parameter, parameter->getDefaultValue());

    std::array<int, VondEffects::numSlots> identity {};
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        identity[(size_t) slot] = slot;
    // Passing the undo manager puts the order into the same step as the parameter defaults. Slot 0
    // comes first, slot 1 second and so on, and the loop below gives each slot the type of its own
    // number.
    processor.setOrderProperty (identity, &processor.undoManager);
    // Unchanged slots are skipped, so a default state gains no step.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        processor.setSlotType (slot, static_cast<VondEffects::Type> (slot), false);
    processor.endUndoTransaction();

    // From here on nothing belongs to the undo step: the lock is cleared in both the atomic and
    // the state property, as in toggleLimiterLock, and the panic flag is raised.
    processor.limiterLocked.exchange (false);
    processor.apvts.state.setProperty ("limiterRandomLocked", false, nullptr);
    processor.panicRequested.exchange (true);
    processor.updateService.clearManualFound();
    refreshAfterStateChange();
}

void VondMurvAudioProcessorEditor::initSelectedSlot()
{
    // A selection outside the slots is moved to the nearest one, so -1 initialises slot 0.
    const int slot = juce::jlimit (0, VondEffects::numSlots - 1, effectRack.getSelectedSlot());
    processor.beginUndoTransaction ("Init " + processor.displayNameForSlot (slot));
    // The slot keeps its type and its place in the order; only the parameters listed for its
    // current type return to their defaults.
    const auto type = processor.chainSlotType (slot);
    for (const auto& spec : VondEffects::specsFor (type))
        if (auto* parameter = processor.apvts.getParameter (VondEffects::slotParameterIdRef (slot, type, spec.id)))
            VondEdits::writeNormalised (parameter, parameter->getDefaultValue());
    processor.endUndoTransaction();
    processor.effectChain.requestReset (slot);
    refreshAfterStateChange();
}

void VondMurvAudioProcessorEditor::undoStep()
{
    applyHistoryStep (false);
}

void VondMurvAudioProcessorEditor::redoStep()
{
    // The redo arrow flashes, also with nothing to redo.
    undoButton->setToggleState (true, juce::dontSendNotification);
    // The button may be deleted within the 180 ms. The safe pointer then yields null, the cast
    // passes the null on, and the callback does nothing.
    juce::Component::SafePointer<juce::Component> flashed (undoButton.get());
    juce::Timer::callAfterDelay (180, [flashed]
    {
        if (auto* button = dynamic_cast<juce::Button*> (flashed.getComponent()))
            button->setToggleState (false, juce::dontSendNotification);
    });
    applyHistoryStep (true);
}

void VondMurvAudioProcessorEditor::applyHistoryStep (bool redo)
{
    auto& history = processor.undoManager;
    processor.apvts.copyState();   // pending gesture values join the step they belong to
    // Asked only after the flush above, because pending values can add an action to undo, and a
    // new action discards what could be redone.
    if (! (redo ? history.canRedo() : history.canUndo()))
        return;
    const bool moved = redo ? history.redo() : history.undo();
    // The history restores the state tree, so the order, slots and MIDI map kept outside it are
    // brought back in line here. Suspended destinations are not restored but cleared. The MIDI map
    // must be synced before it is stored, or the map from before the step would be saved.
    processor.syncOrderFromStateProperty();
    processor.syncSlotsFromState();
    processor.pannerLinkSuspendedDestinations.fill (0);
    processor.syncMidiCcMappingsFromState();
    processor.storeGlobalMidiMap();   // does nothing while GLOBAL is off
    if (moved)
        refreshAfterStateChange();
}

void VondMurvAudioProcessorEditor::runRandomise (VondMurvAudioProcessor::RandomiseCommand command)
{
    using Command = VondMurvAudioProcessor::RandomiseCommand;
    // The command runs before the switch, since the refreshes below have to show its result. Each
    // case updates just the views its command can leave out of date: the rack for a new order, the
    // limiter lock as well for all, and the whole editor for structuralAll.
    processor.runRandomiseCommand (command);
    switch (command)
    {
        case Command::order:
            effectRack.relayoutFromOrder();
            effectRack.refreshTypes();
            break;
        case Command::parameters:
            break;   // cards and Deep Edit follow their attachments
        case Command::all:
            effectRack.relayoutFromOrder();
            effectRack.refreshTypes();
            updateLimiterLockVisual();
            break;
        case Command::structuralAll:
            refreshAfterStateChange();
            break;
    }
}

void VondMurvAudioProcessorEditor::randomiseModulationSources()
{
    processor.randomizeInternalModulatorsFromMainGesture();
}

void VondMurvAudioProcessorEditor::randomiseMatrix()
{
    processor.randomizeCompleteMatrix();
}

void VondMurvAudioProcessorEditor::requestPanic()
{
    // Only raises a flag, the same one Init uses; a second press while it is still set changes
    // nothing.
    processor.panicRequested.exchange (true);
}
