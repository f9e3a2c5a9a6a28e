/*
 * Runs the save and browse states of one overlay, with mode deciding what the shared button, the
 * list and the layout do. Selecting a row writes that file straight into the processor's live
 * profile, while a copy taken when browsing began waits in snapshot. Committing therefore only
 * drops the copy, and cancelling writes it back. Saving goes the other way: the live profile is
 * written to a target built from the typed name, once the overwrite check lets it through.
 */
#include "ui/settings/profile/RandomisationProfileDialog.h"

#include "files/NamedFiles.h"
#include "processor/PluginProcessor.h"
#include "ui/settings/SettingsCards.h"
#include "ui/theme/ColourModel.h"

#include <algorithm>

namespace
{
const VondFiles::NameRules& profileNameRules()
{
    static const VondFiles::NameRules rules { "VondMurv Randomisation Settings", ".vmsettings", true, 96 };
    return rules;
}
} // namespace

RandomisationProfileDialog::RandomisationProfileDialog (VondMurvAudioProcessor& owner) : processor (owner)
{
    setVisible (false);
    setAlwaysOnTop (true);

    VondSettingsCards::styleFileDialog (titleLabel, helpLabel, statusLabel, nameEditor, "Settings profile name", settingsList);
    nameEditor.onReturnKey = [this] { if (mode == save) saveNamedSettings(); };
    nameEditor.onTextChange = [this] { nameChanged(); };

    actionButton.onClick = [this] { mode == browse ? commitSelectedSettings() : saveNamedSettings(); };
    cancelButton.onClick = [this] { cancelDialog(); };
    refreshButton.onClick = [this] { refreshSettingsList(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &helpLabel, &statusLabel, &nameEditor,
                                                                 &settingsList, &actionButton, &cancelButton, &refreshButton })
        addAndMakeVisible (child);
}

RandomisationProfileDialog::~RandomisationProfileDialog()
{
    // The list holds this object as its model, so the link is cut while the object is still whole,
    // before the list and the other members are destroyed.
    settingsList.setModel (nullptr);
}

void RandomisationProfileDialog::openForSave()
{
    folder = VondRandom::profileFolder();
    mode = save;
    folder.createDirectory();
    titleLabel.setText ("SAVE RANDOMISATION SETTINGS", juce::dontSendNotification);
    helpLabel.setText ("Save the current probability/randomisation profile as a portable .vmsettings file.", juce::dontSendNotification);
    statusLabel.setText (folder.getFullPathName(), juce::dontSendNotification);
    overwriteArmed.reset();
    nameEditor.setText ("VondMurv Randomisation Settings", false);
    actionButton.setButtonText ("SAVE");
    nameEditor.setVisible (true);
    settingsList.setVisible (false);
    refreshButton.setVisible (false);
    snapshot = {};
    auditioned = false;

    setVisible (true);
    toFront (false);
    resized();
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void RandomisationProfileDialog::openForBrowse()
{
    folder = VondRandom::profileFolder();
    mode = browse;
    folder.createDirectory();
    // Taken before any row can be selected, and once per opening, so CANCEL goes back past several
    // auditions: after trying A and then B it restores the profile from before A.
    snapshot = processor.randomProfile.toValueTree().createCopy();
    auditioned = false;
    titleLabel.setText ("RANDOMISATION SETTINGS BROWSER", juce::dontSendNotification);
    helpLabel.setText ("Single-click a profile to audition its probability settings. LOAD keeps it; CANCEL restores the previous settings.",
                       juce::dontSendNotification);
    statusLabel.setText ({}, juce::dontSendNotification);
    actionButton.setButtonText ("LOAD");
    nameEditor.setVisible (false);
    settingsList.setVisible (true);
    refreshButton.setVisible (true);
    refreshSettingsList();
    setVisible (true);
    toFront (false);
    resized();
}

void RandomisationProfileDialog::refreshSettingsList()
{
    files.clear();
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        files = VondFiles::listNamedFiles (folder, profileNameRules().extension);
    settingsList.updateContent();
    // A row number kept over a refresh could now mean another file. Clearing the selection reports
    // row -1, which auditionRow ignores, so the auditioned profile and its snapshot stay as they
    // are.
    settingsList.deselectAllRows();
    const auto count = (int) files.size();
    statusLabel.setText (juce::String (count) + " settings profile" + (count == 1 ? "" : "s") + " in  " + folder.getFullPathName(),
                         juce::dontSendNotification);
}

// A row that is out of range, gone from disk, unreadable or of another tree type leaves the live
// profile untouched, since these tests come before fromValueTree.
void RandomisationProfileDialog::auditionRow (int row)
{
    if (row < 0 || mode != browse || row >= (int) files.size())
        return;
    const auto& file = files[(size_t) row];
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    const auto tree = VondRandom::readProfileFile (file);
    if (! tree.isValid() || tree.getType().toString() != VondRandom::profileType.toString())
        return;
    processor.randomProfile.fromValueTree (tree);
    auditioned = true;
    statusLabel.setText ("AUDITIONING:  " + file.getFileNameWithoutExtension(), juce::dontSendNotification);
    if (onProfileChanged)
        onProfileChanged();
}

void RandomisationProfileDialog::selectedRowsChanged (int lastRowSelected) { auditionRow (lastRowSelected); }

void RandomisationProfileDialog::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (row >= 0 && row < (int) files.size())
        commitSelectedSettings();
}

