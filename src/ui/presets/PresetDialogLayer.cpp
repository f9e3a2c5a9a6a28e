/*
 * Shows one panel over the plugin that serves either as a preset browser or as a save dialog, with
 * mode deciding which controls appear and what the action button does. Selecting a row in the
 * browser loads that preset into the processor straight away, so LOAD merely closes the panel,
 * while CANCEL puts back the snapshot taken when the browser opened. Saving may take two presses,
 * the second one confirming an overwrite. Both paths end in close, which discards the snapshot, so
 * a restore has to come before it.
 */
#include "ui/presets/PresetDialogLayer.h"

#include "processor/PluginProcessor.h"
#include "ui/common/NameEditorStyle.h"
#include "ui/theme/ColourModel.h"

#include <VondMurvBinaryData.h>

namespace
{
const juce::Colour fieldBackground { 0xff090d1e };

void setUpLabel (juce::Label& label, const juce::String& name, juce::Font font, juce::Colour colour)
{
    label.setName (name);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centredLeft);
    VondTheme::setColour (label, juce::Label::textColourId, colour);
}
} // namespace

PresetDialogLayer::PresetDialogLayer (VondMurvAudioProcessor& p) : processor (p)
{
    setVisible (false);
    setAlwaysOnTop (true);

    setUpLabel (titleLabel, "titleLabel", juce::Font (18.0f, juce::Font::bold), juce::Colour (0xff58cbfd));
    setUpLabel (hintLabel, "hintLabel", juce::Font (12.0f), juce::Colour (0xb8ffffff));
    setUpLabel (statusLabel, "statusLabel", juce::Font (11.5f, juce::Font::bold), juce::Colour (0xc7ffffff));

    nameEditor.setName ("nameEditor");
    nameEditor.setMultiLine (false);
    nameEditor.setSelectAllWhenFocused (true);
    VondUi::styleNameEditor (nameEditor, "Preset name");
    nameEditor.onReturnKey = [this]
    {
        if (mode == Mode::saveDialog)
            saveNamedPreset();
    };
    // Editing the name withdraws a pending overwrite question.
    nameEditor.onTextChange = [this]
    {
        if (mode == Mode::saveDialog)
            overwritePending.withdraw (presetFolder);
    };

    presetList.setRowHeight (30);
    presetList.setOutlineThickness (1);
    VondTheme::setColour (presetList, juce::ListBox::backgroundColourId, fieldBackground);
    VondTheme::setColour (presetList, juce::ListBox::outlineColourId, juce::Colour (0xff4b3a80));

    factoryButton.setName ("factoryButton");
    userButton.setName ("userButton");
    actionButton.setName ("actionButton");
    cancelButton.setName ("cancelButton");
    refreshButton.setName ("refreshButton");
    factoryButton.onClick = [this] { setBrowserTab (BrowserTab::factoryTab); };
    userButton.onClick = [this] { setBrowserTab (BrowserTab::userTab); };
    actionButton.onClick = [this]
    {
        if (mode == Mode::browser)
            commitSelectedPreset();
        else if (mode == Mode::saveDialog)
            saveNamedPreset();
    };
    cancelButton.onClick = [this] { cancel(); };
    refreshButton.onClick = [this] { refreshPresetList(); };

    // All children become visible here; openSaveDialog and openBrowser then hide or show those
    // that depend on the mode.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &hintLabel, &statusLabel,
                                &nameEditor, &presetList, &factoryButton,
                                &userButton, &actionButton, &cancelButton,
                                &refreshButton })
        addAndMakeVisible (c);

    factoryPresets = VondPresets::parseFactoryBank (VondMurvBinaryData::factory_presets_vmpbank,
                                                    (size_t) VondMurvBinaryData::factory_presets_vmpbankSize);
}

PresetDialogLayer::~PresetDialogLayer()
{
    // Detaches the list from its model, so that it can't call back into this object while the
    // members are being destroyed.
    presetList.setModel (nullptr);
}

void PresetDialogLayer::setFactoryPresets (std::vector<VondPresets::FactoryPreset> presets)
{
    factoryPresets = std::move (presets);
    // failedRow is a position in the old list and would block an unrelated preset in the new one.
    failedRow = -1;
    presetList.updateContent();
    presetList.deselectAllRows();
    updateBrowserStatus();
}

