/*
 * Lists the MIDI controller slots as rows and edits them through the processor. Rows copy their
 * slot from the processor's atomic table, and a timer compares the table's version and the pending
 * learn slot with the last ones seen, so changes made elsewhere also appear. Edits of existing
 * assignments run inside an undo transaction and store the global map before it ends. SET opens a
 * menu of effects, then one of parameters; the final choice re-points an assigned slot at once or
 * arms MIDI learn for an empty one.
 */
#include "ui/settings/midi/MidiSettingsPage.h"

#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "system/ExternalOpener.h"
#include "ui/common/DelayedCall.h"
#include "ui/theme/ColourModel.h"

#include <algorithm>

namespace
{
const juce::Colour accent { 0xff58cbfd };
// The button cells take 104 + 104 + 78 = 286 pixels; the other 6 separate them from the text. The
// row's paint() and the page's column headings both depend on this width.
constexpr int buttonReserve = 292;   // SET, DISABLE and DELETE at the right of a row
// The two entries with id 1 belong to different menus, so they cannot clash. Numbered items start
// at 100, and 0 is what JUCE reports for a dismissed menu.
constexpr int setMenuGlobal = 1, menuBack = 1, menuItemBase = 100;
const char* const globalParameterIds[] { "inputDb", "murv", "limiterAmount", "outputDb" };

void styleLabel (juce::Label& label, float height, bool bold, juce::Colour colour)
{
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    VondTheme::setColour (label, juce::Label::textColourId, colour);
}

// A slot is packed into one atomic word, so a single load gives fields that belong together. The
// result is a copy: changing it has no effect until it goes to setMidiCcSlot(). An index out of
// range gives a default slot, the same value that deletion writes.
VondMidiCc::Slot slotAt (const VondMurvAudioProcessor& processor, int index)
{
    if (index < 0 || index >= VondMidiCc::numSlots)
        return {};
    return VondMidiCc::unpackWord (processor.midiCc.midiCcTable[(size_t) index].load (std::memory_order_relaxed));
}

bool isAssigned (const VondMidiCc::Slot& slot) { return slot.cc >= 0 && slot.target >= 0; }

juce::String parameterName (const VondMurvAudioProcessor& processor, int index)
{
    if (index < 0 || index >= (int) processor.parameterList.size())
        return {};
    return processor.parameterList[(size_t) index]->getName (128);
}

juce::String parameterId (const VondMurvAudioProcessor& processor, int index)
{
    if (index < 0 || index >= (int) processor.parameterList.size())
        return {};
    return processor.parameterList[(size_t) index]->getParameterID();
}

// Turns a parameter id into its index in parameterList, the form in which a slot stores its
// target; an unknown id gives -1.
int indexOf (const VondMurvAudioProcessor& processor, const juce::String& id)
{
    const auto found = processor.parameterIndexById.find (id);
    return found == processor.parameterIndexById.end() ? -1 : found->second;
}
} // namespace

//==============================================================================
MidiSettingsPage::AssignmentRow::AssignmentRow (VondMurvAudioProcessor& owner, int slot)
    : processor (owner), slotIndex (slot)
{
    setButton.setTooltip ("SET chooses the parameter for this slot: pick one of the ten current effects (or GLOBAL), then one of its parameters. This reaches controls whose right-click already has another job. If the slot already has a controller it is re-pointed at once; an empty slot waits for you to move a MIDI controller.");
    deleteButton.setTooltip ("DELETE removes this MIDI assignment. Undo restores it.");
    // The button goes along as the anchor, so the menu opens beside the row that was clicked.
    setButton.onClick = [this] { if (onSet) onSet (slotIndex, setButton); };
    enableButton.onClick = [this] { toggleEnabled(); };
    deleteButton.onClick = [this] { deleteAssignment(); };
    for (auto* b : { &setButton, &enableButton, &deleteButton })
        addAndMakeVisible (b);
}

MidiSettingsPage::AssignmentRow::~AssignmentRow() = default;

