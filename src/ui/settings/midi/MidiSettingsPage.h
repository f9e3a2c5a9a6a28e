#pragma once

// The MIDI tab of the settings window: the 32 controller slots with SET, ENABLE/DISABLE and
// DELETE, CLEAR ASSIGNMENTS with its confirming second click, the SAVE WITH PRESETS and GLOBAL
// toggles, FOLDER, and the SET menus that point a slot at a parameter or arm learning for it.
// The page keeps no copy of the table: it polls the table's version and the learn state every
// 166 ms and redraws from them. Every change of an assignment is one named undo step.
// Message thread only; it only reads the atomics the audio thread shares.

#include "ui/settings/midi/MidiMapDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VondMurvAudioProcessor;

class MidiSettingsPage : public juce::Component, private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 166;
    static constexpr int clearConfirmMs = 4000;
    static constexpr int rowHeight = 34;

    explicit MidiSettingsPage (VondMurvAudioProcessor& processor);
    ~MidiSettingsPage() override;

    class AssignmentRow : public juce::Component
    {
    public:
        AssignmentRow (VondMurvAudioProcessor& processor, int slotIndex);
        ~AssignmentRow() override;

        void update();
        void toggleEnabled();
        void deleteAssignment();

        void paint (juce::Graphics&) override;
        void resized() override;

        std::function<void (int, juce::Component&)> onSet;
        VondMurvAudioProcessor& processor;
        const int slotIndex;
        bool assigned = false, learning = false, enabled = true;
        juce::String targetText, controllerText;
        juce::TextButton setButton { "SET" }, enableButton { "DISABLE" }, deleteButton { "DELETE" };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AssignmentRow)
    };

    // One entry of the parameter menu.
    struct SetChoice
    {
        juce::String parameterId, name;
        int tab = 0;
    };

    // The toggles from the processor's two settings, then rebuildRows: how every caller refreshes.
    void refresh();
    void rebuildRows();
    // One poll: redraws when the table's version or the pending learn slot moved, and reports a
    // learn armed from the page once it completed. The timer runs it while the page shows.
    void poll();
    // The slot that learning waits on, or -1.
    int pendingLearnSlot() const;
    static int pendingLearnSlotOf (const VondMurvAudioProcessor& processor);

    void clearClicked();
    void disarmClear();
    void saveWithPresetsClicked();
    void globalClicked();
    void folderClicked();

    // The SET menus: built by the functions that return them (their item ids are what the
    // handlers take), shown asynchronously by showSetMenu and showParameterMenu.
    void showSetMenu (int slot, juce::Component& anchor);
    juce::PopupMenu buildSetMenu (int slot) const;
    void setMenuChosen (int slot, int result, juce::Component* anchor);
    // The parameters of an effect slot (-1 for GLOBAL), with the menu header and the tab names.
    std::vector<SetChoice> choicesFor (int effectSlot, juce::String& header, juce::StringArray& tabs) const;
    juce::PopupMenu buildParameterMenu (int slot, const juce::String& header, const juce::StringArray& tabs,
                                        const std::vector<SetChoice>& choices) const;
    void showParameterMenu (int slot, int effectSlot, juce::Component* anchor);
    void parameterMenuChosen (int slot, int result, const std::vector<SetChoice>& choices, juce::Component* anchor);

    void paint (juce::Graphics&) override;
    void resized() override;

    VondMurvAudioProcessor& processor;
    // Laid over the whole settings window by the window itself.
    MidiMapDialog mapDialog;
    juce::Label titleLabel, helpLabel, countLabel, statusLabel;
    juce::TextButton clearButton { "CLEAR ASSIGNMENTS" }, saveWithPresetsButton { "SAVE WITH PRESETS" },
        saveMapButton { "SAVE MIDI MAP" }, loadMapButton { "LOAD MIDI MAP" }, folderButton { "FOLDER" },
        globalButton { "GLOBAL" };
    juce::Viewport rowsViewport;
    juce::Component rowsHolder;
    std::vector<std::unique_ptr<AssignmentRow>> rows;
    juce::int64 lastMappingVersion = -1;
    int lastLearnSlot = -2;
    bool clearArmed = false;
    int clearGeneration = 0;
    juce::Rectangle<int> listArea, headerArea;

private:
    void timerCallback() override;
    void layoutRows();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiSettingsPage)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiSettingsPage)
};
