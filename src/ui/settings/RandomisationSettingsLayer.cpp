/*
 * Builds the settings panel and the layer that dims the editor behind it. The content creates all
 * pages at once, and showTopPage then decides from currentTopPage and currentSubPage which of them
 * are visible. Profile changes, whether from a row, a preset, DEFAULTS or the browser, all end in
 * processor.profileChanged; they differ in what the preset selector shows afterwards and in
 * whether the sliders are re-read. The layer owns the content, centres it and paints the card
 * under it.
 */
#include "ui/settings/RandomisationSettingsLayer.h"

#include "processor/PluginProcessor.h"
#include "ui/settings/SettingsCards.h"
#include "ui/theme/ColourModel.h"
#include "ui/theme/VondLookAndFeel.h"

#include <algorithm>

namespace
{
const juce::Colour accent { 0xff58cbfd };
} // namespace

VondMurvRandomisationSettingsContent::VondMurvRandomisationSettingsContent (VondMurvAudioProcessor& owner)
    : processor (owner), midiPage (owner), updatesPage (owner.updateService), profileDialog (owner)
{
    // The page gets a pointer to the processor's own modes, so the processor has to outlive it; it
    // is set ahead of the page's first refresh.
    uiPage.sliderModes = &processor.hueSliderModes;
    uiPage.refresh();

    titleLabel.setText ("VONDMURV SETTINGS", juce::dontSendNotification);
    VondTheme::setColour (titleLabel, juce::Label::textColourId, accent);
    titleLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    helpButton.setTooltip ("HELP opens the VondMurv user manual inside the plugin window (or in your web browser if the in-plugin viewer is unavailable).");
    // The callback is looked up at the click, so it may be installed after construction, and an
    // empty one is skipped.
    helpButton.onClick = [this] { if (onOpenManual) onOpenManual(); };
    addAndMakeVisible (helpButton);

    const char* const tabTexts[] { "RANDOMISATION", "MIDI", "UI", "UPDATES", "ABOUT" };
    for (int i = 0; i < 5; ++i)
    {
        // The position in tabTexts is the page number that showTopPage uses for visibility and
        // refreshing, so a reordered list needs matching changes there.
        auto& tab = topTabs[(size_t) i];
        tab.setButtonText (tabTexts[i]);
        tab.onClick = [this, i] { showTopPage (i); };
        addAndMakeVisible (tab);
    }

    const char* const subTexts[] { "MAIN", "EFFECTS", "LFOs", "MATRIX" };
    for (int i = 0; i < 4; ++i)
    {
        auto& tab = subTabs[(size_t) i];
        tab.setButtonText (subTexts[i]);
        tab.onClick = [this, i]
        {
            // Stores the choice first; showTopPage then applies it to the highlights and the
            // pages.
            currentSubPage = juce::jlimit (0, 3, i);
            showTopPage (0);
        };
        addAndMakeVisible (tab);
    }

    saveButton.setTooltip ("SAVE SETTINGS stores the current randomisation probability profile as a portable .vmsettings file. Saved settings can be loaded later or shared with another VondMurv installation.");
    loadButton.setTooltip ("LOAD SETTINGS opens the browser for saved .vmsettings randomisation profiles. Single-click auditions a profile; LOAD commits it and CANCEL restores the settings that were active before browsing.");
    defaultsButton.setTooltip ("DEFAULTS restores the default randomisation settings (the designed probability profile). It only changes how future randomisation behaves: the current sound, presets, MIDI and UI settings are untouched.");
    closeButton.onClick = [this] { if (onClose) onClose(); };

    const juce::String presetTooltip ("RANDOMISATION PRESET applies a complete built-in randomisation-settings profile except Effect Order Probabilities. Factory restores the designed defaults; Micro-adjust, Light, Medium, Strong and Full set applicable amount/probability controls to 5%, 15%, 50%, 77% and 100% respectively.");
    // Ids start at 1 because a combo box uses 0 for "nothing selected". Factory is therefore 1 and
    // Full is 6; applyRandomisationPreset passes these ids on as levels, and restoreDefaultProfile
    // relies on Factory being 1.
    int id = 1;
    for (const char* item : { "Factory", "Micro-adjust", "Light", "Medium", "Strong", "Full" })
        randomisationPresetCombo.addItem (item, id++);
    randomisationPresetCombo.setTextWhenNothingSelected ("RANDOMISATION PRESET");
    randomisationPresetCombo.getProperties().set (VondProperty::buttonStyle, true);
    randomisationPresetCombo.setRepaintsOnMouseActivity (true);
    randomisationPresetCombo.setTooltip (presetTooltip);
    // A tooltip comes from the component under the mouse, which may be the label inside the combo
    // box, so that label carries the same text.
    for (int i = 0; i < randomisationPresetCombo.getNumChildComponents(); ++i)
        if (auto* label = dynamic_cast<juce::Label*> (randomisationPresetCombo.getChildComponent (i)))
            label->setTooltip (presetTooltip);
    for (auto* child : std::initializer_list<juce::Component*> { &randomisationPresetCombo, &saveButton, &loadButton,
                                                                 &defaultsButton, &closeButton })
        addAndMakeVisible (child);

    addChildComponent (profileDialog);

    VondProfilePages::build (processor.randomProfile, [this] { profileEdited(); }, mainProfilePage, effectsProfilePage,
                             lfosProfilePage, matrixProfilePage);
    // Runs when the user picks an item. Code in this class that sets the selection passes
    // dontSendNotification, so it does not apply a preset by accident.
    randomisationPresetCombo.onChange = [this] { applyRandomisationPreset(); };
    defaultsButton.onClick = [this] { restoreDefaultProfile(); };
    saveButton.onClick = [this] { openProfileSaveDialog(); };
    loadButton.onClick = [this] { openProfileBrowser(); };
    profileDialog.onProfileChanged = [this] { profileReplaced(); };

    for (auto* page : std::initializer_list<juce::Component*> { &mainProfilePage, &lfosProfilePage, &matrixProfilePage,
                                                                &effectsProfilePage, &aboutPage, &updatesPage, &midiPage, &uiPage })
        addAndMakeVisible (page);
    // These two dialogs belong to their pages but are children of the panel, so that they can
    // cover all of it and not just the page area. Being added after the pages puts them in front.
    addChildComponent (*uiPage.profileDialog);
    addChildComponent (midiPage.mapDialog);

    // Has to come last: every page was made visible above, and this call hides all but the
    // selected one.
    showTopPage (0);
}