// Copies the slot into the fields that paint() uses, so painting does not read the shared table.
// The cached enabled flag also tells toggleEnabled() what the user was looking at when clicking.
void MidiSettingsPage::AssignmentRow::update()
{
    const auto slot = slotAt (processor, slotIndex);
    assigned = isAssigned (slot);
    enabled = slot.enabled;
    learning = slotIndex >= 0 && slotIndex < VondMidiCc::numSlots
               && MidiSettingsPage::pendingLearnSlotOf (processor) == slotIndex;
    targetText = assigned ? parameterName (processor, slot.target) : juce::String();
    if (learning)
    {
        // While learning, the armed parameter replaces the slot's own target in the text. If the
        // parameter tree does not know the id, the id itself is shown.
        const auto id = parameterId (processor, processor.midiCc.midiLearnArmedParameter.load());
        if (id.isNotEmpty())
        {
            auto* parameter = processor.apvts.getParameter (id);
            targetText = parameter != nullptr ? parameter->getName (128) : id;
        }
    }
    controllerText = assigned ? MidiLearnClient::describeController (slot.cc, slot.channel) : juce::String();

    enableButton.setButtonText (enabled ? "DISABLE" : "ENABLE");
    enableButton.setTooltip (enabled ? "DISABLE keeps this assignment in the list but stops the controller from moving the parameter."
                                     : "ENABLE lets this controller move the parameter again.");
    enableButton.setEnabled (assigned);
    deleteButton.setEnabled (assigned);
    repaint();
}

void MidiSettingsPage::AssignmentRow::toggleEnabled()
{
    auto slot = slotAt (processor, slotIndex);
    // The last test compares the table with what the row displays. If the slot was disabled
    // elsewhere while the button still reads DISABLE, flipping it would enable it, so the click is
    // ignored until the row has been updated.
    if (slotIndex < 0 || slotIndex >= VondMidiCc::numSlots || slot.target < 0 || slot.enabled != enabled)
        return;
    processor.beginUndoTransaction (juce::String (enabled ? "Disable" : "Enable") + " MIDI assignment: "
                                    + parameterId (processor, slot.target));
    slot.enabled = ! slot.enabled;
    processor.setMidiCcSlot (slotIndex, slot);
    // Stored after the slot is written, so the global map includes the change.
    processor.storeGlobalMidiMap();
    processor.endUndoTransaction();
}

void MidiSettingsPage::AssignmentRow::deleteAssignment()
{
    const auto slot = slotAt (processor, slotIndex);
    if (slotIndex < 0 || slotIndex >= VondMidiCc::numSlots || slot.target < 0)
        return;
    // A learn still in progress could otherwise assign a controller after the deletion. This
    // cancels the learn whichever slot it was meant for.
    processor.cancelMidiLearn();
    processor.beginUndoTransaction ("Delete MIDI assignment: " + parameterId (processor, slot.target));
    processor.setMidiCcSlot (slotIndex, VondMidiCc::Slot {});
    processor.storeGlobalMidiMap();
    processor.endUndoTransaction();
}

void MidiSettingsPage::AssignmentRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const juce::Rectangle<float> box (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f);
    // Indexes start at 0, so the shaded rows are those numbered 2, 4, 6 and so on.
    if (slotIndex % 2 == 1)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x09));
        g.fillRoundedRectangle (box, 4.0f);
    }
    const auto pink = VondTheme::themed (juce::Colour (0xffff3fd0), 2);
    if (learning)
    {
        g.setColour (pink.withAlpha ((juce::uint8) 0x1a));
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (pink.withAlpha ((juce::uint8) 0xbf));
        g.drawRoundedRectangle (1.5f, 1.5f, (float) w - 3.0f, (float) h - 3.0f, 4.0f, 1.2f);
    }

    // One factor dims all the texts of a row: 0.45 for an empty slot, 0.42 for a disabled one and
    // 1 for an active or learning one. The parameter name of a disabled row is thus drawn at 0.9 *
    // 0.42 = 0.378.
    const float e = ! assigned && ! learning ? 0.45f : (enabled || learning ? 1.0f : 0.42f);
    // The text width t is split into number, parameter and controller. At w = 800, t is 492: the
    // number takes 44, the controller the last 190 starting at x = 310, and the parameter 250 from
    // x = 52, which leaves a gap of 8. The limits at 0 keep a narrow row from getting negative
    // widths.
    const int t = std::max (0, w - 16 - buttonReserve);
    const int numberWidth = std::min (t, 44);
    g.setFont (juce::Font (11.5f, juce::Font::bold));
    g.setColour (VondTheme::themed (juce::Colour (0xffb9bfd7)).withMultipliedAlpha (0.7f * e));
    g.drawText (juce::String (slotIndex + 1), 8, 0, numberWidth, h, juce::Justification::centredLeft);

    const int c = std::max (0, std::min (190, t - numberWidth));
    // Learning is tested first, so the prompt also replaces the controller of a slot that already
    // has one.
    juce::String controller = learning ? juce::String ("MOVE A CONTROLLER...")
                            : ! assigned ? juce::String ("-")
                            : enabled    ? controllerText
                                         : controllerText + "  - DISABLED";
    g.setColour (pink.brighter (0.25f).withMultipliedAlpha (0.95f * e));
    g.drawFittedText (controller, 8 + t - c, 0, c, h, juce::Justification::centredLeft, 1, 0.75f);

    g.setFont (juce::Font (12.5f, juce::Font::bold));
    g.setColour (juce::Colours::white.withAlpha (0.9f * e));
    g.drawFittedText (targetText.isEmpty() ? juce::String ("(empty - click SET)") : targetText, numberWidth + 8, 0,
                      std::max (0, t - numberWidth - c - 8), h, juce::Justification::centredLeft, 1, 0.75f);
}

