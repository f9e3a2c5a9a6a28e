#pragma once

// The overlay over the whole editor that is either the preset save dialog or the auditioning
// preset browser. A click on a preset in the browser loads it at once; LOAD (or a double click)
// keeps it; CANCEL puts back the state from the moment the browser opened. Saving over an
// existing file asks first: the button reads OVERWRITE until the second press or an edit of the
// name. Message thread only.

#include "presets/PresetFiles.h"
#include "ui/common/OverwriteConfirmation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VondMurvAudioProcessor;

class PresetDialogLayer : public juce::Component, public juce::ListBoxModel
{
public:
    enum class Mode { hidden = 0, saveDialog = 1, browser = 2 };
    enum class BrowserTab { factoryTab = 0, userTab = 1 };

    explicit PresetDialogLayer (VondMurvAudioProcessor& processor);
    ~PresetDialogLayer() override;

    // Called after an audition load and after CANCEL's restore. May be empty.
    std::function<void()> onStateLoaded;

    // The editor's SAVE and LOAD: the layer opens as the save dialog or the browser, for that folder.
    void openSaveDialog (const juce::File& folder);
    void openBrowser (const juce::File& folder);

    void refreshPresetList();
    void setBrowserTab (BrowserTab tab);

    // The buttons' actions.
    void commitSelectedPreset();
    void saveNamedPreset();
    void cancel();

    Mode getMode() const noexcept { return mode; }
    BrowserTab getBrowserTab() const noexcept { return browserTab; }
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }
    const std::vector<juce::File>& getUserPresetFiles() const noexcept { return userPresetFiles; }
    const std::vector<VondPresets::FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    bool hasAuditioned() const noexcept { return auditioned; }
    bool isAwaitingOverwrite() const noexcept { return static_cast<bool> (overwritePending); }
    juce::Rectangle<int> getPanelBounds() const noexcept { return panelBounds; }

    // Replaces the factory list (a damaged bank gives none); for the bank the editor did not embed.
    void setFactoryPresets (std::vector<VondPresets::FactoryPreset> presets);

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    juce::Label titleLabel, hintLabel, statusLabel;
    juce::TextEditor nameEditor;
    juce::ListBox presetList { "VondMurvPresetList", this };
    juce::TextButton factoryButton { "FACTORY" }, userButton { "USER" }, actionButton { "SAVE" },
        cancelButton { "CANCEL" }, refreshButton { "REFRESH" };

private:
    void updateBrowserStatus();
    void close();
    juce::String rowName (int row) const;
    bool isRowInList (int row);

    VondMurvAudioProcessor& processor;
    Mode mode = Mode::hidden;
    BrowserTab browserTab = BrowserTab::factoryTab;
    juce::File presetFolder;
    std::vector<juce::File> userPresetFiles;
    std::vector<VondPresets::FactoryPreset> factoryPresets;
    juce::MemoryBlock snapshot;
    bool auditioned = false;
    VondUi::OverwriteConfirmation overwritePending { actionButton, statusLabel };
    int failedRow = -1;   // the row of the current list whose preset did not load
    juce::Rectangle<int> panelBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDialogLayer)
};
