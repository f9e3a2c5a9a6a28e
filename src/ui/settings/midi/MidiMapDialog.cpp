/*
 * Runs one overlay in two modes that share the panel, the status line and the primary button.
 * Opening goes through show(), which sets the mode and folder and chooses the visible controls;
 * the mode then decides what the primary button does and how resized() divides the panel. Saving
 * turns the typed name into a file in the folder and writes the processor's current assignments
 * there. Loading reads the selected file, applies it through the processor inside an undo
 * transaction and reports through onMapLoaded. Success closes the dialog, while failure leaves it
 * open with a message in the status line.
 */
#include "ui/settings/midi/MidiMapDialog.h"

#include "files/NamedFiles.h"
#include "processor/PluginProcessor.h"
#include "ui/settings/SettingsCards.h"
#include "ui/theme/ColourModel.h"

#include <algorithm>

namespace
{
// The root type a file's tree must have before a load hands it to the processor.
const juce::Identifier mapType { "VondMurvMidiMap" };

// Saving and listing share these rules, so a saved map has the extension the list looks for. The
// object is built on first use, which avoids depending on the order in which globals are
// initialised.
const VondFiles::NameRules& mapNameRules()
{
    static const VondFiles::NameRules rules { "VondMurv MIDI Map", ".vmmidimap", true, 96 };
    return rules;
}

} // namespace

MidiMapDialog::MidiMapDialog (VondMurvAudioProcessor& owner) : processor (owner)
{
    setVisible (false);
    setAlwaysOnTop (true);
    setWantsKeyboardFocus (true);

    VondSettingsCards::styleFileDialog (titleLabel, subtitleLabel, statusLabel, nameEditor, "MIDI map name", list);
    statusLabel.setMinimumHorizontalScale (0.6f);
    nameEditor.onReturnKey = [this] { if (mode == save) saveNamedMap(); };
    nameEditor.onEscapeKey = [this] { close(); };
    // A pending overwrite question concerns one file name, so an edit of the name withdraws it.
    nameEditor.onTextChange = [this] { overwritePending.withdraw (folder); };

    primaryButton.onClick = [this] { mode == load ? loadSelectedMap() : saveNamedMap(); };
    cancelButton.onClick = [this] { close(); };
    refreshButton.onClick = [this] { refreshList(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &statusLabel, &nameEditor, &list,
                                                                 &primaryButton, &cancelButton, &refreshButton })
        addAndMakeVisible (child);
}

MidiMapDialog::~MidiMapDialog()
{
    // The list's model is this object, so it is detached before the dialog's members are torn
    // down.
    list.setModel (nullptr);
}

// Sets up what both modes share but leaves the dialog hidden, so the caller can fill in the texts
// first. The result of creating the folder is not needed here: refreshList() tests for the folder
// and saveNamedMap() creates it again.
void MidiMapDialog::show (Mode newMode)
{
    mode = newMode;
    folder = VondMurvAudioProcessor::midiMapFolder();
    folder.createDirectory();
    overwritePending.reset();
    nameEditor.setVisible (mode == save);
    list.setVisible (mode == load);
    refreshButton.setVisible (mode == load);
}

