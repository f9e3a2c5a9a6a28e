/*
 * Binds a captioned slider to one parameter and, for a non-zero destination, adds a button that
 * toggles its MURV assignment. The slider attachment carries the value in both directions. Button
 * clicks change the assignment in the processor and then call timerCallback, which reads the
 * result back, so the processor stays the only source of the state shown. The poll compares what
 * it reads with what was last shown and updates the ring and the button's look only on a change.
 */
#include "ui/controls/MurvSlider.h"

#include "processor/PluginProcessor.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/HelpTexts.h"
#include "ui/controls/ValueText.h"
#include "ui/theme/VondLookAndFeel.h"

namespace
{
const juce::String sliderHint { " Drag to adjust; double-click restores the default value." };
const juce::String murvButtonHint {
    "MURV: left-click when off assigns the full 100% range; right-click when off assigns 50%. When assigned, "
    "left-click disables MURV but preserves the Matrix row; right-click disables MURV and empties that Matrix row."
};
const juce::String murvAllowedHint {
    "MURV: off -> left-click assigns 100%, right-click assigns 50%. Assigned -> left-click disables while keeping "
    "the Matrix row; right-click empties the Matrix row."
};
const juce::String murvLinkedHint {
    "MURV assignment is unavailable while this Multiband Panner control is linked. Unlink the affected band "
    "controls to restore its preserved MURV route."
};

// Changes no larger than these are not drawn. The comparison is with the values last drawn, not
// last read, so a slow drift still adds up and gets through.
constexpr float offsetTolerance = 0.0025f;
constexpr float depthTolerance = 0.001f;
} // namespace

//==============================================================================
MurvSlider::SliderWithRightClick::~SliderWithRightClick() = default;

// A right press goes to the first taker: the onRightClick handler, then the value box's editor,
// then MIDI learn. If none takes it, it reaches juce::Slider as an ordinary press.
void MurvSlider::SliderWithRightClick::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        // Every right press is swallowed with its drag and release, so a drag never starts from
        // the state the last left press left behind.
        if (onRightClick)
        {
            rightClickConsumed = true;
            onRightClick();
            return;
        }
        if (numericEntry)
        {
            rightClickConsumed = true;
            showTextBox();
            return;
        }
        if (requestMidiLearn (event))
            return;
    }
    rightClickConsumed = false;
    juce::Slider::mouseDown (event);
}

void MurvSlider::SliderWithRightClick::mouseDoubleClick (const juce::MouseEvent& event)
{
    // Numeric entry takes the place of the reset to the default value.
    if (numericEntry)
        showTextBox();
    else if (isEnabled())
        juce::Slider::mouseDoubleClick (event);
}

//==============================================================================
MurvSlider::MurvAssignButton::MurvAssignButton() : juce::TextButton ("MURV") {}
MurvSlider::MurvAssignButton::~MurvAssignButton() = default;

// The right action runs on the press and the base class never sees it, so a right click cannot
// also run onClick.
void MurvSlider::MurvAssignButton::mouseDown (const juce::MouseEvent& event)
{
    rightPressed = event.mods.isRightButtonDown();
    if (rightPressed)
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    juce::TextButton::mouseDown (event);
}

void MurvSlider::MurvAssignButton::mouseUp (const juce::MouseEvent& event)
{
    // The flag ties the release to its press: the release after a right press is kept from
    // TextButton whatever the modifiers say by then.
    if (rightPressed || event.mods.isRightButtonDown())
    {
        rightPressed = false;
        return;
    }
    juce::TextButton::mouseUp (event);
}

//==============================================================================
MurvSlider::MurvSlider (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& owner, const char* parameterId,
                        juce::String caption, int destination, Style sliderStyle, juce::String suffix, int decimals)
    : label (std::move (caption)), processor (owner), murvDestination (destination), style (sliderStyle), slider (owner)
{
    switch (style)
    {
        case linearVertical:
            slider.setSliderStyle (juce::Slider::LinearVertical);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 20);
            break;
        case rotary:
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 92, 22);
            break;
        case linearHorizontal:
        default:
            slider.setSliderStyle (juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 76, 20);
            break;
    }

    slider.setTooltip (parameterExplanation (label) + sliderHint);

    auto* parameter = state.getParameter (parameterId);
    // The slider works in the parameter's own units, so the normalised default is converted first:
    // on a linear range of 0 to 200, 0.5 becomes 100.
    if (parameter != nullptr)
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));

    addAndMakeVisible (slider);
    if (parameter != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterId, slider);
    slider.setMidiLearnParameter (parameterId);

    // Set after the attachment is made, because SliderAttachment installs text functions of its
    // own and would replace these. updateText then redraws the value with the new format.
    slider.textFromValueFunction = [decimals, suffix] (double value)
    {
        return VondValueText::formatValue (value, decimals, suffix);
    };
    slider.valueFromTextFunction = [] (const juce::String& text) { return VondValueText::readLeadingNumber (text); };
    slider.updateText();

    // Destination 0 means no modulation: the button is not added as a child, so hasAssignButton is
    // false, and the poll never starts.
    if (murvDestination != 0)
    {
        assignButton.getProperties().set (VondProperty::miniMurv, true);
        assignButton.setTooltip (murvButtonHint);
        assignButton.onClick = [this]
        {
            // Left and right clicks differ in the amount, 1.0 or 0.5, and in the last flag. The
            // direct poll below shows the result without waiting for the next tick.
            processor.toggleMurvAssignment (murvDestination, 1.0f, false);
            timerCallback();
        };
        assignButton.onRightClick = [this]
        {
            processor.toggleMurvAssignment (murvDestination, 0.5f, true);
            timerCallback();
        };
        addAndMakeVisible (assignButton);
        startTimer (50);
    }
}

