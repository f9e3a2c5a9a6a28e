// MurvSlider on a real processor: layouts, tooltips, the MURV button, the default on a double
// click and numeric entry.

#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "ui/controls/HelpTexts.h"
#include "ui/controls/MurvSlider.h"
#include "ui/theme/VondLookAndFeel.h"

#include <gtest/gtest.h>

using VondEffects::Type;

namespace
{
const auto cutoffId = VondEffects::slotParameterIdRef (0, Type::apertureFilter, "cutoff");
const int cutoffDestination = VondEffects::slotDestination (0, VondEffects::TargetKey::Cutoff);
// The plain value a matrix row's source parameter has when the row is driven by MURV.
constexpr int murvSource = 16;

// Members are destroyed in reverse order, so the processor outlives the root. Sliders from make()
// must go before both: declare them after the rig, as the tests do.
struct SliderRig
{
    VondMurvAudioProcessor processor;
    VondUiTest::ShownRoot root;

    // Builds a slider the caller owns. Destination 0 means no MURV target and so no assign button.
    // The caption is "Cutoff" for every id, so tooltips that depend on it do not change with the
    // parameter.
    std::unique_ptr<MurvSlider> make (const juce::String& id, int destination, MurvSlider::Style style,
                                      juce::Rectangle<int> bounds, const juce::String& suffix = " Hz", int decimals = 2)
    {
        auto slider = std::make_unique<MurvSlider> (processor.apvts, processor, id.toRawUTF8(), "Cutoff", destination, style,
                                                    suffix, decimals);
        // The root only refers to its child; the slider takes itself out of the root when the
        // caller's pointer destroys it.
        root.addAndMakeVisible (*slider);
        slider->setBounds (bounds);
        return slider;
    }

    // The matrix row aimed at the destination from the MURV source, or -1.
    int murvRow (int destination)
    {
        using namespace VondParameters;
        // Returns the first match among the 32 rows and does not look at the enabled flag, so a
        // disabled assignment is still found.
        for (int row = 0; row < 32; ++row)
            if (VondTest::plain (processor, modSource[row].get()) == murvSource
                && VondTest::plain (processor, modDestination[row].get()) == destination)
                return row;
        return -1;
    }
};
} // namespace

// Runs every style with the same parameter; only style, row layout, destination and size vary.
TEST (MurvSliderLayout, BoundsForEachCase)
{
    SliderRig rig;
    struct Case
    {
        const char* name;
        MurvSlider::Style style;
        bool rowLayout;
        int destination, w, h;
        // An empty button rectangle means its bounds are not checked. The vertical case has a
        // button all the same, because its destination is not 0.
        juce::Rectangle<int> slider, button;
    };
    // In the rotary cases the button starts 4 pixels below the dial: 21 + 88 + 4 = 113. In the row
    // layout the slider starts 8 pixels after the 58 wide button, at 66. The horizontal button is
    // centred, (200 - 58) / 2 = 71, and without it the slider takes the height down to the bottom
    // edge, 60 - 19 = 41.
    const Case cases[] {
        { "rotary 150", MurvSlider::rotary, false, cutoffDestination, 119, 150, { 11, 21, 96, 88 }, { 30, 113, 58, 21 } },
        { "rotary 90", MurvSlider::rotary, false, cutoffDestination, 119, 90, { 11, 21, 96, 48 }, { 30, 73, 58, 21 } },
        { "row layout", MurvSlider::linearHorizontal, true, cutoffDestination, 342, 60, { 66, 20, 275, 39 }, { 0, 29, 58, 21 } },
        { "row layout, no button", MurvSlider::linearHorizontal, true, 0, 342, 60, { 1, 20, 340, 39 }, {} },
        { "horizontal", MurvSlider::linearHorizontal, false, cutoffDestination, 200, 60, { 1, 19, 198, 17 }, { 71, 38, 58, 21 } },
        { "horizontal, no button", MurvSlider::linearHorizontal, false, 0, 200, 60, { 1, 19, 198, 41 }, {} },
        { "vertical", MurvSlider::linearVertical, false, cutoffDestination, 60, 200, { 1, 20, 58, 179 }, {} },
    };
    for (const auto& c : cases)
    {
        auto slider = rig.make (cutoffId, c.destination, c.style, { 0, 0, c.w, c.h });
        slider->rowLayout = c.rowLayout;
        // make() has already laid the slider out with the default flag, so the layout must run
        // again after rowLayout changes.
        slider->resized();
        EXPECT_EQ (slider->slider.getBounds(), c.slider) << c.name;
        EXPECT_EQ (slider->hasAssignButton(), c.destination != 0) << c.name;
        if (! c.button.isEmpty())
            EXPECT_EQ (slider->getAssignButton().getBounds(), c.button) << c.name;
    }
}

