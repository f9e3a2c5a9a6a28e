#pragma once

// The Deep Edit panel under the rack: every parameter of the selected slot. A header row holds
// the title, the dice (left click nudges, right click randomises the slot), up to three tabs and
// the type's own header items; a scrolling body holds one control per catalogue row of the
// slot's type, built from the catalogue, plus the TRANCE GATE pattern editor or the BARBERPOLE
// PHASER phase displays. Rebuilt whenever the slot or its type changes; an 83 ms poll follows
// the switches that change what is shown. Every rebuild that a control's own action causes runs
// on a later tick, so no control is destroyed inside its own mouse handler. Message thread only.

#include "parameters/EffectCatalogue.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/deepedit/DeepEditControls.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class ParameterToggle;
class TranceGatePattern;
class VondMurvAudioProcessor;

class DeepEditor : public juce::Component,
                   private juce::Timer
{
public:
    DeepEditor (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& processor);
    ~DeepEditor() override;

    // Shows a slot (clamped to 0..9); the same slot with the same type keeps its controls.
    void setSlot (int slot);
    void rebuild();

    int getSlot() const noexcept { return slot; }
    int getEffectType() const noexcept { return effectType; }
    const juce::String& getTitle() const noexcept { return title; }
    int getTabCount() const noexcept { return tabCount; }
    int getCurrentTab() const noexcept { return currentTab; }
    int getContextIndex() const noexcept { return contextIndex; }
    void selectTab (int tab);

    // The shown slot's parameter with that spec id as a plain value; the fallback when missing.
    float rawEffectParameter (juce::StringRef specId, float fallback) const;
    // Sets the shown slot's parameter to a plain value as one gesture; nothing when missing.
    void setHeaderModeValue (juce::StringRef specId, float plainValue);

    void refreshTitle();
    void updateControlVisibility();
    void configureTabs (const juce::StringArray& names);
    void refreshContextHeader();

    // The dice: left click nudges, right click randomises; one undo step each; nothing when locked.
    void nudgeSlot();
    void randomiseSlot();

    // TRANCE GATE header operations.
    void setTranceGateAutoMode (int mode);
    void refreshTranceGateAutoVisual();
    void refreshTranceGateModeVisual();
    void applyTranceGatePatternPreset (int preset, bool alternative);
    void modeButtonClicked (int index);

    // The body control under a key (a spec id or a display key), or null.
    juce::Component* controlFor (juce::StringRef key) const;
    const std::vector<juce::String>& getControlKeys() const noexcept { return controlKeys; }
    const std::vector<std::unique_ptr<juce::Component>>& getControls() const noexcept { return controls; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    void addControl (std::unique_ptr<juce::Component> control, int tab, const juce::String& key);
    void buildHeaderItems();
    bool isVisibleByRule (const juce::String& key) const;
    bool timingOn() const;
    void followBandLinks();
    void layoutHeader (int headerHeight);
    void layoutBody (int w, int bodyHeight);
    void runDice (bool randomise);

    juce::AudioProcessorValueTreeState& state;
    VondMurvAudioProcessor& processor;
    int slot = 0;
    int effectType = 24;
    juce::String title;

public:
    juce::Viewport viewport;
    juce::Component content;
    std::unique_ptr<SvgIconButton> diceButton;
    std::unique_ptr<ParameterToggle> freezeToggle, gateEnabledToggle;
    std::unique_ptr<SvgIconButton> autoRandomButton;
    std::unique_ptr<ParameterToggle> pingPongToggle, delayFreezeToggle;
    std::array<std::unique_ptr<DualClickTextButton>, 4> patternButtons;
    std::array<juce::TextButton, 4> modeButtons;
    TranceGatePattern* patternEditor = nullptr;
    int paintMode = 0;
    std::array<juce::TextButton, 2> contextButtons;
    juce::ComboBox contextCombo;
    std::array<juce::TextButton, 3> tabButtons;

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> contextComboAttachment;
    int tabCount = 0;
    int currentTab = 0;
    bool granularSynced = false;
    int contextIndex = -1;
    bool panSnapshotValid = false;
    bool snapshotLinkLowMid = false, snapshotLinkMidHigh = false;
    float snapshotPans[3] {};
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<int> controlTabs;
    std::vector<juce::String> controlKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeepEditor)
};