MurvSlider::~MurvSlider()
{
    stopTimer();
    attachment.reset();
}

void MurvSlider::enablePitchNoteEntry()
{
    // Only the parsing of typed text is replaced; the display format stays. The slider's present
    // value goes along with the text.
    slider.valueFromTextFunction = [this] (const juce::String& text)
    {
        return VondNoteEntry::frequencyFromText (text, slider.getValue());
    };
}

void MurvSlider::timerCallback()
{
    // A hidden slider keeps its last shown values, so the first tick after it appears catches up
    // with whatever changed meanwhile.
    if (! isShowing())
        return;

    const int d = murvDestination;
    if (d != 0)
    {
        const bool allowed = processor.isMurvAssignmentAllowed (d);
        assignButton.setEnabled (allowed);
        assignButton.setTooltip (allowed ? murvAllowedHint : murvLinkedHint);
    }

    bool assigned = false, active = false;
    float offset = 0.0f, depth = 0.0f;
    // Guards the array indexing below. Outside this range, or with no modulation, offset and depth
    // stay 0 and the ring is cleared of its old values.
    if (d >= 1 && d < VondModulation::numDestinations)
    {
        processor.refreshModulationUiSnapshotIfStale();
        assigned = processor.modulationUiSnapshot.murvModulated[(size_t) d];
        processor.refreshModulationUiSnapshotIfStale();
        // The ring follows this flag and the button follows murvModulated, so a ring can show
        // while the button is off.
        if (processor.modulationUiSnapshot.modulated[(size_t) d])
        {
            active = true;
            offset = processor.modulationEngine.offsetForDisplay (d);
            processor.refreshModulationUiSnapshotIfStale();
            depth = processor.modulationUiSnapshot.amountSum[(size_t) d];
        }
    }

    // The last values start at 999, far from ordinary readings, to force a first update. After a
    // drawn offset of 0.100, a reading of 0.102 is skipped and 0.103 is drawn.
    if (std::abs (offset - lastOffset) > offsetTolerance || std::abs (depth - lastDepth) > depthTolerance)
    {
        lastOffset = offset;
        lastDepth = depth;
        VondProperty::setModulationRing (slider, active, offset, depth);
    }

    if (assigned != lastAssigned)
    {
        lastAssigned = assigned;
        // Set silently: a notification would count as a click, run onClick and toggle the
        // assignment again.
        assignButton.setToggleState (assigned, juce::dontSendNotification);
        using namespace VondControlStyle;
        VondTheme::setColour (assignButton, juce::TextButton::buttonColourId,
                              juce::Colour (assigned ? murvAssignedFill : murvIdleFill));
        VondTheme::setColour (assignButton, juce::TextButton::textColourOffId,
                              juce::Colour (assigned ? murvAssignedText : murvIdleText));
        assignButton.repaint();
    }
}

void MurvSlider::paint (juce::Graphics& g)
{
    g.setColour (VondControlStyle::captionColour());
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    const auto strip = juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 18));
    g.drawFittedText (label.toUpperCase(), strip,
                      style == rotary ? juce::Justification::centred : juce::Justification::centredLeft, 1);
}

void MurvSlider::resized()
{
    const int w = getWidth(), h = getHeight();
    const int labelH = juce::jmin (h, 19);
    const int rest = h - labelH;
    const bool button = hasAssignButton();
    const auto at = [] (int x, int y, int width, int height)
    {
        // Negative sizes become 0, so the sums below need no checks of their own in a very small
        // component.
        return juce::Rectangle<int> (x, y, juce::jmax (0, width), juce::jmax (0, height));
    };

    if (style == rotary)
    {
        const int kw = juce::jmin (w, 96);
        // From 76 px up, 27 px are kept for a 6 px gap and the 21 px button. With a height of 119,
        // rest is 100, the slider gets 73, and the button runs from 98 to 119, exactly the bottom
        // edge.
        const int kh = rest < 76 ? 48 : juce::jmin (rest - 27, 88);
        slider.setBounds (at (w / 2 - kw / 2, labelH + 2, kw, kh));
        const int bw = juce::jmin (w, 58);
        if (button)
            assignButton.setBounds (at (w / 2 - bw / 2, labelH + kh + 6, bw, 21));
    }
    else if (style == linearVertical)
    {
        slider.setBounds (at (1, labelH + 1, w - 2, rest - 2));
    }
    else if (rowLayout)
    {
        if (button)
        {
            // The button takes a fifth of the width, held between 44 and 58, and the slider starts
            // after a gap. At a width of 250 the button is 50 wide, and the slider starts at 58
            // and is 191 wide.
            const int bw = juce::jmin (juce::jmax (w / 5, 44), 58);
            const int lw = juce::jmin (w, bw + 7);
            slider.setBounds (at (lw + 1, labelH + 1, w - lw - 2, rest - 2));
            assignButton.setBounds (at ((juce::jmin (lw, bw) - bw) / 2, labelH + (rest - 21) / 2, bw, 21));
        }
        else
        {
            slider.setBounds (at (1, labelH + 1, w - 2, rest - 2));
        }
    }
    else
    {
        // The button's strip comes off the slider's height; without a button the slider gets it
        // all. At a height of 67 the slider covers 19 to 43 and the button 45 to 66.
        const int bh = button ? juce::jmin (rest, 24) : 0;
        slider.setBounds (at (1, labelH, w - 2, rest - bh));
        if (button)
        {
            const int bw = juce::jmin (w, 58);
            assignButton.setBounds (at (w / 2 - bw / 2, labelH + rest - bh - 10 + bh / 2, bw, 21));
        }
    }
}