void MidiSettingsPage::AssignmentRow::resized()
{
    // The cells are cut from the right edge inwards, in the order and widths that the page's
    // paint() uses for the headings.
    auto area = getLocalBounds().reduced (8, 0);
    deleteButton.setBounds (area.removeFromRight (104).reduced (3, 4));
    enableButton.setBounds (area.removeFromRight (104).reduced (3, 4));
    setButton.setBounds (area.removeFromRight (78).reduced (3, 4));
}

//==============================================================================
MidiSettingsPage::MidiSettingsPage (VondMurvAudioProcessor& owner) : processor (owner), mapDialog (owner)
{
    titleLabel.setText ("MIDI SETTINGS", juce::dontSendNotification);
    styleLabel (titleLabel, 17.0f, true, accent);
    helpLabel.setText ("Right-click a knob or slider to MIDI-learn it, then move a controller. Right-click the armed control to cancel, or a mapped control to unlearn. For controls whose right-click already has another job, click SET on any slot and choose an effect, then a parameter. "
                           + juce::String (VondMidiCc::numSlots) + " slots.",
                       juce::dontSendNotification);
    styleLabel (helpLabel, 13.0f, false, juce::Colour (0xccffffff));
    helpLabel.setJustificationType (juce::Justification::topLeft);
    helpLabel.setMinimumHorizontalScale (1.0f);
    styleLabel (countLabel, 12.0f, true, accent);
    styleLabel (statusLabel, 12.0f, true, juce::Colour (0xccffffff));
    statusLabel.setJustificationType (juce::Justification::centredRight);
    statusLabel.setMinimumHorizontalScale (0.6f);

    clearButton.setTooltip ("CLEAR ASSIGNMENTS removes every MIDI assignment from this VondMurv instance. Click twice to confirm; Undo restores them.");
    saveWithPresetsButton.setTooltip ("SAVE WITH PRESETS (off by default): when lit, the MIDI assignments are written into every preset you save, and loading a preset that contains assignments replaces the current ones. When off, presets never store or change MIDI assignments.");
    saveMapButton.setTooltip ("SAVE MIDI MAP stores the current assignments as a named map in the VondMurv MIDI Maps folder.");
    loadMapButton.setTooltip ("LOAD MIDI MAP opens the browser for maps saved in the VondMurv MIDI Maps folder. Loading replaces the current assignments; Undo restores them.");
    folderButton.setTooltip ("FOLDER opens the VondMurv MIDI Maps folder in your operating system's file browser, where map files can be renamed or deleted.");
    globalButton.setTooltip ("GLOBAL: when lit, the current MIDI map is retained across sessions. It is stored every time it changes, every new VondMurv instance starts with it, and it is kept when projects or presets are loaded. When off, assignments are saved only with the host project.");
    // With this set, the button has already flipped when onClick runs, so the handlers read the
    // new state.
    saveWithPresetsButton.setClickingTogglesState (true);
    globalButton.setClickingTogglesState (true);
    clearButton.onClick = [this] { clearClicked(); };
    saveWithPresetsButton.onClick = [this] { saveWithPresetsClicked(); };
    globalButton.onClick = [this] { globalClicked(); };
    folderButton.onClick = [this] { folderClicked(); };
    // Moving on to another action withdraws a half-confirmed clear, so a later single click on
    // CLEAR cannot delete the assignments.
    saveMapButton.onClick = [this] { disarmClear(); mapDialog.openForSave(); };
    loadMapButton.onClick = [this] { disarmClear(); mapDialog.openForLoad(); };
    mapDialog.onMapLoaded = [this] (const juce::String& message)
    {
        statusLabel.setText (message, juce::dontSendNotification);
        refresh();
    };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &helpLabel, &countLabel, &statusLabel,
                                                                 &clearButton, &saveWithPresetsButton, &saveMapButton,
                                                                 &loadMapButton, &folderButton, &globalButton, &rowsViewport })
        addAndMakeVisible (child);
    // The viewport does not own the holder, which is a member of the page; passing true would
    // delete it twice.
    rowsViewport.setViewedComponent (&rowsHolder, false);
    rowsViewport.setScrollBarsShown (true, false);
    VondTheme::setColour (rowsViewport.getVerticalScrollBar(), juce::ScrollBar::thumbColourId, juce::Colour (0xa658cbfd));

    for (int i = 0; i < VondMidiCc::numSlots; ++i)
    {
        auto row = std::make_unique<AssignmentRow> (processor, i);
        row->update();
        row->onSet = [this] (int slot, juce::Component& anchor) { showSetMenu (slot, anchor); };
        rowsHolder.addAndMakeVisible (*row);
        // The vector owns the rows and the holder merely shows them. Row i stays bound to slot i,
        // so an edit changes a row's content and never its position.
        rows.push_back (std::move (row));
    }
    startTimer (pollIntervalMs);
    refresh();
}

