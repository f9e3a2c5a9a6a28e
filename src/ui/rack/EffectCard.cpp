/*
 * Binds the controls of one rack slot to the parameters of whatever effect type that slot holds
 * and keeps them in step by polling. refreshType is the centre: the constructor, the type menu and
 * the rack call it forced, the timer calls it unforced, and a rebind drops all four attachments
 * before building new ones. The timer then copies modulation values from the processor into
 * component properties, writing only when they moved visibly. Selection goes out through onSelect
 * and comes back through setSelected. A reorder only starts here: the card hands its slot to the
 * drag container as text.
 */
#include "ui/rack/EffectCard.h"

#include "parameters/Destinations.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "ui/controls/ValueText.h"
#include "ui/rack/EffectRack.h"
#include "ui/theme/ColourModel.h"
#include "ui/theme/VondLookAndFeel.h"

#include <VondMurvBinaryData.h>

#include <cmath>

namespace
{
constexpr int pollMs = 66;
constexpr int dragThresholdPx = 6;
// Differences up to these sizes count as no change, so small jitter in the modulation does not
// repaint the controls at every poll.
constexpr float offsetTolerance = 0.0025f, depthTolerance = 0.001f, ioTolerance = 0.01f;

const char* const ioTooltip = "I|O controls whether this slot contributes its processed signal to the rack. Left-click changes the manual bypass state; Matrix I|O modulation can animate the effective state, and right-click solos or un-solos this card while preserving the previous rack bypass states.";
const char* const lockTooltip = "The card lock protects this effect instance from effect swapping and parameter, order and structural randomisation. Manual editing and dragging remain available while locked.";

// The type number is the index, so the entries have to stay in the order of VondEffects::Type.
const char* const primaryIds[VondEffects::numTypes] = {
    "cutoff", "tune", "morph", "amount", "carrier", "tune", "shift", "count", "feedback", "size", "depth", "centre",
    "detune", "prism", "pitch", "drive", "grainHold", "doppler", "depth", "rate", "repeats", "shuffle", "decelAccel", "pan"
};

// Compares the characters of the ids, not their addresses. Null means the type has no such
// parameter, and refreshType then leaves that knob without an attachment.
const VondEffects::ParameterSpec* findSpec (VondEffects::Type type, const char* id)
{
    for (const auto& spec : VondEffects::specsFor (type))
        if (juce::String (spec.id) == id)
            return &spec;
    return nullptr;
}

double defaultOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    // getDefaultValue is normalised to 0..1, while the slider's double-click value is in the
    // parameter's own units, hence the conversion. An unknown id gives 0.
    if (auto* parameter = state.getParameter (id))
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    return 0.0;
}

// The card's value boxes show at most two decimals. The attachment installs the parameter's own
// text, which for a continuous range runs to seven decimals ("440.0000000"). Whole-number
// parameters keep showing whole numbers.
void showAtMostTwoDecimals (juce::Slider& slider)
{
    // With no text function the slider formats the number itself, using the decimal count set
    // next. A continuous range has interval 0 and gets two decimals, and a step of 1 or more gets
    // none. Call it after the attachment is built, or the attachment's function returns.
    slider.textFromValueFunction = nullptr;
    slider.setNumDecimalPlacesToDisplay (slider.getInterval() >= 1.0 ? 0 : 2);
}

// Text that reads as no finite number leaves the value where it is.
void refuseNonFiniteText (juce::Slider& slider)
{
    // The present parser is copied out first, so that the new function calls it and not itself.
    // Whatever parser is to be used must therefore be installed before this runs.
    auto inner = slider.valueFromTextFunction;
    slider.valueFromTextFunction = [inner, &slider] (const juce::String& text)
    {
        const double value = inner ? inner (text) : text.getDoubleValue();
        return std::isfinite (value) ? value : slider.getValue();
    };
}
} // namespace

// slotFromDragDescription splits at the colon and the rack recognises card drags by the whole
// prefix, so both depend on this text.
const juce::String EffectCard::dragPrefix { "vondmurv-slot:" };