//==============================================================================
void PresetDialogLayer::openSaveDialog (const juce::File& folder)
{
    presetFolder = folder;
    mode = Mode::saveDialog;
    titleLabel.setText ("SAVE VONDMURV PRESET", juce::dontSendNotification);
    hintLabel.setText ("Enter a preset name. This in-plugin dialog avoids the slow native Windows file chooser.", juce::dontSendNotification);
    statusLabel.setText (presetFolder.getFullPathName(), juce::dontSendNotification);
    // No change notification is sent, so filling in the default name doesn't run the onTextChange
    // handler.
    nameEditor.setText (VondPresets::defaultName, juce::dontSendNotification);
    actionButton.setButtonText ("SAVE");
    overwritePending.reset();

    nameEditor.setVisible (true);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &presetList, &factoryButton,
                                &userButton, &refreshButton })
        c->setVisible (false);

    // Saving doesn't change the sound, so there is nothing for cancel to restore.
    snapshot.reset();
    auditioned = false;

    setVisible (true);
    toFront (false);
    // The layout depends on mode as well as size. JUCE calls resized by itself only when the size
    // changes, so a switch of mode has to ask for it.
    resized();
    // JUCE expects a component to be showing before it takes the keyboard focus, which isn't so
    // while a parent is hidden.
    if (nameEditor.isShowing())
        nameEditor.grabKeyboardFocus();
    nameEditor.selectAll();
}

void PresetDialogLayer::openBrowser (const juce::File& folder)
{
    presetFolder = folder;
    mode = Mode::browser;
    snapshot.reset();
    // The state must be captured before any row can be selected, because a selection replaces the
    // sound. cancel restores from this copy.
    processor.writeState (snapshot);
    auditioned = false;
    overwritePending.reset();

    titleLabel.setText ("VONDMURV PRESET BROWSER", juce::dontSendNotification);
    hintLabel.setText ("Single-click a preset to audition it. LOAD keeps it; CANCEL restores the sound you had before browsing.",
                       juce::dontSendNotification);
    actionButton.setButtonText ("LOAD");

    nameEditor.setVisible (false);
    presetList.setVisible (true);
    factoryButton.setVisible (true);
    userButton.setVisible (true);

    // Set before the refresh so that the list counts the rows of the right tab; setBrowserTab then
    // brings the buttons, status and layout into line.
    browserTab = BrowserTab::factoryTab;
    refreshPresetList();
    setBrowserTab (BrowserTab::factoryTab);
    setVisible (true);
    toFront (false);
    resized();
}

void PresetDialogLayer::refreshPresetList()
{
    userPresetFiles = VondPresets::listUserPresets (presetFolder);
    failedRow = -1;
    presetList.updateContent();
    // After a rescan the same row number may mean another file, so the selection and failedRow are
    // dropped. A preset already auditioned keeps sounding, and cancel can still undo it.
    presetList.deselectAllRows();
    updateBrowserStatus();
    presetList.repaint();
}

void PresetDialogLayer::setBrowserTab (BrowserTab tab)
{
    if (mode != Mode::browser)
        return;
    // The tab changes first because getNumRows and rowName read it. The selection is then cleared,
    // since its row number belonged to the other list.
    browserTab = tab;
    factoryButton.setToggleState (tab == BrowserTab::factoryTab, juce::dontSendNotification);
    userButton.setToggleState (tab == BrowserTab::userTab, juce::dontSendNotification);
    refreshButton.setVisible (tab == BrowserTab::userTab);
    failedRow = -1;
    presetList.deselectAllRows();
    presetList.updateContent();
    presetList.repaint();
    updateBrowserStatus();
    resized();
}

void PresetDialogLayer::updateBrowserStatus()
{
    if (mode != Mode::browser)
        return;
    if (browserTab == BrowserTab::userTab)
    {
        const auto n = (int) userPresetFiles.size();
        // One file reads as "1 user preset", while 0 and 2 take the plural.
        statusLabel.setText (juce::String (n) + " user preset" + (n == 1 ? "" : "s") + " in  " + presetFolder.getFullPathName(),
                             juce::dontSendNotification);
    }
    else
    {
        statusLabel.setText (juce::String ((int) factoryPresets.size()) + " embedded factory presets", juce::dontSendNotification);
    }
}

//==============================================================================
juce::String PresetDialogLayer::rowName (int row) const
{
    // There is no range check here, so callers must test the row with isRowInList first.
    if (browserTab == BrowserTab::userTab)
        return userPresetFiles[(size_t) row].getFileNameWithoutExtension();
    return factoryPresets[(size_t) row].name;
}

bool PresetDialogLayer::isRowInList (int row)
{
    return row >= 0 && row < getNumRows();
}

int PresetDialogLayer::getNumRows()
{
    // With no rows outside the browser, isRowInList also refuses every row there, which keeps late
    // list callbacks from reaching the preset vectors.
    if (mode != Mode::browser)
        return 0;
    return browserTab == BrowserTab::userTab ? (int) userPresetFiles.size() : (int) factoryPresets.size();
}