MidiSettingsPage::~MidiSettingsPage()
{
    // Detaches the holder so that the viewport keeps no pointer to it while the members are
    // destroyed.
    rowsViewport.setViewedComponent (nullptr, false);
}

// An armed parameter alone is not enough: the audio slot or the captured value must also be set,
// otherwise the answer is -1. The values are separate atomics and not one snapshot, so a mixture
// read during a change can differ from the next answer, and poll() then rebuilds the rows.
int MidiSettingsPage::pendingLearnSlotOf (const VondMurvAudioProcessor& processor)
{
    const auto& table = processor.midiCc;
    if (table.midiLearnArmedParameter.load() < 0)
        return -1;
    if (table.midiLearnAudioSlot.load() < 0 && table.midiLearnCaptured.load() < 0)
        return -1;
    return table.midiLearnUiSlot.load();
}

int MidiSettingsPage::pendingLearnSlot() const { return pendingLearnSlotOf (processor); }

void MidiSettingsPage::refresh()
{
    // Both toggles are set silently, because a notification would run their click handlers, which
    // write the setting back and replace the status text.
    saveWithPresetsButton.setToggleState (processor.midiCc.saveMidiWithPresets, juce::dontSendNotification);
    globalButton.setToggleState (processor.midiCc.globalMidiMapEnabled, juce::dontSendNotification);
    rebuildRows();
}

void MidiSettingsPage::rebuildRows()
{
    // The version is noted before the rows are read. A change that arrives in between leaves an
    // older number here, so the next poll rebuilds again; noting it afterwards could miss that
    // change for good.
    lastMappingVersion = (juce::int64) processor.midiCc.midiCcVersion.load();
    lastLearnSlot = pendingLearnSlot();
    int assigned = 0;
    for (auto& row : rows)
    {
        row->update();
        assigned += row->assigned ? 1 : 0;
    }
    countLabel.setText (juce::String (assigned) + " OF 32 SLOTS ASSIGNED", juce::dontSendNotification);
    layoutRows();
}

void MidiSettingsPage::layoutRows()
{
    const int width = std::max (200, rowsViewport.getMaximumVisibleWidth());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, rowHeight * (int) i, width, rowHeight);
    // The holder keeps its position, because that is the viewport's scroll offset. Moving it to 0
    // would throw the list back to the top on each rebuild.
    rowsHolder.setBounds (rowsHolder.getX(), rowsHolder.getY(), width, std::max (1, rowHeight * (int) rows.size()));
}

void MidiSettingsPage::timerCallback()
{
    if (isShowing())
        poll();
}