//==============================================================================
void QuickControlSlider::mouseDown (const juce::MouseEvent& event)
{
    // Runs before the base class acts, so the card is already selected when the press starts to
    // change the value.
    if (onInteraction)
        onInteraction();
    MidiLearnSlider::mouseDown (event);
}

void QuickControlSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (onInteraction)
        onInteraction();
    MidiLearnSlider::mouseWheelMove (event, wheel);
}

void RightClickToggleButton::mouseDown (const juce::MouseEvent& event)
{
    // The press never reaches ToggleButton. The flag makes mouseUp swallow the matching release
    // too, even if its modifiers no longer show the right button.
    if (event.mods.isRightButtonDown() && onRightClick)
    {
        rightPressConsumed = true;
        onRightClick();
        return;
    }
    juce::ToggleButton::mouseDown (event);
}

void RightClickToggleButton::mouseUp (const juce::MouseEvent& event)
{
    if (rightPressConsumed || event.mods.isRightButtonDown())
    {
        rightPressConsumed = false;
        return;
    }
    juce::ToggleButton::mouseUp (event);
}

//==============================================================================
EffectCard::EffectCard (juce::AudioProcessorValueTreeState& s, VondMurvAudioProcessor& p, int cardSlot, EffectRack& owner)
    : state (s), processor (p), rack (owner), slot (juce::jlimit (0, 9, cardSlot)), primarySlider (p), mixSlider (p)
{
    // Only the look is set here. Range, value and text handling come with the attachments in
    // refreshType.
    for (auto* knob : { &primarySlider, &mixSlider })
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 78, 19);
        knob->setNumDecimalPlacesToDisplay (2);
    }

    ioButton.setClickingTogglesState (true);
    ioButton.getProperties().set (VondProperty::tinyBypass, true);
    ioButton.setTooltip (ioTooltip);
    // This press bypasses ToggleButton, so the repaint has to be asked for by hand.
    ioButton.onRightClick = [this]
    {
        select();
        processor.toggleSolo (slot);
        ioButton.repaint();
    };

    // Has to exist before the refreshType call below, which dereferences it to attach the lock
    // parameter.
    lockButton = std::make_unique<SvgIconButton> ("Random lock", VondMurvBinaryData::lock_open_svg, VondMurvBinaryData::lock_open_svgSize);
    lockButton->setOnIcon (VondMurvBinaryData::lock_closed_svg, VondMurvBinaryData::lock_closed_svgSize);
    // The attachment writes the button's toggle state to the parameter, so a click has to flip
    // that state itself.
    lockButton->setClickingTogglesState (true);
    lockButton->setIconOnly (true);
    lockButton->setIconScale (0.72f);
    lockButton->setTooltip (lockTooltip);

    for (juce::Component* child : { (juce::Component*) &primarySlider, (juce::Component*) &mixSlider, (juce::Component*) &ioButton,
                                    (juce::Component*) lockButton.get(), (juce::Component*) &primaryLabel, (juce::Component*) &mixLabel })
        addAndMakeVisible (child);

    for (auto* label : { &primaryLabel, &mixLabel })
    {
        // Presses on a label fall through to the card, which then selects itself.
        label->setInterceptsMouseClicks (false, false);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (juce::Font (12.5f, juce::Font::bold));
        VondTheme::setColour (*label, juce::Label::textColourId, juce::Colour (0xe0ffffff));
    }
    mixLabel.setText ("MIX", juce::dontSendNotification);

    // The knobs take their own mouse events, so the card's mouseDown does not see them and
    // selection has to come through these callbacks.
    primarySlider.onInteraction = [this] { select(); };
    mixSlider.onInteraction = [this] { select(); };

    // Forced, because no attachment exists yet. The timer starts only once the controls are bound.
    refreshType (true);
    startTimer (pollMs);
}

EffectCard::~EffectCard()
{
    // The timer goes first because its callback can rebuild the attachments. These refer to the
    // sliders and buttons and so are released while those still exist.
    stopTimer();
    primaryAttachment.reset();
    mixAttachment.reset();
    bypassAttachment.reset();
    lockAttachment.reset();
}