void MidiMapDialog::openForSave()
{
    show (save);
    titleLabel.setText ("SAVE MIDI MAP", juce::dontSendNotification);
    subtitleLabel.setText ("Save the current MIDI assignments as a portable .vmmidimap file in the VondMurv MIDI Maps folder.",
                           juce::dontSendNotification);
    statusLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
    // No change message is sent, so setting the suggested name does not count as an edit by the
    // user.
    nameEditor.setText ("VondMurv MIDI Map", false);
    primaryButton.setButtonText ("SAVE");
    setVisible (true);
    toFront (false);
    // The layout depends on the mode, and showing a component whose bounds are unchanged does not
    // lay it out again.
    resized();
    // JUCE expects a component to be on screen when it takes the keyboard focus, so a dialog
    // inside a hidden window skips this.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void MidiMapDialog::openForLoad()
{
    show (load);
    titleLabel.setText ("LOAD MIDI MAP", juce::dontSendNotification);
    subtitleLabel.setText ("Select a saved MIDI map, then LOAD (or double-click). It replaces the current assignments; Undo restores them.",
                           juce::dontSendNotification);
    primaryButton.setButtonText ("LOAD");
    refreshList();
    setVisible (true);
    toFront (false);
    resized();
}

void MidiMapDialog::close()
{
    // With the mode closed, a late call of loadSelectedMap() or saveNamedMap() returns without
    // doing anything.
    mode = closed;
    setVisible (false);
    overwritePending.reset();
}

void MidiMapDialog::refreshList()
{
    // Clearing first means a folder that has vanished gives an empty list and not the previous
    // one.
    files.clear();
    if (folder.isDirectory())
        files = VondFiles::listNamedFiles (folder, mapNameRules().extension);
    list.updateContent();
    // The selection is a row number, which could point to a different file once the list has been
    // read again.
    list.deselectAllRows();
    const auto count = (int) files.size();
    statusLabel.setText (juce::String (count) + " MIDI map" + (count == 1 ? "" : "s") + " in  " + folder.getFullPathName(),
                         juce::dontSendNotification);
}

void MidiMapDialog::loadSelectedMap()
{
    if (mode != load)
        return;
    const int row = list.getSelectedRow (0);
    if (! juce::isPositiveAndBelow (row, (int) files.size()))
    {
        statusLabel.setText ("Select a MIDI map first.", juce::dontSendNotification);
        return;
    }

    const auto file = files[(size_t) row];
    const auto name = file.getFileNameWithoutExtension();
    bool loaded = false;
    // The file may have been deleted or changed since it was listed. A missing file, an unreadable
    // tree, a wrong root type and a refusal by the processor all end in the same message below.
    if (file.existsAsFile())
    {
        const auto tree = VondMidiCc::readMidiMapFile (file);
        if (tree.isValid() && tree.getType() == mapType)
        {
            processor.beginUndoTransaction ("Load MIDI map: " + name);
            loaded = processor.applyMidiMapTree (tree, &processor.undoManager);
            // The global map is stored after the new assignments are in place, and a refused map
            // leaves it alone.
            if (loaded)
                processor.storeGlobalMidiMap();
            processor.endUndoTransaction();
        }
    }
    if (! loaded)
    {
        statusLabel.setText ("That file is not a valid VondMurv MIDI map: " + file.getFileName(), juce::dontSendNotification);
        return;
    }
    // The overlay closes first, so the message appears on the page that was behind it.
    close();
    if (onMapLoaded)
        onMapLoaded ("LOADED MIDI MAP:  " + name + "  (Undo restores the previous map)");
}

void MidiMapDialog::saveNamedMap()
{
    if (mode != save)
        return;
    const auto target = VondFiles::fileForName (folder, nameEditor.getText(), mapNameRules());
    const auto path = target.getFullPathName();
    // This comes before any write. A true answer ends the press here with the dialog still open.
    if (overwritePending.asksBefore (target))
        return;

    // The tests run from left to right and stop at the first failure, so a name that leads outside
    // the folder, or names a directory, is refused before the disk is touched.
    const bool written = VondFiles::isDirectlyInside (target, folder) && ! target.isDirectory()
                         && folder.createDirectory().wasOk()
                         && VondMidiCc::writeMidiMapFile (target, processor.midiCc.createMidiMapTree());
    if (! written)
    {
        statusLabel.setText ("Could not save the MIDI map to " + path, juce::dontSendNotification);
        return;
    }
    close();
}

bool MidiMapDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        // Returning true consumes Escape, so it closes this overlay and does not travel on to the
        // parent window. The name editor handles its own Escape through onEscapeKey.
        return true;
    }
    return false;
}

int MidiMapDialog::getNumRows() { return (int) files.size(); }

void MidiMapDialog::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    VondSettingsCards::paintFileRow (g, files, row, width, height, selected);
}

void MidiMapDialog::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The load uses the list's selection, which the click has already moved to this row; the row
    // number itself is just range-checked.
    if (juce::isPositiveAndBelow (row, (int) files.size()))
        loadSelectedMap();
}

void MidiMapDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc2000000));
    VondSettingsCards::draw (g, panelBounds.toFloat(), juce::Colour (0xff0e142c), 12.0f, 0xf2, 1.5f);
}

void MidiMapDialog::resized()
{
    const int W = getWidth(), H = getHeight();
    // The panel keeps 20 pixels free on each side but is at least 320 by 180. A load dialog 600
    // high gets min(560, 470) = 470; one 200 high gets 180. The width follows the same pattern:
    // 500 gives 460.
    const int h = std::min (H < 221 ? 180 : H - 40, mode == load ? 470 : 220);
    const int w = std::min (W < 361 ? 320 : W - 40, 640);
    const int x = W / 2 - w / 2, y = H / 2 - h / 2;
    panelBounds = { x, y, w, h };

    titleLabel.setBounds (x + 20, y + 16, w - 40, 28);
    subtitleLabel.setBounds (x + 20, y + 44, w - 40, 24);
    // The 162 pixels cover the 76 above the list and the status and button rows below it. At h =
    // 470 the list is 308 high and ends 6 pixels above the status line; at h = 180 the name editor
    // shrinks to 18 for the same gap.
    if (mode == load)
        list.setBounds (x + 20, y + 76, w - 40, h - 162);
    else
        nameEditor.setBounds (x + 20, y + 76, w - 40, h < 194 ? h - 162 : 32);
    statusLabel.setBounds (x + 20, y + h - 80, w - 40, 22);
    // REFRESH gives way on narrow panels: at w = 390 it is 104 wide, at w = 320 it is 34, and both
    // leave 6 pixels before the primary button.
    refreshButton.setBounds (x + 23, y + h - 49, (w < 390 ? w - 280 : 110) - 6, 30);
    primaryButton.setBounds (x + w - 257, y + h - 49, 124, 30);
    cancelButton.setBounds (x + w - 127, y + h - 49, 104, 30);
}