void MidiSettingsPage::poll()
{
    // The learn slot is compared as well as the version, since arming or cancelling a learn
    // changes how a row looks even if no assignment changes.
    if ((juce::int64) processor.midiCc.midiCcVersion.load() == lastMappingVersion && pendingLearnSlot() == lastLearnSlot)
        return;

    // Kept before refresh(), which overwrites lastLearnSlot.
    const int previous = lastLearnSlot;
    refresh();
    // A learn that was pending and is now gone has either succeeded or been cancelled, and an
    // empty slot gets no message. If slot index 4 was pending and now has a controller and a
    // target, the text begins "SLOT 5 LEARNED".
    if (previous >= 0 && previous < VondMidiCc::numSlots && lastLearnSlot == -1)
    {
        const auto slot = slotAt (processor, previous);
        if (isAssigned (slot))
            statusLabel.setText ("SLOT " + juce::String (previous + 1) + " LEARNED:  "
                                     + MidiLearnClient::describeController (slot.cc, slot.channel) + "  >  "
                                     + parameterName (processor, slot.target),
                                 juce::dontSendNotification);
    }
}

//==============================================================================
void MidiSettingsPage::clearClicked()
{
    // The second click within the confirmation time. Raising the generation makes the delayed
    // reset of the first click do nothing when it fires.
    if (clearArmed)
    {
        clearArmed = false;
        ++clearGeneration;
        clearButton.setButtonText ("CLEAR ASSIGNMENTS");
        // Done before the removal, so that a pending learn cannot fill a slot again afterwards.
        processor.cancelMidiLearn();
        auto mappings = processor.apvts.state.getChildWithName ("MidiCcMappings");
        if (mappings.isValid())
        {
            // The assignments are removed from the state tree with the undo manager, and the table
            // is then rebuilt from that tree. The order matters: syncing before the removal would
            // bring the old assignments back into the table, and storing before the sync would
            // keep the old map.
            processor.beginUndoTransaction ("Clear MIDI assignments");
            processor.apvts.state.removeChild (mappings, &processor.undoManager);
            processor.syncMidiCcMappingsFromState();
            processor.storeGlobalMidiMap();
            processor.endUndoTransaction();
        }
        else
        {
            // With no mappings in the tree there is nothing to undo, so the table is synced
            // without opening a transaction.
            processor.syncMidiCcMappingsFromState();
            processor.storeGlobalMidiMap();
        }
        statusLabel.setText ("MIDI ASSIGNMENTS CLEARED  (Undo restores them)", juce::dontSendNotification);
        return;
    }

    // Asks the table and not the rows' cached flags, which can be as old as the last poll.
    const bool any = std::any_of (rows.begin(), rows.end(), [this] (const auto& row) { return isAssigned (slotAt (processor, row->slotIndex)); });
    if (! any)
    {
        statusLabel.setText ("There are no MIDI assignments to clear.", juce::dontSendNotification);
        return;
    }
    clearArmed = true;
    clearButton.setButtonText ("CONFIRM CLEAR");
    // The delayed call acts only if its number is still current. If arming gives 5, a confirming
    // click makes it 6 and arming again makes it 7, so the first timer finds 7 and leaves the new
    // confirmation alone.
    const int generation = ++clearGeneration;
    // The page can be deleted before the delay is over; the pointer is then null and the call does
    // nothing.
    juce::Component::SafePointer<MidiSettingsPage> page (this);
    VondUi::callAfterDelay (clearConfirmMs, [page, generation]
    {
        if (page == nullptr || page->clearGeneration != generation)
            return;
        page->clearArmed = false;
        page->clearGeneration = generation + 1;
        page->clearButton.setButtonText ("CLEAR ASSIGNMENTS");
    });
}

void MidiSettingsPage::disarmClear()
{
    clearArmed = false;
    // Without the new number, the delayed call of the withdrawn confirmation would still count as
    // current.
    ++clearGeneration;
    if (clearButton.getButtonText() != "CLEAR ASSIGNMENTS")
        clearButton.setButtonText ("CLEAR ASSIGNMENTS");
}

void MidiSettingsPage::saveWithPresetsClicked()
{
    const bool on = saveWithPresetsButton.getToggleState();
    processor.midiCc.setSaveMidiWithPresets (on);
    statusLabel.setText (on ? "MIDI assignments WILL be saved with presets." : "MIDI assignments will NOT be saved with presets.",
                         juce::dontSendNotification);
}