const char* EffectCard::primarySpecId (int type) { return primaryIds[static_cast<int> (VondEffects::clampType (type))]; }

juce::String EffectCard::dragDescription (int slot) { return dragPrefix + juce::String (slot); }

int EffectCard::slotFromDragDescription (const juce::String& description)
{
    // "vondmurv-slot:7" leaves "7" and gives 7. Text without a colon leaves nothing and reads as
    // slot 0, so a caller has to check the prefix beforehand.
    return VondValueText::readLeadingInteger (description.fromFirstOccurrenceOf (":", false, false));
}

void EffectCard::select()
{
    // The card does not mark itself: the rack answers by calling setSelected on all its cards, so
    // that one stays lit. During construction the callback is still empty.
    if (onSelect)
        onSelect (slot);
}

void EffectCard::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

//==============================================================================
void EffectCard::refreshType (bool force)
{
    const int type = static_cast<int> (processor.chainSlotType (slot));
    // The usual path of the poll: with the type unchanged only the name is read again, and the
    // attachments stay as they are.
    if (! force && type == boundType)
    {
        title = processor.displayNameForSlot (slot);
        return;
    }
    boundType = type;
    title = processor.displayNameForSlot (slot);

    const auto t = VondEffects::clampType (type);
    const auto* primary = findSpec (t, primarySpecId (type));
    const auto* mix = findSpec (t, "mix");

    // Released before new ones are built. Assigning straight over a live pointer would construct
    // the new attachment while the old one still listens, and the new range and value could be
    // written into the previous type's parameter.
    primaryAttachment.reset();
    mixAttachment.reset();
    bypassAttachment.reset();
    lockAttachment.reset();
    // Without this a type that has no primary parameter would keep the text parser of the type
    // before it.
    primarySlider.textFromValueFunction = nullptr;
    primarySlider.valueFromTextFunction = nullptr;

    primarySlider.setMidiLearnParameter (primary != nullptr ? VondEffects::slotParameterIdRef (slot, t, primary->id) : juce::String());
    mixSlider.setMidiLearnParameter (mix != nullptr ? VondEffects::slotParameterIdRef (slot, t, "mix") : juce::String());

    if (primary != nullptr)
    {
        const auto& id = VondEffects::slotParameterIdRef (slot, t, primary->id);
        // The order of the next steps matters. The attachment sets range, value and both text
        // functions, so every change to them comes after it. The beat repeater's text follows the
        // two-decimal rule, which would clear a text function. The finite check wraps the final
        // parser, and updateText then redraws the box, since swapping functions does not.
        primaryAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, primarySlider);
        showAtMostTwoDecimals (primarySlider);
        if (t == VondEffects::Type::beatRepeater)
            configureBeatRepeaterCaptureText (primarySlider);
        // Replaces the attachment's parser only where the range lies wholly above zero. A
        // parameter in Hz that reaches zero or below keeps the plain numeric one. The current
        // value goes along as the fallback.
        if (juce::String (primary->unit).trim().equalsIgnoreCase ("Hz") && primary->minimum > 0.0f)
            primarySlider.valueFromTextFunction = [this] (const juce::String& text)
            {
                return VondNoteEntry::frequencyFromText (text, primarySlider.getValue());
            };
        refuseNonFiniteText (primarySlider);
        primarySlider.updateText();
        primaryLabel.setText (juce::String (primary->name).toUpperCase(), juce::dontSendNotification);
        primarySlider.setDoubleClickReturnValue (true, defaultOf (state, id));
        primaryDestination = VondEffects::parameterDestination (slot, primary->targetKey);
        primarySlider.setTooltip (title + " / " + primary->name
                                  + " is this card's primary quick-control parameter. Drag to edit it; double-click restores its default value, and right-click the card title to replace this slot's processor.");
    }

    if (mix != nullptr)
    {
        const auto& id = VondEffects::slotParameterIdRef (slot, t, "mix");
        mixAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, mixSlider);
        showAtMostTwoDecimals (mixSlider);
        refuseNonFiniteText (mixSlider);
        mixSlider.setDoubleClickReturnValue (true, defaultOf (state, id));
        mixDestination = VondEffects::slotDestination (slot, VondEffects::TargetKey::Mix);
        mixSlider.setTooltip (title + " / MIX sets the balance between dry input and processed effect signal for this card. Drag to edit it; double-click restores its default value.");
    }

    // These ids depend on the slot alone, so a type change attaches the buttons to the same
    // parameters again.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, VondEffects::slotBypassIdRef (slot), ioButton);
    lockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, VondEffects::slotLockIdRef (slot), *lockButton);

    // The new destination may happen to have the same numbers as the old one. Clearing the flags
    // makes the next poll write the rings regardless.
    primaryVisual.valid = false;
    mixVisual.valid = false;
    repaint();
}

