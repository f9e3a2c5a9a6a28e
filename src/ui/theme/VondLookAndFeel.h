#pragma once

// The look-and-feel installed on the editor: every standard control in the system's style and in
// the colours of the current theme. It keeps no per-control state; the component properties of
// the table below shape the drawing. Message thread only.
//
// Properties read (absent: the default):
//   "globalBypassed" bool        rotary: grey arc and pointer, no glow
//   "vondModActive" bool         sliders draw the modulation range and marker
//   "vondModOffset" double       marker position, normalised
//   "vondModDepth" double        signed range width; below -0.001 purple
//   "vondMidiGlowUntil" double   millisecond time until which a knob glows as if turned
//   "vondGlow" double            glow level 0..1, written by the glow animator only
//   "vondSourceTabs" bool        on a tab bar: the front tab gets a coloured frame
//   "vondTabColour" int ARGB     on a tab button: that frame's design colour (0xff58cbfd)
//   "vondHelpIcon" bool          button background ignores the toggle state
//   "tinyBypass" bool            toggle drawn as a slot's I|O button
//   "vondIoModulated" bool       I|O follows the activation
//   "vondIoActivation" double    modulated on-amount 0..1 (1)
//   "matrixCheckbox" bool        toggle drawn as a tick box
//   "vondButtonStyle" bool       combo box drawn like a text button
//   "miniMurv" bool              fixed 12.5 px button font

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondProperty
{
inline const juce::Identifier globalBypassed { "globalBypassed" };
inline const juce::Identifier modActive { "vondModActive" };
inline const juce::Identifier modOffset { "vondModOffset" };
inline const juce::Identifier modDepth { "vondModDepth" };
inline const juce::Identifier midiGlowUntil { "vondMidiGlowUntil" };
inline const juce::Identifier glow { "vondGlow" };
inline const juce::Identifier sourceTabs { "vondSourceTabs" };
inline const juce::Identifier tabColour { "vondTabColour" };
inline const juce::Identifier helpIcon { "vondHelpIcon" };
inline const juce::Identifier tinyBypass { "tinyBypass" };
inline const juce::Identifier ioModulated { "vondIoModulated" };
inline const juce::Identifier ioActivation { "vondIoActivation" };
inline const juce::Identifier matrixCheckbox { "matrixCheckbox" };
inline const juce::Identifier buttonStyle { "vondButtonStyle" };
inline const juce::Identifier miniMurv { "miniMurv" };
inline const juce::Identifier tranceAutoMode { "vondTranceAutoMode" };
inline const juce::Identifier centredIcon { "vondCentredIcon" };

// Writes the three modulation-ring properties the look-and-feel draws on a slider, and repaints.
inline void setModulationRing (juce::Component& slider, bool active, float offset, float depth)
{
    auto& properties = slider.getProperties();
    properties.set (modActive, active);
    properties.set (modOffset, (double) offset);
    properties.set (modDepth, (double) depth);
    slider.repaint();
}
} // namespace VondProperty

class VondLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VondLookAndFeel();
    ~VondLookAndFeel() override;

    // A popup section header that begins with this invisible mark is the current group's: drawn
    // highlighted, without the mark.
    static constexpr juce::juce_wchar selectedPrefix = 0x2063;

    // Sets the theme's colours for slider text boxes, combo boxes, popup menus and text buttons.
    void applyThemeColours();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>&, const juce::String& sectionName) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>&, const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VondLookAndFeel)
};

// Raises and lowers the "vondGlow" of rotary knobs while they are turned (by the mouse or MIDI),
// on a 16 ms timer that runs only while a knob animates. One per process, created by the first
// rotary knob drawn, deleted with the framework at shutdown. Holds only weak pointers.
class KnobGlowAnimator : private juce::Timer, private juce::DeletedAtShutdown
{
public:
    static KnobGlowAnimator& instance();
    static KnobGlowAnimator* instanceWithoutCreating();

    static float level (const juce::Slider&);
    static bool isTurning (const juce::Slider&);

    // Adds the slider when its glow has to move toward target; starts the timer if needed.
    void track (juce::Slider&, float target);

    bool isAnimating (const juce::Slider&) const;
    bool isRunning() const { return isTimerRunning(); }
    int size() const { return sliders.size(); }

    // One tick of the animation, as the timer runs it.
    void timerCallback() override;

    ~KnobGlowAnimator() override;

private:
    KnobGlowAnimator() = default;

    juce::Array<juce::Component::SafePointer<juce::Slider>> sliders;
    double previousTickMs = 0.0;
};