void MidiSettingsPage::globalClicked()
{
    const bool on = globalButton.getToggleState();
    processor.midiCc.setGlobalMidiMapEnabled (on);
    statusLabel.setText (on ? "GLOBAL ON: this MIDI map is retained across sessions."
                            : "GLOBAL OFF: MIDI assignments are saved with the host project only.",
                         juce::dontSendNotification);
}

void MidiSettingsPage::folderClicked()
{
    const auto folder = VondMurvAudioProcessor::midiMapFolder();
    // The file browser is opened only once the folder exists. Creating a folder that is already
    // there also succeeds, so the first click and later ones take the same path.
    const bool opened = folder.createDirectory().wasOk() && folder.isDirectory()
                        && VondSystem::openExternally (folder.getFullPathName());
    statusLabel.setText ((opened ? "Opened  " : "Could not open  ") + folder.getFullPathName(), juce::dontSendNotification);
}

//==============================================================================
juce::PopupMenu MidiSettingsPage::buildSetMenu (int slot) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SLOT " + juce::String (slot + 1) + ": CHOOSE AN EFFECT");
    menu.addItem (setMenuGlobal, "GLOBAL  (Input, MURV, Limit, Output)");
    menu.addSeparator();
    const auto order = processor.chainOrder();
    for (int position = 0; position < VondEffects::numSlots; ++position)
    {
        const int s = order[(size_t) position];
        // The label shows the position in the chain while the id carries the slot stored there. If
        // slot 7 is first in the chain, its item reads "1." and has id 107, so reordering the
        // chain while the menu is open does not change which slot is meant.
        menu.addItem (menuItemBase + s, juce::String (position + 1) + ".  " + processor.displayNameForSlot (s));
    }
    return menu;
}

void MidiSettingsPage::showSetMenu (int slot, juce::Component& anchor)
{
    disarmClear();
    // The menu answers later, when the page or the row's button may be gone. Without the page the
    // answer is dropped; without the button the next menu opens with no target component.
    juce::WeakReference<MidiSettingsPage> page (this);
    juce::Component::SafePointer<juce::Component> target (&anchor);
    buildSetMenu (slot).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                                       [page, target, slot] (int result)
                                       {
                                           if (page != nullptr)
                                               page->setMenuChosen (slot, result, target.getComponent());
                                       });
}

void MidiSettingsPage::setMenuChosen (int slot, int result, juce::Component* anchor)
{
    // An id of 103 means effect slot 3, and -1 stands for the global parameters. A dismissed menu
    // returns 0, which matches neither branch.
    if (result == setMenuGlobal)
        showParameterMenu (slot, -1, anchor);
    else if (result >= menuItemBase && result < menuItemBase + VondEffects::numSlots)
        showParameterMenu (slot, result - menuItemBase, anchor);
}

// Collects the parameters on offer and fills in the header and tab names for the menu. A choice
// holds the parameter's id and not its index, so parameterMenuChosen() looks it up again when the
// user picks it.
std::vector<MidiSettingsPage::SetChoice> MidiSettingsPage::choicesFor (int effectSlot, juce::String& header,
                                                                     juce::StringArray& tabs) const
{
    std::vector<SetChoice> choices;
    if (effectSlot < 0)
    {
        for (const char* id : globalParameterIds)
            if (auto* parameter = processor.apvts.getParameter (id))
                choices.push_back ({ id, parameter->getName (64), 0 });
        tabs = { "GLOBAL" };
        header = "GLOBAL";
        return choices;
    }

    const auto type = processor.chainSlotType (effectSlot);
    header = processor.displayNameForSlot (effectSlot).toUpperCase();
    tabs = VondEffects::tabNames (type);
    for (const auto& spec : VondEffects::specsFor (type))
    {
        const auto& id = VondEffects::slotParameterIdRef (effectSlot, type, spec.id);
        // Parameters missing from the index are left out, because parameterMenuChosen() could not
        // assign them.
        if (indexOf (processor, id) >= 0)
            choices.push_back ({ id, spec.name, spec.tab });
    }
    return choices;
}

