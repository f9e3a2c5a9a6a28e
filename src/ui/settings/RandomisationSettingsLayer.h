#pragma once

// The settings window: a veil over the whole editor with the settings panel in its centre. The
// panel holds the title, five tabs with HELP, the profile sub-tabs with their command row, CLOSE,
// and one page per tab, all built once with the editor and only shown and hidden afterwards.
// The window closes only through CLOSE; no key closes it and a click on the veil does nothing.
// Message thread.

#include "ui/settings/AboutPage.h"
#include "ui/settings/UiSettingsPage.h"
#include "ui/settings/UpdatesPage.h"
#include "ui/settings/midi/MidiSettingsPage.h"
#include "ui/settings/profile/ProfilePages.h"
#include "ui/settings/profile/RandomisationProfileDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class VondMurvAudioProcessor;

class VondMurvRandomisationSettingsContent : public juce::Component
{
public:
    explicit VondMurvRandomisationSettingsContent (VondMurvAudioProcessor& processor);
    ~VondMurvRandomisationSettingsContent() override;

    // Selects a top page (clamped to 0..4), sets the tab highlights and refreshes that page.
    void showTopPage (int index);
    // Re-reads every profile slider from the profile.
    void refreshAll();
    // The MIDI page's toggles and rows from the processor.
    void refreshMidiPage();

    // The selector's onChange: a preset level for the chosen item.
    void applyRandomisationPreset();
    // DEFAULTS: the designed profile, shown as "Factory".
    void restoreDefaultProfile();
    // A row or section dice changed the profile: the selector shows no item again.
    void profileEdited();
    // The browser changed the profile: no item selected, every row re-read.
    void profileReplaced();
    // SAVE SETTINGS and LOAD SETTINGS.
    void openProfileSaveDialog();
    void openProfileBrowser();

    void resized() override;

    std::function<void()> onClose;
    VondMurvAudioProcessor& processor;
    juce::Label titleLabel;
    std::array<juce::TextButton, 5> topTabs;
    juce::TextButton helpButton { "HELP" };
    std::function<void()> onOpenManual;
    std::array<juce::TextButton, 4> subTabs;
    juce::TextButton saveButton { "SAVE SETTINGS" }, loadButton { "LOAD SETTINGS" }, defaultsButton { "DEFAULTS" },
        closeButton { "CLOSE" };
    juce::ComboBox randomisationPresetCombo;
    ScrollableProfilePage mainProfilePage, lfosProfilePage, matrixProfilePage, effectsProfilePage;
    AboutPage aboutPage;
    MidiSettingsPage midiPage;
    UiSettingsPage uiPage;
    VondMurvUpdatesPage updatesPage;
    RandomisationProfileDialog profileDialog;
    int currentTopPage = 0;
    int currentSubPage = 0;

private:
    std::array<ScrollableProfilePage*, 4> profilePages();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VondMurvRandomisationSettingsContent)
};

class RandomisationSettingsLayer : public juce::Component
{
public:
    explicit RandomisationSettingsLayer (VondMurvAudioProcessor& processor);
    ~RandomisationSettingsLayer() override;

    // Refreshes the profile sliders, the About page and the MIDI rows, then shows the window on
    // the tab it was closed on.
    void showSettings();

    void paint (juce::Graphics&) override;
    void resized() override;

    // The panel for a layer of that size: clamped to 760 x 620 .. 1180 x 900 and centred, so a
    // small layer is overhung equally on every side.
    static juce::Rectangle<int> panelFor (int width, int height);

    std::function<void()> onOpenManual;
    VondMurvAudioProcessor& processor;
    std::unique_ptr<VondMurvRandomisationSettingsContent> content;
    juce::Rectangle<int> panelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomisationSettingsLayer)
};
