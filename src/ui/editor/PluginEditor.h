#pragma once

// The editor object: the whole interface of one processor. It owns every part as a member,
// builds them all at once, lays them out for one of three scaling modes, remembers the window
// size and polls the processor from one 50 ms timer. Message thread only.

#include "midi/MidiLearnClient.h"
#include "ui/deepedit/DeepEditor.h"
#include "ui/editor/EditorMidiLearn.h"
#include "ui/editor/HeaderWidgets.h"
#include "ui/editor/HyperspaceSweep.h"
#include "ui/editor/ManualViewer.h"
#include "ui/editor/MurvHeaderKnob.h"
#include "ui/editor/PersistentTooltipWindow.h"
#include "ui/editor/TransmissionOverlay.h"
#include "ui/editor/WindowSize.h"
#include "ui/modulation/LfoPage.h"
#include "ui/modulation/MatrixPage.h"
#include "ui/modulation/ModSourceHistory.h"
#include "ui/presets/PresetDialogLayer.h"
#include "ui/rack/EffectRack.h"
#include "ui/settings/RandomisationSettingsLayer.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/theme/ThemeManager.h"
#include "ui/theme/VondLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "processor/PluginProcessor.h"

class VondMurvAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::DragAndDropContainer,
                                     public MidiLearnHost,
                                     private VondTheme::Manager::Listener,
                                     private juce::Timer
{
public:
    explicit VondMurvAudioProcessorEditor (VondMurvAudioProcessor& processor);
    ~VondMurvAudioProcessorEditor() override;

    void showPage (int page);
    int getCurrentPage() const noexcept { return currentPage; }
    void layoutContent (int width, int height);

    // The Help switch: the help tooltip window exists exactly while it is on.
    void setHelpTooltipsEnabled (bool on);

    // SAVE and LOAD: the preset layer as the save dialog or the browser.
    void openPresetSaveDialog();
    void openPresetBrowser();

    void updateLimiterLockVisual();
    void updateGlobalBypassVisuals();
    void refreshAfterStateChange();

    // The header commands (HeaderCommands.cpp). Each that changes the sound is one named undo
    // step; the limiter lock, PANIC and the two animations are outside the undo history.
    void toggleGlobalBypass (bool output);
    void toggleLimiterLock();
    void clearMurvAssignments();
    void initAll();
    void initSelectedSlot();
    void undoStep();
    void redoStep();
    void runRandomise (VondMurvAudioProcessor::RandomiseCommand command);
    void randomiseModulationSources();
    void randomiseMatrix();
    void requestPanic();

    // "Presets" in "Ostrevane Audio"/"VondMurv" of the user's documents; not created here.
    static juce::File userPresetFolder();
    static juce::File editorSizeFile() { return VondWindowSize::editorSizeFile(); }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    VondWindowSize::ScalingMode getActiveScalingMode() const noexcept { return activeScalingMode; }

    // The one MIDI learn host: learnable controls find the editor among their parents.
    void midiLearnRequested (const juce::String& parameterId, juce::Component& source) override;
    void updateMidiLearnVisuals() { midiLearn.updateMidiLearnVisuals(); }
    void showMidiLearnNotice (const juce::String& text, juce::Component* anchor) { midiLearn.showMidiLearnNotice (text, anchor); }

    // The timer's steps; the timer calls them in this order.
    void updateUpdateNotice();
    void updateMurvKnobModulation();
    void pollHeaderMidiMoves();
    void commitPendingWindowSize();

private:
    void timerCallback() override;
    void uiSettingsChanged (bool coloursChanged) override;

    void setUpHeader();
    void setUpKnob (juce::Slider& knob, const juce::String& suffix, int decimals);
    void installCallbacks();
    void paintHeader (juce::Graphics& g);
    void applyModeLimits (juce::Point<int> size);
    void applyStartupSize();
    void commitWindowSize (juce::Point<int> size);
    bool hasHelpTooltipWindow() const noexcept { return helpTooltipWindow != nullptr; }
    void applyHistoryStep (bool redo);

public:
    // The members, in construction order; the tests and the command-line tool reach the parts
    // through them, as the editor's own operations do.
    VondMurvAudioProcessor& processor;
    juce::SharedResourcePointer<VondTheme::Manager> theme;
    VondLookAndFeel lookAndFeel;
    juce::Image logo;
    ScaledLayoutRoot root;
    VondWindowSize::ScalingMode activeScalingMode = VondWindowSize::ScalingMode::compact;
    juce::uint32 inputMovedCount = 0, limitMovedCount = 0, outputMovedCount = 0;
    TransmissionOverlay transmissionOverlay;
    HyperspaceSweep hueSweep;
    bool murvModActiveShown = false;
    float murvModOffsetShown = 0.0f, murvModDepthShown = 0.0f;
    bool movedCountsPrimed = false;
    LogoSettingsArea logoArea;
    VondUpdateNotice updateNotice;
    juce::Label murvCaption, inputCaption, limitCaption, outputCaption;
    MurvHeaderKnob murvKnob;
    RightClickSlider inputKnob, limitKnob, outputKnob;
    juce::TextButton mainButton { "MAIN" };
    RightClickTextButton lfoButton { "LFOs" }, matrixButton { "MATRIX" };
    juce::TextButton saveButton { "SAVE" }, loadButton { "LOAD" };
    RightClickTextButton initButton { "INIT" };
    std::unique_ptr<SvgIconButton> undoButton, randomOrderButton, randomParamButton, randomAllButton;
    RightClickTextButton panicButton { "PANIC" };
    std::unique_ptr<SvgIconButton> helpButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> murvAttachment, inputAttachment,
        limitAttachment, outputAttachment;
    std::unique_ptr<juce::TooltipWindow> helpTooltipWindow;
    std::unique_ptr<PersistentTooltipWindow> persistentTooltipWindow;
    PresetDialogLayer presetLayer;
    RandomisationSettingsLayer settingsLayer;
    ManualViewer manualViewer;
    EffectRack effectRack;
    DeepEditor deepEditor;
    ModSourceHistory modSourceHistory;
    LfoPage lfoPage;
    MatrixPage matrixPage;
    int currentPage = 0;
    bool limiterLockShown = false, inputBypassShown = false, outputBypassShown = false;
    bool sizeTrackingEnabled = false, sizeCommitPending = false;
    int pendingWidth = 0, pendingHeight = 0, committedWidth = 0, committedHeight = 0;
    juce::uint32 lastResizeMs = 0;
    juce::Label midiNotice;
    EditorMidiLearn midiLearn { processor, root, midiNotice };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VondMurvAudioProcessorEditor)
};