juce::PopupMenu MidiSettingsPage::buildParameterMenu (int slot, const juce::String& header, const juce::StringArray& tabs,
                                                      const std::vector<SetChoice>& choices) const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("SLOT " + juce::String (slot + 1) + ":  " + header);
    menu.addItem (menuBack, juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x80")) + "  BACK TO EFFECTS");

    // Marks a parameter that already has a controller, such as "[CC74]" for controller 74. The
    // first matching slot supplies the mark, and a disabled assignment counts too.
    const auto markFor = [this] (const juce::String& id) -> juce::String
    {
        const int index = indexOf (processor, id);
        if (index < 0)
            return {};
        for (int s = 0; s < VondMidiCc::numSlots; ++s)
        {
            const auto assignment = slotAt (processor, s);
            if (assignment.cc >= 0 && assignment.target == index)
                return assignment.cc == VondMidiCc::pitchBendCode ? juce::String ("   [PB]")
                                                                   : "   [CC" + juce::String (assignment.cc) + "]";
        }
        return {};
    };

    // At least one pass is made, so choices are still listed when there are no tab names.
    const int numTabs = std::max (1, tabs.size());
    for (int tab = 0; tab < numTabs; ++tab)
    {
        bool first = true;
        for (size_t j = 0; j < choices.size(); ++j)
        {
            // A tab number out of range goes to the nearest tab: with three tabs, 5 is listed
            // under tab 2 and not lost.
            if (juce::jlimit (0, numTabs - 1, choices[j].tab) != tab)
                continue;
            // The heading waits for the first item of its tab, so a tab without choices gets none;
            // a single tab needs no heading.
            if (first && tabs.size() >= 2)
                menu.addSectionHeader (tabs[tab].toUpperCase());
            first = false;
            // The id is the index in choices, not the place in the menu. Choices with tabs 0, 1, 0
            // appear as 100, 102, 101, and each id still leads back to its own entry.
            menu.addItem (menuItemBase + (int) j, choices[j].name + markFor (choices[j].parameterId));
        }
    }
    return menu;
}

void MidiSettingsPage::showParameterMenu (int slot, int effectSlot, juce::Component* anchor)
{
    juce::String header;
    juce::StringArray tabs;
    auto choices = choicesFor (effectSlot, header, tabs);
    auto options = juce::PopupMenu::Options();
    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);
    juce::WeakReference<MidiSettingsPage> page (this);
    juce::Component::SafePointer<juce::Component> target (anchor);
    buildParameterMenu (slot, header, tabs, choices)
        .showMenuAsync (options, [page, target, slot, choices] (int result)
                        {
                            if (page != nullptr)
                                page->parameterMenuChosen (slot, result, choices, target.getComponent());
                        });
}

void MidiSettingsPage::parameterMenuChosen (int slot, int result, const std::vector<SetChoice>& choices, juce::Component* anchor)
{
    if (result <= 0)
        return;
    if (result == menuBack)
    {
        if (anchor != nullptr)
            showSetMenu (slot, *anchor);
        return;
    }
    // An id of 102 gives index 2; an id outside the list is ignored.
    const int j = result - menuItemBase;
    if (j < 0 || j >= (int) choices.size())
        return;

    const auto& choice = choices[(size_t) j];
    const int k = indexOf (processor, choice.parameterId);
    if (k < 0 || slot < 0 || slot >= VondMidiCc::numSlots)
    {
        statusLabel.setText ("That parameter can't be assigned.", juce::dontSendNotification);
        refresh();
        return;
    }

    const auto n = juce::String (slot + 1);
    // The slot is read now and not when the menu opened, since it may have been learned or cleared
    // in the meantime.
    auto current = slotAt (processor, slot);
    if (isAssigned (current))
    {
        processor.cancelMidiLearn();
        processor.beginUndoTransaction ("MIDI assignment " + n + ": " + choice.parameterId);
        // Empties the other slots that control this parameter, within the same undo step. If slot
        // 3 drives A with CC20 and slot 5 drives B with CC21, choosing A for slot 5 empties slot 3
        // and lets CC21 drive A.
        for (int other = 0; other < VondMidiCc::numSlots; ++other)
            if (other != slot && slotAt (processor, other).target == k)
                processor.setMidiCcSlot (other, VondMidiCc::Slot {});
        // Only the target changes; the slot keeps its controller, its channel and its enabled
        // flag.
        current.target = k;
        processor.setMidiCcSlot (slot, current);
        processor.storeGlobalMidiMap();
        processor.endUndoTransaction();
        statusLabel.setText ("SLOT " + n + " NOW CONTROLS " + choice.name.toUpperCase() + "  (Undo restores it)",
                             juce::dontSendNotification);
    }
    else
    {
        // Arming writes no assignment here, so there is no undo step and no store. The end of the
        // learn is noticed by poll(), which then shows the result.
        processor.midiCc.armMidiLearn (k, slot);
        statusLabel.setText ("SLOT " + n + ": MOVE A MIDI CONTROLLER FOR " + choice.name.toUpperCase(), juce::dontSendNotification);
    }
    refresh();
}