// Covers both text directions of the slider: value to text with the suffix, and typed text back to
// a value, first for plain numbers and then with note names enabled.
TEST (MurvSliderText, InstalledPairFormatsAndReadsTypedText)
{
    SliderRig rig;
    auto slider = rig.make (VondEffects::slotParameterIdRef (0, Type::apertureFilter, "resonance"), 0,
                            MurvSlider::linearHorizontal, { 0, 0, 200, 60 }, " Hz", 2);
    auto& s = slider->slider;
    // Two decimals are the upper limit: 2.0 drops its second zero but keeps one decimal, while
    // 0.25 shows both.
    EXPECT_EQ (s.getTextFromValue (2.0), "2.0 Hz");
    EXPECT_EQ (s.getTextFromValue (0.25), "0.25 Hz");
    EXPECT_EQ (s.getValueFromText ("0.5 Hz"), 0.5);
    // Words that a number parser could turn into non-finite values must read as 0, so they never
    // reach the parameter.
    EXPECT_EQ (s.getValueFromText ("nan"), 0.0);
    EXPECT_EQ (s.getValueFromText ("inf"), 0.0);

    auto pitch = rig.make (cutoffId, 0, MurvSlider::linearHorizontal, { 0, 0, 200, 60 }, " Hz", 0);
    pitch->enablePitchNoteEntry();
    // Sets the value that unreadable text falls back to, so it has to come before the reads below.
    pitch->slider.setValue (1000.0, juce::sendNotificationSync);
    EXPECT_NEAR (pitch->slider.getValueFromText ("A4"), 440.0, 1.0e-9);
    // With note entry on, a note without an octave, or text that is neither a note nor a number,
    // gives the current value of 1000 instead of 0.
    EXPECT_EQ (pitch->slider.getValueFromText ("A"), 1000.0);
    EXPECT_EQ (pitch->slider.getValueFromText ("INF"), 1000.0);
}

// The button starts with a general help text and changes to one describing the current state once
// the slider has polled the processor.
TEST (MurvSliderTooltips, HelpSentenceHintsAndTheButtonAfterOnePoll)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, cutoffDestination, MurvSlider::rotary, { 0, 0, 119, 150 });
    EXPECT_EQ (slider->slider.getTooltip(), parameterExplanation ("Cutoff")
                                                + " Drag to adjust; double-click restores the default value."
                                                + MidiLearnSlider::learnSentence);
    auto& button = slider->getAssignButton();
    EXPECT_TRUE (button.getTooltip().startsWith ("MURV: left-click when off assigns the full 100% range;"));

    // Called directly so the test does not have to wait for the timer.
    slider->timerCallback();
    EXPECT_TRUE (button.getTooltip().startsWith ("MURV: off -> left-click assigns 100%, right-click assigns 50%."));
    EXPECT_TRUE (button.isEnabled());
}

