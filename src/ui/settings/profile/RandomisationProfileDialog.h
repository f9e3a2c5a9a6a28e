#pragma once

// The probability profile browser: an overlay over the settings window that saves the live
// profile as a named ".vmsettings" file, or lists the saved ones, where a click auditions a
// profile at once, LOAD keeps it and CANCEL restores the profile of before the browser opened.
// It stays open, with its snapshot, while the settings window is closed. Message thread only.

#include "ui/common/OverwriteConfirmation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VondMurvAudioProcessor;

class RandomisationProfileDialog : public juce::Component, public juce::ListBoxModel
{
public:
    enum Mode
    {
        closed = 0,
        save = 1,
        browse = 2
    };

    explicit RandomisationProfileDialog (VondMurvAudioProcessor& processor);
    ~RandomisationProfileDialog() override;

    void openForSave();
    void openForBrowse();
    void refreshSettingsList();
    void commitSelectedSettings();
    void saveNamedSettings();
    void cancelDialog();
    void hideDialog();

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    std::function<void()> onProfileChanged;
    VondMurvAudioProcessor& processor;
    int mode = closed;
    juce::File folder;
    std::vector<juce::File> files;
    juce::ValueTree snapshot;
    bool auditioned = false;
    juce::Rectangle<int> panel;
    juce::Label titleLabel, helpLabel, statusLabel;
    juce::TextEditor nameEditor;
    juce::ListBox settingsList { "VondMurvRandomisationSettingsList", this };
    juce::TextButton actionButton { "SAVE" }, cancelButton { "CANCEL" }, refreshButton { "REFRESH" };
    VondUi::OverwriteConfirmation overwriteArmed { actionButton, statusLabel };

private:
    void nameChanged();
    void auditionRow (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomisationProfileDialog)
};