VondMurvRandomisationSettingsContent::~VondMurvRandomisationSettingsContent() = default;

// The order matches the sub-tabs MAIN, EFFECTS, LFOs, MATRIX, not the order in which the members
// are declared; showTopPage pairs the two by index.
std::array<ScrollableProfilePage*, 4> VondMurvRandomisationSettingsContent::profilePages()
{
    return { &mainProfilePage, &effectsProfilePage, &lfosProfilePage, &matrixProfilePage };
}

// The sub-page is kept while another tab is open, so a return to RANDOMISATION shows the same one.
// Clicking the current tab again runs its refresh again, which on ABOUT draws new quotations.
void VondMurvRandomisationSettingsContent::showTopPage (int index)
{
    currentTopPage = juce::jlimit (0, 4, index);
    const bool profile = currentTopPage == 0;
    for (int k = 0; k < 5; ++k)
        topTabs[(size_t) k].setToggleState (currentTopPage == k, juce::dontSendNotification);
    for (int k = 0; k < 4; ++k)
    {
        subTabs[(size_t) k].setVisible (profile);
        subTabs[(size_t) k].setToggleState (currentSubPage == k, juce::dontSendNotification);
    }
    const auto pages = profilePages();
    for (int k = 0; k < 4; ++k)
        pages[(size_t) k]->setVisible (profile && currentSubPage == k);

    aboutPage.setVisible (currentTopPage == 4);
    updatesPage.setVisible (currentTopPage == 3);
    midiPage.setVisible (currentTopPage == 1);
    uiPage.setVisible (currentTopPage == 2);
    for (auto* control : std::initializer_list<juce::Component*> { &saveButton, &loadButton, &defaultsButton, &randomisationPresetCombo })
        control->setVisible (profile);

    // The profile pages are not re-read here; refreshAll does that when the window opens and after
    // a change made outside their rows.
    switch (currentTopPage)
    {
        case 4: aboutPage.refreshQuotes(); break;
        case 3: updatesPage.refresh(); break;
        case 2: uiPage.refresh(); break;
        case 1: refreshMidiPage(); break;
        default: break;
    }
}