// Walks one button through its states: off, assigned at 50%, disabled, assigned at 100%, cleared.
// Each step builds on the one before, so the order matters.
TEST (MurvSliderButton, ClicksAssignDisableAndClearTheMatrixRow)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, cutoffDestination, MurvSlider::rotary, { 0, 0, 119, 150 });
    auto& button = slider->getAssignButton();
    auto& undo = rig.processor.undoManager;
    using namespace VondParameters;
    // Reads the background and text colours together as ARGB, so one comparison covers the look of
    // a state.
    const auto colours = [&button] { return std::pair { button.findColour (juce::TextButton::buttonColourId).getARGB(),
                                                        button.findColour (juce::TextButton::textColourOffId).getARGB() }; };

    // Right click when off: 50%, shown at once.
    button.mouseDown (VondUiTest::clickAt (button, VondUiTest::rightButton));
    button.mouseUp (VondUiTest::clickAt (button, VondUiTest::rightButton));
    // The processor picks the row, so it is looked up here, and later steps check that the same
    // row is used.
    int row = rig.murvRow (cutoffDestination);
    ASSERT_GE (row, 0);
    EXPECT_FLOAT_EQ (VondTest::plain (rig.processor, modAmount[row].get()), 0.5f);
    EXPECT_EQ (undo.getUndoDescription(), "Assign MURV range");
    EXPECT_TRUE (button.getToggleState());
    // Assigned: a translucent background (alpha 0x8c, about 55%) with opaque white text.
    EXPECT_EQ (colours(), (std::pair<juce::uint32, juce::uint32> { 0x8c58cbfd, 0xffffffff }));

    // Left click when assigned: disabled, the row kept.
    button.onClick();
    // The search ignores the enabled flag, so finding the row again shows that its source and
    // destination were kept; only the flag below went to 0.
    EXPECT_EQ (rig.murvRow (cutoffDestination), row);
    EXPECT_EQ (VondTest::plain (rig.processor, modEnabled[row].get()), 0.0f);
    EXPECT_EQ (undo.getUndoDescription(), "Disable MURV assignment");
    EXPECT_FALSE (button.getToggleState());
    // Off: an opaque dark background with white text at alpha 0xa6, about 65%.
    EXPECT_EQ (colours(), (std::pair<juce::uint32, juce::uint32> { 0xff151629, 0xa6ffffff }));

    // Left click when off: the full range on the same row.
    button.onClick();
    // Turning on again reuses the disabled row instead of taking a second one, and the amount goes
    // from 0.5 to 1.
    EXPECT_EQ (rig.murvRow (cutoffDestination), row);
    EXPECT_FLOAT_EQ (VondTest::plain (rig.processor, modAmount[row].get()), 1.0f);
    EXPECT_TRUE (button.getToggleState());

    // Right click when assigned: the row is emptied.
    button.mouseDown (VondUiTest::clickAt (button, VondUiTest::rightButton));
    button.mouseUp (VondUiTest::clickAt (button, VondUiTest::rightButton));
    // No row pairs the MURV source with this destination any more, unlike after the left click,
    // which only disabled it.
    EXPECT_EQ (rig.murvRow (cutoffDestination), -1);
    EXPECT_EQ (undo.getUndoDescription(), "Clear MURV Matrix row");
    EXPECT_FALSE (button.getToggleState());

    // The slider's ring followed the assignment.
    EXPECT_TRUE (slider->slider.getProperties().contains (VondProperty::modActive));
}

// With mode and linkLowMid both at 1, the low band's pan cannot be assigned: the button is
// disabled and its tooltip says so.
TEST (MurvSliderButton, DisabledOnALinkedPannerBand)
{
    SliderRig rig;
    const auto panner = Type::multibandPanner;
    rig.processor.setSlotType (2, panner, false);
    VondTest::setPlain (rig.processor, VondEffects::slotParameterIdRef (2, panner, "mode"), 1.0f);
    VondTest::setPlain (rig.processor, VondEffects::slotParameterIdRef (2, panner, "linkLowMid"), 1.0f);
    const int lowPan = VondEffects::slotDestination (2, 70);
    auto slider = rig.make (VondEffects::slotParameterIdRef (2, panner, "lowPan"), lowPan, MurvSlider::rotary, { 0, 0, 119, 150 });

    // The parameters were set before the slider existed, but the button's state is only checked
    // after this poll.
    slider->timerCallback();
    EXPECT_FALSE (slider->getAssignButton().isEnabled());
    EXPECT_TRUE (slider->getAssignButton().getTooltip().startsWith ("MURV assignment is unavailable"));
}

TEST (MurvSliderButton, NoDestinationMeansNoButtonAndNoRing)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, 0, MurvSlider::rotary, { 0, 0, 119, 150 });
    // The assignment is made for the parameter's real destination, while the slider was built with
    // 0 and must not react to it.
    rig.processor.toggleMurvAssignment (cutoffDestination, 1.0f, false);
    // Gives timers time to run; without it, a missing ring would prove little.
    VondUiTest::pump (150);
    EXPECT_FALSE (slider->hasAssignButton());
    EXPECT_FALSE (slider->slider.getProperties().contains (VondProperty::modActive));
}

TEST (MurvSliderMouse, DoubleClickRestoresTheDefault)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, 0, MurvSlider::rotary, { 0, 0, 119, 150 });
    auto& s = slider->slider;
    const auto* parameter = rig.processor.apvts.getParameter (cutoffId);
    // getDefaultValue() is normalised to 0..1, so it is converted to Hz before it is compared with
    // the slider.
    const double defaultHz = parameter->convertFrom0to1 (parameter->getDefaultValue());

    // Moves the slider off its default first, so that the double click has something to restore.
    s.setValue (300.0, juce::sendNotificationSync);
    s.mouseDoubleClick (VondUiTest::clickAt (s, VondUiTest::leftButton));
    EXPECT_NEAR (s.getValue(), defaultHz, 0.01);
    EXPECT_NEAR (VondTest::plain (rig.processor, cutoffId), defaultHz, 0.01);
}