void PresetDialogLayer::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A JUCE list box may ask for rows beyond the end of the list in order to fill its empty area.
    if (! isRowInList (row))
        return;
    if (selected)
    {
        g.setColour (VondTheme::themed (juce::Colour (0xff4f3b93), -1));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) width - 4.0f, (float) height - 4.0f, 5.0f);
    }
    else if (row % 2 == 1)
    {
        g.fillAll (juce::Colour (0x09ffffff));
    }
    g.setFont (juce::Font (12.5f, selected ? juce::Font::bold : juce::Font::plain));
    g.setColour (juce::Colour (selected ? 0xffffffff : 0xd6ffffff));
    g.drawText (rowName (row), 12, 0, width - 24, height, juce::Justification::centredLeft, true);
}

void PresetDialogLayer::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection also arrives here, with row -1, and must not load anything.
    if (mode != Mode::browser || ! isRowInList (lastRowSelected))
        return;

    const auto name = rowName (lastRowSelected);
    bool loaded = false;
    if (browserTab == BrowserTab::userTab)
    {
        loaded = VondPresets::loadUserPreset (processor, userPresetFiles[(size_t) lastRowSelected]);
    }
    else
    {
        const auto& data = factoryPresets[(size_t) lastRowSelected].data;
        // An entry without data counts as a failed load and never reaches the processor.
        loaded = data.getSize() > 0 && processor.loadPresetFromData (data.getData(), (int) data.getSize());
    }

    if (! loaded)
    {
        // The sound stays as it was; the row is remembered so LOAD refuses it too.
        failedRow = lastRowSelected;
        statusLabel.setText ("Could not load preset:  " + name, juce::dontSendNotification);
        return;
    }

    failedRow = -1;
    // Set only after a successful load and not cleared by a later failure, so cancel still
    // restores the original sound when a good preset was followed by a bad one.
    auditioned = true;
    statusLabel.setText ("AUDITIONING:  " + name, juce::dontSendNotification);
    if (onStateLoaded)
        onStateLoaded();
}

void PresetDialogLayer::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The click that selected the row has already loaded it, so a double click only has to commit.
    // A row that failed to load is refused there as well.
    if (mode == Mode::browser && isRowInList (row))
        commitSelectedPreset();
}

void PresetDialogLayer::commitSelectedPreset()
{
    if (mode != Mode::browser)
        return;
    // Gives -1 when nothing is selected, which isRowInList rejects.
    const int row = presetList.getSelectedRow (0);
    if (! isRowInList (row))
    {
        statusLabel.setText ("Select a preset first.", juce::dontSendNotification);
        return;
    }
    // If row 3 failed and is still selected, LOAD repeats the message and stays open. Selecting
    // row 5 successfully resets failedRow to -1, and going back to row 3 tries it again.
    if (row == failedRow)
    {
        statusLabel.setText ("Could not load preset:  " + rowName (row), juce::dontSendNotification);
        return;
    }
    // The preset was loaded when it was clicked; it is kept, not loaded again.
    close();
}

void PresetDialogLayer::saveNamedPreset()
{
    if (mode != Mode::saveDialog)
        return;
    const auto typed = nameEditor.getText();
    const auto target = VondPresets::presetFileFor (presetFolder, typed);
    // Consent is tied to the target file. The first press for a name that needs confirmation
    // passes false and arms the question; a second press with the same target passes true. A
    // different name gives a different target, so the earlier consent doesn't carry over.
    const bool confirmed = overwritePending.isArmedFor (target);
    const auto result = VondPresets::saveUserPreset (processor, presetFolder, typed, confirmed);

    switch (result.outcome)
    {
        case VondPresets::SaveResult::needsConfirmation:
            overwritePending.ask (result.file);
            return;
        case VondPresets::SaveResult::failed:
            // The dialog stays open with the typed name, so the user can correct it or try again.
            statusLabel.setText (result.message, juce::dontSendNotification);
            return;
        case VondPresets::SaveResult::saved:
            userPresetFiles = VondPresets::listUserPresets (presetFolder);
            close();
            return;
    }
}

void PresetDialogLayer::cancel()
{
    // The state is put back only if an audition actually replaced it. Cancelling the save dialog,
    // or a browser where nothing was loaded, leaves the processor untouched.
    if (mode == Mode::browser && auditioned && ! snapshot.isEmpty())
    {
        // The blob may fail to open, in which case xml is null and nothing is applied.
        if (auto xml = VondMurvAudioProcessor::openStateBlob (snapshot.getData(), (int) snapshot.getSize()))
            processor.applyStateXml (*xml, VondMurvAudioProcessor::takeFromState);
        if (onStateLoaded)
            onStateLoaded();
    }
    close();
}