// Covers the hidden pages too, so switching sub-tabs needs no re-read.
void VondMurvRandomisationSettingsContent::refreshAll()
{
    for (auto* page : profilePages())
        page->refreshValues();
}

// If the level is not applied, the processor is not told and the sliders stay as they are.
// Otherwise the chosen item remains selected as the name of the present profile.
void VondMurvRandomisationSettingsContent::applyRandomisationPreset()
{
    if (! VondProfilePages::applyPresetLevel (processor.randomProfile, randomisationPresetCombo.getSelectedId()))
        return;
    processor.profileChanged();
    refreshAll();
    repaint();
}

void VondMurvRandomisationSettingsContent::restoreDefaultProfile()
{
    processor.randomProfile.setDefaults();
    processor.profileChanged();
    // Sent without notification, because otherwise onChange would apply the Factory preset on top
    // of the defaults just restored.
    randomisationPresetCombo.setSelectedId (1, juce::dontSendNotification);
    refreshAll();
    repaint();
}

void VondMurvRandomisationSettingsContent::openProfileSaveDialog()
{
    profileDialog.setBounds (getLocalBounds());
    profileDialog.openForSave();
}

void VondMurvRandomisationSettingsContent::openProfileBrowser()
{
    profileDialog.setBounds (getLocalBounds());
    profileDialog.openForBrowse();
}

// Does not re-read the rows, since the change came from the pages themselves.
void VondMurvRandomisationSettingsContent::profileEdited()
{
    processor.profileChanged();
    randomisationPresetCombo.setSelectedId (0, juce::dontSendNotification);
}

// Unlike profileEdited, this re-reads the rows, because the new values came from the dialog.
void VondMurvRandomisationSettingsContent::profileReplaced()
{
    processor.profileChanged();
    randomisationPresetCombo.setSelectedId (0, juce::dontSendNotification);
    refreshAll();
}

void VondMurvRandomisationSettingsContent::refreshMidiPage()
{
    midiPage.refresh();
}