void EffectCard::updateModVisual (juce::Slider& slider, int destination, ModVisualState& visual)
{
    bool active = false;
    float offset = 0.0f, depth = 0.0f;
    // Destination 0 stands for no binding. The test also keeps the index inside the snapshot
    // arrays.
    if (destination >= 1 && destination < VondModulation::numDestinations)
    {
        processor.refreshModulationUiSnapshotIfStale();
        if (processor.modulationUiSnapshot.modulated[(size_t) destination])
        {
            offset = processor.modulationEngine.offsetForDisplay (destination);
            depth = processor.modulationUiSnapshot.amountSum[(size_t) destination];
            active = true;
        }
    }
    // The comparison is with the last values drawn, not the last polled, so slow drift still adds
    // up. From a drawn offset of 0.100, a poll at 0.102 is skipped, but 0.104 differs by 0.004,
    // exceeds 0.0025 and is drawn.
    if (visual.valid && visual.active == active && std::abs (visual.offset - offset) <= offsetTolerance
        && std::abs (visual.depth - depth) <= depthTolerance)
        return;
    visual = { active, offset, depth, true };
    VondProperty::setModulationRing (slider, active, offset, depth);
}

void EffectCard::timerCallback()
{
    // A hidden card does no work and catches up on its first tick after it is shown again.
    if (! isShowing())
        return;
    // The type comes first, because a rebind changes the destinations that the next two calls
    // read.
    refreshType (false);
    updateModVisual (primarySlider, primaryDestination, primaryVisual);
    updateModVisual (mixSlider, mixDestination, mixVisual);

    const bool modulated = processor.modulationEngine.slotIoModulatedForDisplay (slot);
    const float activation = juce::jlimit (0.0f, 1.0f, processor.modulationEngine.slotIoAmountForDisplay (slot));
    // lastIoActivation starts at -1 and activation lies in 0..1, so the first visible tick always
    // gets past this test and writes the properties.
    if (modulated == lastIoModulated && std::abs (activation - lastIoActivation) <= ioTolerance)
        return;
    lastIoModulated = modulated;
    lastIoActivation = activation;
    // Setting a property does not redraw a component, hence the repaint at the end.
    ioButton.getProperties().set (VondProperty::ioModulated, modulated);
    ioButton.getProperties().set (VondProperty::ioActivation, (double) activation);
    ioButton.repaint();
}

//==============================================================================
void EffectCard::mouseDown (const juce::MouseEvent& event)
{
    select();
    const auto point = event.getPosition();
    // The title lies inside the header band, so the button decides between menu and drag. A left
    // press only arms the drag, and mouseDrag starts it after enough movement.
    if (event.mods.isRightButtonDown() && titleArea.contains (point))
        showEffectMenu();
    else if (event.mods.isLeftButtonDown() && headerArea.contains (point))
    {
        dragArmed = true;
        return;
    }
    dragArmed = false;
}

void EffectCard::mouseDrag (const juce::MouseEvent& event)
{
    // The rounded distance has to exceed 6, so a press that wobbles by 6 pixels remains a click.
    if (! dragArmed || juce::roundToInt (event.getDistanceFromDragStart()) <= dragThresholdPx)
        return;
    // Disarmed before the drag starts, so one press starts at most one drag.
    dragArmed = false;
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (&rack))
        container->startDragging (dragDescription (slot), this);
}

void EffectCard::mouseUp (const juce::MouseEvent&) { dragArmed = false; }

