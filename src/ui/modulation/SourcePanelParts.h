#pragma once

// Pieces shared by the LFO, wander and step-sequencer panels (and the matrix rows): the random
// lock button, the rate modulation checkboxes with their caption, the LIVE OUTPUT bar and the
// panel background. Message thread only.

#include "ui/controls/SvgIconButton.h"
#include "ui/theme/ColourModel.h"
#include "ui/theme/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class VondMurvAudioProcessor;

// An icon-only open/closed lock that toggles on click; the caller adds it and attaches its lock.
std::unique_ptr<SvgIconButton> makeRandomLockButton (const juce::String& name);

// The eight checkboxes by which the other internal sources may modulate one source's rate, and
// the caption above them.
struct RateModulationSection
{
    // kindWord is "LFO" or "Wander", as the caption's tooltip names the kind.
    void build (juce::Component& parent, juce::AudioProcessorValueTreeState& tree, int ownSource, const juce::String& kindWord);

    std::array<juce::ToggleButton, 8> checkboxes;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 8> attachments;
    juce::Label label;
};

// The panel's rounded background.
void paintSourcePanelBackground (juce::Graphics& g, juce::Component& panel);

// A page header's dice button with its caption and background (the LFOs and MATRIX pages).
std::unique_ptr<SvgIconButton> makeDiceButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip);
// The LFOs and MATRIX pages' rounded background with its cyan outline.
void paintModulationPageBackground (juce::Graphics& g, juce::Component& page);
// Their tabs' background, themed; and every tab of the component set to it again.
juce::Colour modulationTabBackground();
void retintModulationTabs (juce::TabbedComponent& tabs);

// The LIVE OUTPUT bar: from the centre to the right for positive values, to the left for
// negative ones, reaching the end at +-1. A value that is not finite counts as 0.
void paintLiveOutput (juce::Graphics& g, juce::Rectangle<int> bounds, float value);

// One complete change gesture to a normalised value; nothing for a missing parameter.
void writeAsGesture (juce::RangedAudioParameter* parameter, float normalised);
// A parameter's plain value, 0 when the id is missing; on means at least 0.5.
float plainValue (juce::AudioProcessorValueTreeState& tree, const char* id);
inline bool isOn (juce::AudioProcessorValueTreeState& tree, const char* id) { return plainValue (tree, id) >= 0.5f; }

// What the LFO and wander panels share: the 50 ms timer that follows the timing mode (also while
// hidden) and, while showing, repaints the LIVE OUTPUT bar alone; the background and bar paint;
// and a new layout on a theme or UI settings change.
class LiveSourcePanel : public juce::Component,
                        public VondTheme::Themeable,
                        private juce::Timer
{
public:
    LiveSourcePanel (VondMurvAudioProcessor& processor, int source);
    ~LiveSourcePanel() override;

    void paint (juce::Graphics&) override;
    void themeChanged() override;

    // Applies the timing mode to the controls; the panel calls it once at the end of its constructor.
    virtual void updateTimingVisibility() = 0;

    juce::Rectangle<int> getLiveOutputBounds() const noexcept { return liveOutputBounds; }

protected:
    void startFollowing() { startTimer (50); }

    VondMurvAudioProcessor& processor;
    juce::SharedResourcePointer<VondTheme::Manager> theme;
    juce::Rectangle<int> liveOutputBounds;   // empty while the bar is hidden

private:
    void timerCallback() override;

    int source = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveSourcePanel)
};