void VondMurvRandomisationSettingsContent::resized()
{
    const int w = getWidth();
    juce::Rectangle<int> work (18, 14, std::max (w - 36, 0), std::max (getHeight() - 28, 0));
    const int a = work.getWidth();
    const auto inset = [] (juce::Rectangle<int> cell) { return cell.reduced (2); };

    auto header = work.removeFromTop (40);
    // At 840 a quarter of the width is 210, so the title's width grows on from there without a
    // jump.
    const int titleWidth = w < 840 ? 210 : std::min (w / 4, 300);
    titleLabel.setBounds (header.removeFromLeft (std::min (a, titleWidth)));
    closeButton.setBounds (inset (header.removeFromRight (std::min (header.getWidth(), 82))));

    auto tabRow = work.removeFromTop (42);
    // A sixth of the width at most, so that the five tabs and HELP fit in one row; HELP stands
    // between UPDATES and ABOUT.
    const int tabWidth = std::min (a / 6, 150);
    for (auto* tab : { &topTabs[0], &topTabs[1], &topTabs[2], &topTabs[3], &helpButton, &topTabs[4] })
        tab->setBounds (inset (tabRow.removeFromLeft (tabWidth)));

    work.removeFromTop (6);
    // Copied before the command row is cut off: the sub-tabs and commands are hidden on the other
    // four tabs, so those pages start at the height of that row.
    const auto pageArea = work;

    auto commandRow = work.removeFromTop (38);
    for (auto& tab : subTabs)
        tab.setBounds (inset (commandRow.removeFromLeft (100)));
    commandRow.removeFromLeft (12);
    const int r = commandRow.getWidth();
    // The buttons and the selector need at most 4k + 70, so this k leaves at least 10 px free. In
    // a panel 1050 wide, r is 1014 - 400 - 12 = 602 and k is 522 / 4 = 130, which uses 130 + 130 +
    // 104 + 200 = 564. At 440 the formula gives 90, the fixed value used below it.
    const int k = r >= 440 ? std::min ((r - 80) / 4, 140) : 90;
    saveButton.setBounds (inset (commandRow.removeFromLeft (k)));
    loadButton.setBounds (inset (commandRow.removeFromLeft (k)));
    defaultsButton.setBounds (inset (commandRow.removeFromLeft (std::min (k, 104))));
    randomisationPresetCombo.setBounds (inset (commandRow.removeFromLeft (k + 70)));

    work.removeFromTop (5);
    for (auto* page : profilePages())
        page->setBounds (work);
    for (auto* page : std::initializer_list<juce::Component*> { &midiPage, &uiPage, &updatesPage, &aboutPage })
        page->setBounds (pageArea);
    for (auto* overlay : std::initializer_list<juce::Component*> { &profileDialog, uiPage.profileDialog.get(), &midiPage.mapDialog })
        overlay->setBounds (getLocalBounds());
}

//==============================================================================
RandomisationSettingsLayer::RandomisationSettingsLayer (VondMurvAudioProcessor& owner)
    : processor (owner), content (std::make_unique<VondMurvRandomisationSettingsContent> (owner))
{
    setVisible (false);
    setAlwaysOnTop (true);
    // CLOSE only hides the layer; the content stays built and keeps its tab.
    content->onClose = [this] { setVisible (false); };
    // Forwards to the layer's own callback at the time of the click. Copying it here would store
    // an empty function if the editor installs it later.
    content->onOpenManual = [this] { if (onOpenManual) onOpenManual(); };
    addAndMakeVisible (*content);
}

RandomisationSettingsLayer::~RandomisationSettingsLayer()
{
    // The content's callbacks refer to this layer, so it is destroyed first, while the layer's
    // members still exist.
    content.reset();
    onOpenManual = nullptr;
}

// Refreshes while the layer is still hidden when it was closed, so the first paint already has
// current values.
void RandomisationSettingsLayer::showSettings()
{
    content->refreshAll();
    content->aboutPage.refreshQuotes();
    content->refreshMidiPage();
    setVisible (true);
    toFront (true);
    resized();
}

juce::Rectangle<int> RandomisationSettingsLayer::panelFor (int width, int height)
{
    // The limits apply before the 50 px come off, which leaves a margin of 25 px on each side
    // between them. A layer of 1100 x 750 gives a panel of 1050 x 700 at (25, 25); one of 600 x
    // 500 gives 760 x 620 at (-80, -60).
    const int pw = std::min (std::max (width, 810), 1230) - 50;
    const int ph = std::min (std::max (height, 670), 950) - 50;
    return { width / 2 - pw / 2, height / 2 - ph / 2, pw, ph };
}

void RandomisationSettingsLayer::resized()
{
    panelBounds = panelFor (getWidth(), getHeight());
    content->setBounds (panelBounds);
}

// The content has no paint of its own, so its background is this card, drawn at the bounds that
// resized stored.
void RandomisationSettingsLayer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xc7000000));
    VondSettingsCards::draw (g, panelBounds.toFloat(), juce::Colour (0xff090d20), 12.0f, 0xeb, 1.5f);
}