TEST (MurvSliderMouse, NumericEntryOpensTheEditorAndRightDragsChangeNothing)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, 0, MurvSlider::rotary, { 0, 0, 119, 150 });
    auto& s = slider->slider;
    // With this flag a double click opens the text editor instead of restoring the default, so the
    // value must still be 300 afterwards.
    s.numericEntry = true;
    // The editor exists only while text is being entered, so an open entry shows as a child label
    // that has a current editor.
    const auto editorOpen = [&s]
    {
        for (auto* child : s.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getCurrentTextEditor() != nullptr)
                return true;
        return false;
    };
    s.setValue (300.0, juce::sendNotificationSync);

    s.mouseDoubleClick (VondUiTest::clickAt (s, VondUiTest::leftButton));
    EXPECT_TRUE (editorOpen());
    EXPECT_DOUBLE_EQ (s.getValue(), 300.0);
    // Closes the editor and discards its text, so the next editorOpen() check can only pass if the
    // right press opens it again.
    s.hideTextBox (true);

    // A left press, then a right press and a long right drag: the value stays.
    s.mouseDown (VondUiTest::mouseAt (s, { 10.0f, 60.0f }, VondUiTest::leftButton, { 10.0f, 60.0f }));
    s.mouseUp (VondUiTest::mouseAt (s, { 10.0f, 60.0f }, VondUiTest::leftButton, { 10.0f, 60.0f }));
    s.mouseDown (VondUiTest::clickAt (s, VondUiTest::rightButton));
    EXPECT_TRUE (editorOpen());
    // The drag ends far outside the slider; on a left press such a movement would turn the dial.
    s.mouseDrag (VondUiTest::mouseAt (s, { 110.0f, -200.0f }, VondUiTest::rightButton, VondUiTest::centreOf (s)));
    s.mouseUp (VondUiTest::mouseAt (s, { 110.0f, -200.0f }, VondUiTest::rightButton, VondUiTest::centreOf (s)));
    EXPECT_DOUBLE_EQ (s.getValue(), 300.0);
}

TEST (MurvSliderMouse, RightClickActionRunsInsteadOfLearn)
{
    SliderRig rig;
    auto slider = rig.make (cutoffId, 0, MurvSlider::rotary, { 0, 0, 119, 150 });
    auto& s = slider->slider;
    int runs = 0;
    s.onRightClick = [&runs] { ++runs; };
    s.setValue (300.0, juce::sendNotificationSync);
    s.mouseDown (VondUiTest::clickAt (s, VondUiTest::rightButton));
    s.mouseDrag (VondUiTest::mouseAt (s, { 110.0f, -200.0f }, VondUiTest::rightButton, VondUiTest::centreOf (s)));
    s.mouseUp (VondUiTest::mouseAt (s, { 110.0f, -200.0f }, VondUiTest::rightButton, VondUiTest::centreOf (s)));
    // Press, drag and release together count as one click, so the action must run exactly once.
    EXPECT_EQ (runs, 1);
    EXPECT_DOUBLE_EQ (s.getValue(), 300.0);
    // -1 means that no parameter is waiting for a MIDI controller, so the custom action replaced
    // learning.
    EXPECT_EQ (rig.processor.currentMidiLearnParameter(), -1);
}

// A slider whose id matches no parameter still has to work as a plain control: it has no learn
// index and no learn hint, and it accepts values.
TEST (MurvSliderBinding, AnUnknownIdLeavesTheSliderUnboundAndNotLearnable)
{
    SliderRig rig;
    auto slider = rig.make ("noSuchParameter", 0, MurvSlider::rotary, { 0, 0, 119, 150 });
    EXPECT_EQ (slider->slider.getMidiLearnParameterIndex(), -1);
    EXPECT_FALSE (slider->slider.getTooltip().contains ("MIDI Learn"));
    slider->slider.setValue (0.5, juce::sendNotificationSync);
    // There is no parameter to supply a default, so the double click leaves 0.5 in place.
    slider->slider.mouseDoubleClick (VondUiTest::clickAt (slider->slider, VondUiTest::leftButton));
    EXPECT_DOUBLE_EQ (slider->slider.getValue(), 0.5);
}