//==============================================================================
void MidiSettingsPage::resized()
{
    auto area = getLocalBounds().reduced (22, 12);
    // Limiting each strip to the height that is left gives a short page empty strips at the
    // bottom. The strips and gaps add up to 160, so a page 600 high, less 24 of margin, leaves 416
    // for the list.
    const auto take = [&area] (int height) { return area.removeFromTop (std::min (height, area.getHeight())); };
    titleLabel.setBounds (take (30));
    helpLabel.setBounds (take (52));
    take (6);
    auto buttonRow = take (38);
    take (6);
    auto statusRow = take (22);
    take (6);
    listArea = area;

    const int w = buttonRow.getWidth();
    const auto cell = [&buttonRow] (int width) { return buttonRow.removeFromLeft (width).reduced (3, 2); };
    // The widths are in the ratio 19 : 19 : 16 : 16 : 11 : 11, a total of 92, and each fraction is
    // taken of what remains: 920 gives 190, 190, 160, 160, 110 and 110. The last button takes the
    // rest, so rounding leaves no gap at the right edge.
    clearButton.setBounds (cell (w * 19 / 92));
    saveWithPresetsButton.setBounds (cell (buttonRow.getWidth() * 19 / 73));
    saveMapButton.setBounds (cell (buttonRow.getWidth() * 16 / 54));
    loadMapButton.setBounds (cell (buttonRow.getWidth() * 16 / 38));
    folderButton.setBounds (cell (buttonRow.getWidth() / 2));
    globalButton.setBounds (buttonRow.reduced (3, 2));

    countLabel.setBounds (statusRow.removeFromLeft (std::min (220, statusRow.getWidth())));
    statusLabel.setBounds (statusRow);

    auto inner = listArea.reduced (4);
    // The headings sit outside the viewport, so they stay in place while the rows scroll.
    headerArea = inner.removeFromTop (std::min (24, inner.getHeight()));
    inner.removeFromTop (std::min (3, inner.getHeight()));
    rowsViewport.setBounds (inner);
    // The viewport's visible width may have changed, and the rows do not follow it by themselves.
    layoutRows();
}

void MidiSettingsPage::paint (juce::Graphics& g)
{
    g.setColour (VondTheme::themed (juce::Colour (0xff0d132b)));
    g.fillRoundedRectangle (listArea.toFloat(), 8.0f);
    const auto line = VondTheme::themed (accent, 0);
    g.setColour (line.withAlpha ((juce::uint8) 0x66));
    g.drawRoundedRectangle (listArea.toFloat().reduced (0.5f), 8.0f, 1.0f);

    auto band = headerArea.reduced (8, 0);
    // The rows are narrower than the list by the scroll bar, so the headings give up the same
    // width. The cuts that follow repeat the widths of a row's columns, and a change to one needs
    // the same change in the other.
    band.removeFromRight (std::min (band.getWidth(), rowsViewport.getScrollBarThickness()));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.setColour (line.withAlpha ((juce::uint8) 0xe6));
    auto reserve = band.removeFromRight (std::min (band.getWidth(), buttonReserve));
    g.drawText ("DELETE", reserve.removeFromRight (104), juce::Justification::centred);
    g.drawText ("DISABLE", reserve.removeFromRight (104), juce::Justification::centred);
    g.drawText ("SET", reserve.removeFromRight (78), juce::Justification::centred);
    g.drawText ("#", band.removeFromLeft (std::min (44, band.getWidth())), juce::Justification::centredLeft);
    g.drawText ("MIDI CONTROLLER", band.removeFromRight (std::min (190, band.getWidth())), juce::Justification::centredLeft);
    g.drawText ("PARAMETER", band, juce::Justification::centredLeft);

    const int left = listArea.getX() + 8, right = listArea.getRight() - 8;
    if (right > left)
    {
        g.setColour (line.withAlpha ((juce::uint8) 0x38));
        // The line lies in the 3 pixel gap that resized() leaves between the headings and the
        // rows, so scrolling rows do not cover it.
        g.fillRect (left, headerArea.getBottom(), right - left, 1);
    }
}
