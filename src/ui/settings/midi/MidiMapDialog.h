#pragma once

// The MIDI map dialog of the MIDI page: an overlay over the settings window that saves the
// current assignments as a named ".vmmidimap" file or loads a saved one, as one undo step.
// Message thread only.

#include "ui/common/OverwriteConfirmation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VondMurvAudioProcessor;

class MidiMapDialog : public juce::Component, public juce::ListBoxModel
{
public:
    enum Mode
    {
        closed = 0,
        save = 1,
        load = 2
    };

    explicit MidiMapDialog (VondMurvAudioProcessor& processor);
    ~MidiMapDialog() override;

    void openForSave();
    void openForLoad();
    void refreshList();
    void loadSelectedMap();
    void saveNamedMap();
    void close();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    std::function<void (const juce::String&)> onMapLoaded;
    VondMurvAudioProcessor& processor;
    int mode = closed;
    juce::File folder;
    std::vector<juce::File> files;
    juce::Rectangle<int> panelBounds;
    juce::Label titleLabel, subtitleLabel, statusLabel;
    juce::TextEditor nameEditor;
    juce::ListBox list { "VondMurvMidiMapList", this };
    juce::TextButton primaryButton { "SAVE" }, cancelButton { "CANCEL" }, refreshButton { "REFRESH" };
    VondUi::OverwriteConfirmation overwritePending { primaryButton, statusLabel };

private:
    void show (Mode newMode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMapDialog)
};