void PresetDialogLayer::close()
{
    // Resets the dialog's own state and leaves the processor alone, which is why
    // commitSelectedPreset keeps the auditioned sound just by calling this.
    mode = Mode::hidden;
    setVisible (false);
    snapshot.reset();
    auditioned = false;
    failedRow = -1;
    overwritePending.reset();
}

//==============================================================================
void PresetDialogLayer::resized()
{
    const int W = getWidth(), H = getHeight();
    const bool browsing = mode == Mode::browser;
    // The size follows the window between two limits, and the formulas meet at the thresholds: a
    // width of 560 gives 480, and a browser height of 470 gives 390. At 1000 by 800 the browser
    // panel is 760 by 650, placed at (120, 75).
    const int pw = W < 560 ? 480 : juce::jmin (W, 840) - 80;
    const int ph = browsing ? (H < 470 ? 390 : juce::jmin (H, 730) - 80) : 235;
    const int px = W / 2 - pw / 2, py = H / 2 - ph / 2;
    panelBounds = { px, py, pw, ph };

    const int x = px + 22, w = juce::jmax (0, pw - 44);
    int y = py + 18, r = juce::jmax (0, ph - 36);
    // Takes a strip off the top of the free area: y moves down and r shrinks by the same amount,
    // never below zero.
    const auto take = [&y, &r] (int h)
    {
        const int taken = juce::jmin (r, h);
        y += taken;
        r -= taken;
    };

    titleLabel.setBounds (x, y, w, juce::jmin (r, 30));
    take (30);
    hintLabel.setBounds (x, y, w, juce::jmin (r, 42));
    take (42);
    take (4);

    if (browsing)
    {
        const int t = juce::jmin (r, 34);
        const int tw = juce::jmin (w, 120);
        factoryButton.setBounds (px + 24, y + 2, juce::jmax (tw - 4, 0), juce::jmax (t, 4) - 4);
        userButton.setBounds (px + 24 + tw, y + 2, juce::jlimit (4, 120, w - tw) - 4, juce::jmax (t, 4) - 4);
        take (t);
        take (4);
    }

    // The buttons and then the status line are cut from the bottom by shrinking r alone, so y
    // stays at the top of the middle area. In the 1000 by 800 browser, r goes from 500 to 462 and
    // then 432.
    const int b = juce::jmin (r, 38);
    r -= b;
    const int yb = y + r + 3;
    const int cw = juce::jmin (w, 100);
    cancelButton.setBounds (x + w - cw + 3, yb, juce::jmax (cw - 6, 0), juce::jmax (b, 6) - 6);
    const int aw = juce::jmin (w - cw, 110);
    // Placed directly left of CANCEL: with w = 716 and px = 120, its slot of 110 px begins near x
    // = 651 and CANCEL's near 761.
    actionButton.setBounds (px + 25 + (w - cw) - aw, yb, juce::jmax (aw, 6) - 6, juce::jmax (b, 6) - 6);
    if (browsing && browserTab == BrowserTab::userTab)
        refreshButton.setBounds (px + 25, yb, juce::jlimit (6, 110, w - cw - aw) - 6, juce::jmax (b, 6) - 6);
    else
        refreshButton.setBounds ({});

    const int s = juce::jmin (r, 30);
    r -= s;
    statusLabel.setBounds (x, y + r, w, s);

    // The middle area goes to the name field, capped at 38 px, or to the list, which takes all of
    // it less a 4 px margin above and below.
    if (mode == Mode::saveDialog)
        nameEditor.setBounds (x, y, w, juce::jmin (r, 38));
    else
        presetList.setBounds (x, y + 4, w, juce::jmax (r - 8, 0));
}

void PresetDialogLayer::paint (juce::Graphics& g)
{
    // Translucent black dims whatever lies behind the layer; the panel is then drawn where resized
    // last placed it.
    g.fillAll (juce::Colour (0xbd000000));
    const auto panel = panelBounds.toFloat();
    g.setColour (VondTheme::themed (juce::Colour (0xff0e142c), -1));
    g.fillRoundedRectangle (panel, 12.0f);
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0xf2));
    // The half-pixel inset keeps more of the 1.5 px outline inside the panel's edge, and jmax
    // stops the size from going negative.
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (panel.getWidth() - 1.0f, 0.0f),
                            juce::jmax (panel.getHeight() - 1.0f, 0.0f), 12.0f, 1.5f);
}