void RandomisationProfileDialog::commitSelectedSettings()
{
    if (mode != browse)
        return;
    const int row = settingsList.getSelectedRow (0);
    if (row >= 0 && row < (int) files.size())
    {
        // The audition has already put the values in the processor, so loading reads no file here
        // and only drops the way back.
        auditioned = false;
        snapshot = {};
        hideDialog();
        return;
    }
    statusLabel.setText ("Select a settings profile first.", juce::dontSendNotification);
}

void RandomisationProfileDialog::cancelDialog()
{
    // Without an audition there is nothing to undo, so neither the profile nor the listener is
    // touched. The restore has to come before hideDialog, which clears the snapshot.
    if (mode == browse && auditioned && snapshot.isValid())
    {
        processor.randomProfile.fromValueTree (snapshot);
        if (onProfileChanged)
            onProfileChanged();
    }
    hideDialog();
}

// Restores nothing: an auditioned profile stays live if this is called on its own, so undoing has
// to go through cancelDialog.
void RandomisationProfileDialog::hideDialog()
{
    mode = closed;
    setVisible (false);
    snapshot = {};
    auditioned = false;
    overwriteArmed.reset();
}

void RandomisationProfileDialog::nameChanged()
{
    if (mode == save)
        overwriteArmed.withdraw (folder);
}

void RandomisationProfileDialog::saveNamedSettings()
{
    if (mode != save)
        return;
    const auto target = VondFiles::fileForName (folder, nameEditor.getText(), profileNameRules());
    const auto path = target.getFullPathName();
    if (overwriteArmed.asksBefore (target))
        return;

    // The order matters, as && stops at the first failure: name and location are checked before
    // the folder is created, and the file is written last. The folder is made again here because
    // it may have been removed since the dialog opened.
    const bool written = path.isNotEmpty() && VondFiles::isDirectlyInside (target, folder) && ! target.isDirectory()
                         && folder.createDirectory().wasOk()
                         && VondRandom::writeProfileFile (processor.randomProfile, target);
    if (written)
    {
        hideDialog();
        return;
    }
    statusLabel.setText ("Could not save settings to " + path, juce::dontSendNotification);
}

int RandomisationProfileDialog::getNumRows() { return (int) files.size(); }

void RandomisationProfileDialog::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    VondSettingsCards::paintFileRow (g, files, row, width, height, selected);
}

void RandomisationProfileDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc2000000));
    VondSettingsCards::draw (g, panel.toFloat(), juce::Colour (0xff0e142c), 12.0f, 0xf2, 1.5f);
}

void RandomisationProfileDialog::resized()
{
    const int W = getWidth(), H = getHeight();
    // The steps meet without a jump: a width of 550 gives 480 by either rule, and 830 gives 760.
    // Below 550 the panel keeps 480, even if the window is narrower.
    const int pw = W < 550 ? 480 : (W < 830 ? W - 70 : 760);
    const int ph = mode == save ? 235 : (H < 430 ? 360 : (H < 690 ? H - 70 : 620));
    panel = { W / 2 - pw / 2, H / 2 - ph / 2, pw, ph };

    const int innerX = panel.getX() + 22, innerWidth = panel.getWidth() - 44;
    int rest = std::max (panel.getHeight() - 36, 0);
    int top = panel.getY() + 18;
    // Hands out height from what is left and no more, so a short panel shrinks the later parts to
    // 0 instead of giving them negative sizes.
    const auto take = [&rest] (int height) { const int h = std::min (rest, height); rest -= h; return h; };

    const int titleHeight = take (30);
    titleLabel.setBounds (innerX, top, innerWidth, titleHeight);
    top += titleHeight;
    const int helpHeight = take (42);
    helpLabel.setBounds (innerX, top, innerWidth, helpHeight);
    top += helpHeight + take (4);

    const int rowHeight = take (38);
    // In a browse panel 620 high, 584 is usable and 470 remains after title, help, gap and button
    // row. The row then starts 564 below the panel top and ends 18 above its bottom.
    const int rowY = top + rest;   // the button row sits at the bottom of what is left
    const int buttonY = rowY + 3, buttonHeight = std::max (rowHeight - 6, 0);
    cancelButton.setBounds (panel.getRight() - 119, buttonY, 94, buttonHeight);
    actionButton.setBounds (panel.getRight() - 229, buttonY, 104, buttonHeight);
    refreshButton.setBounds (panel.getX() + 25, buttonY, 104, buttonHeight);

    const int statusHeight = take (30);
    statusLabel.setBounds (innerX, rowY - statusHeight, innerWidth, statusHeight);

    if (mode == browse)
        settingsList.setBounds (innerX, top + 4, innerWidth, std::max (rest - 8, 0));
    else
        nameEditor.setBounds (innerX, top, innerWidth, std::min (rest, 38));
}