void EffectCard::showEffectMenu()
{
    juce::PopupMenu menu;
    const int current = static_cast<int> (processor.chainSlotType (slot));
    // Item ids start at 1 because a popup menu reports 0 when it is dismissed.
    for (int i = 0; i < VondEffects::numTypes; ++i)
        menu.addItem (i + 1, VondEffects::typeName (static_cast<VondEffects::Type> (i)), true, i == current);
    // The menu returns at once and its result arrives later, when the card may already be gone.
    juce::Component::SafePointer<EffectCard> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options(), [safe] (int result)
    {
        if (safe != nullptr)
            safe->applyEffectMenuResult (result);
    });
}

void EffectCard::applyEffectMenuResult (int result)
{
    if (result < 1 || result > VondEffects::numTypes)
        return;
    // Result 1 is type 0 and 24 is type 23. This card is rebound at once instead of at the next
    // poll. The rack then rebinds all cards and reports the selected slot, and select makes this
    // slot the selected one.
    processor.setSlotType (slot, static_cast<VondEffects::Type> (result - 1), true);
    refreshType (true);
    rack.refreshTypes();
    select();
}

//==============================================================================
void EffectCard::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 200 by 160 the header is 192 by 26 at (4, 2). The title runs from x 34 to 168 and the
    // lock starts at 172, so they do not overlap.
    headerArea = { 4, 2, juce::jmax (w - 8, 0), juce::jmax (juce::jmin (h, 30) - 4, 0) };
    ioButton.setBounds (7, 6, 23, juce::jmax (juce::jmin (h, 30) - 4, 24) - 8);
    lockButton->setBounds (headerArea.getRight() - 24, headerArea.getY() + 3, 21, juce::jmax (headerArea.getHeight(), 24) - 6);
    titleArea = { headerArea.getX() + 30, headerArea.getY(), juce::jmax (headerArea.getWidth() - 30, 28) - 28, headerArea.getHeight() };

    const int wi = juce::jmax (w - 14, 0), hi = juce::jmax (h - 14, 0);
    // Height goes to the header first, then the labels, and the knobs take the rest. A height of
    // 160 leaves 146, split into 32, 22 and 92. A height of 40 leaves 26, all used by the header,
    // so labels and knobs shrink to nothing.
    const int t = juce::jmin (hi, 32), l = juce::jmin (hi - t, 22), s = hi - t - l;
    const int left = wi / 2, right = wi - left;
    primaryLabel.setBounds (9, t + 7, juce::jmax (left - 4, 0), l);
    mixLabel.setBounds (left + 9, t + 7, juce::jmax (right - 4, 0), l);
    primarySlider.setBounds (10, t + l + 7, juce::jmax (left - 6, 0), s);
    mixSlider.setBounds (left + 10, t + l + 7, juce::jmax (right - 6, 0), s);
}

void EffectCard::paint (juce::Graphics& g)
{
    using VondTheme::themed;
    // Inset by a pixel because the outline straddles the edge of this rectangle.
    const auto body = juce::Rectangle<int> (1, 1, juce::jmax (getWidth() - 2, 0), juce::jmax (getHeight() - 2, 0)).toFloat();
    g.setColour (themed (juce::Colour (0xff10172f)));
    g.fillRoundedRectangle (body, 8.0f);
    g.setColour (selected ? themed (juce::Colour (0xff58cbfd), 0) : themed (juce::Colour (0xff443675)));
    g.drawRoundedRectangle (body, 8.0f, selected ? 2.2f : 1.0f);
    g.setColour (themed (juce::Colour (selected ? 0xff1e2e35 : 0xff171936)));
    g.fillRoundedRectangle (headerArea.toFloat(), 5.0f);
    g.setColour (selected ? themed (juce::Colour (0xff58cbfd), 0) : themed (juce::Colour (0xffd1d4e6)));
    g.setFont (juce::Font (13.4f, juce::Font::bold));
    // Draws the name cached by refreshType, so painting does not query the processor.
    g.drawFittedText (title, titleArea, juce::Justification::centred, 1);
}
