/*
 * Builds and runs the editing panel for one effect slot: a header with title, dice, tabs and
 * extras for some types, and a scrolled body of parameter controls. setSlot chooses between a
 * light refresh and rebuild, which discards the controls and makes new ones for the slot's type. A
 * timer then follows parameter changes from elsewhere: it switches modes, moves linked pans and
 * shows or hides controls. controls, controlTabs and controlKeys are parallel lists and must
 * change together.
 */
#include "ui/deepedit/DeepEditor.h"

#include "parameters/Destinations.h"
#include "parameters/SlotIds.h"
#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "random/EffectRandomisation.h"
#include "ui/controls/DelayTimingSelector.h"
#include "ui/controls/HelpTexts.h"
#include "ui/controls/MurvSlider.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ParameterToggle.h"
#include "ui/controls/ValueText.h"
#include "ui/deepedit/BarberpolePhaseDisplay.h"
#include "ui/deepedit/TranceGatePattern.h"
#include "ui/theme/ColourModel.h"

#include <VondMurvBinaryData.h>

#include <cmath>

using VondEffects::Type;

namespace
{
// About 12 ticks a second.
constexpr int pollMs = 83;

const char* const diceTooltip = "The Deep Edit dice randomises parameters for the selected effect while respecting its randomisation lock. Left-click performs the smaller probability-profile nudge; right-click uses the full effect-page randomisation amount.";
const char* const tranceDiceTooltip = "Trance Gate Deep Edit randomisation: left-click randomises the 16 Velocity steps; right-click also randomises Depth and Gate Length. Probability values and AUTO RND mode are always preserved.";
const char* const phaseDisplayTooltip = "The Barberpole phase display visualises the moving all-pass phase field. Its motion and geometry follow Direction, Rate, Depth, Stages and Octave Spread. Left- or right-click the display to toggle the Barberpole direction between UP and DOWN.";
const char* const linkTooltip = "Link Bands preserves the relative pan offset of the adjacent bands while moving them together. Linked band controls cannot receive MURV assignment until they are unlinked.";
// The leading space matters, since this is appended to an existing tooltip.
const char* const noteEntrySentence = " Enter note names such as A4, C#4 or Bb3 (A4 = 440 Hz).";

struct ModeButtonText
{
    const char* text;
    const char* tooltip;
};
const ModeButtonText modeButtonTexts[4] = {
    { "VEL", "Paint per-step velocity using solid cyan outlines. Probability is unchanged." },
    { "PROB", "Paint per-step trigger probability. Velocity is unchanged and probability is never randomised." },
    { "STEP", "STEP: one global Gate Length slider, measured as a fraction of a single sequencer step." },
    { "NEXT GATE", "NEXT GATE: Gate Length is a fraction of the distance to the next programmed ON step, regardless of probability outcome." },
};

// Names and tooltips share an index, which is also the preset number given to
// applyTranceGatePatternPreset.
const char* const patternNames[4] = { "ALL", "ALT", "IN", "OUT" };
const char* const patternTooltips[4] = {
    "ALL: left-click sets all 16 Trance Gate steps to 100%; right-click clears all 16 steps to 0%. Manual editing turns AUTO RND off.",
    "ALT: left-click fills odd steps; right-click fills even steps.",
    "IN: left-click writes a full 0%-to-100% ramp; right-click writes the ramp on odd steps only.",
    "OUT: left-click writes a full 100%-to-0% ramp; right-click writes the ramp on odd steps only.",
};


const char* const gateRetriggerTooltip =
    "GATE RETRIGGER sets how a new audio/MIDI trigger affects the gate while it is already open or releasing.\n\n"
    "EVERY HIT: Restarts Gate Length + Hold on each trigger, even if that shortens the existing opening. Best for separate strikes.\n\n"
    "EXTEND: Keeps the longer of the remaining time or one new Gate Length + Hold. It never shortens or stacks gate durations. Best for overlapping hits.\n\n"
    "FIRST HIT: Ignores additional triggers until the gate closes after Release. Best for uninterrupted envelopes.\n\n"
    "RELEASE controls how quickly the reverb fades after the open time expires.";

// Catalogue rows that get no body control of their own, by type.
bool leftOutOfBody (Type type, const juce::String& id)
{
    // Freeze sits in the header, while timing and division are both reached through the single
    // DELAY knob.
    if (type == Type::granularDelay)
        return id == "freeze" || id == "timing" || id == "division";
    // stepLength also begins with "step" but is a slider in the body, so the prefix test has to
    // let it through.
    if (type == Type::tranceGate)
        return (id.startsWith ("step") && id != "stepLength") || id.startsWith ("prob") || id == "gateLengthMode"
               || id == "autoRandomise" || id == "autoRandomiseBinary";
    if (type == Type::afterimageDelay)
        return id == "pingPong" || id == "freeze";
    if (type == Type::nullspaceReverb)
        return id == "freeze" || id == "gateEnabled";
    // The header combo and a click on the phase display both set the direction.
    if (type == Type::barberpolePhaser)
        return id == "direction";
    return false;
}

// These types ignore the catalogue's tab numbers: rebuild puts their controls on tab 0 and
// configures no tabs.
bool hasNoTabs (Type type)
{
    return type == Type::granularDelay || type == Type::tranceGate || type == Type::timeSlicer || type == Type::multibandPanner;
}

// Collected from the catalogue on first use and kept for the life of the process; the list is
// empty if there is no division row.
const juce::StringArray& granularDivisionLabels()
{
    static const juce::StringArray labels = []
    {
        for (const auto& spec : VondEffects::specsFor (Type::granularDelay))
            if (juce::String (spec.id) == "division")
                return VondEffects::choiceItems (spec);
        return juce::StringArray();
    }();
    return labels;
}

} // namespace

//==============================================================================
IconParameterToggle::IconParameterToggle (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::String text)
    : caption (std::move (text))
{
    button = std::make_unique<SvgIconButton> ("Band Link", VondMurvBinaryData::link_alt_svg, VondMurvBinaryData::link_alt_svgSize,
                                              juce::String(), true);
    button->setIconOnly (true);
    button->setIconScale (0.66f);
    button->setClickingTogglesState (true);
    button->setTooltip (linkTooltip);
    addAndMakeVisible (*button);
    if (state.getParameter (parameterId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, parameterId, *button);
}

// The attachment listens to the button, so it goes before the button does.
IconParameterToggle::~IconParameterToggle() { attachment.reset(); }

void IconParameterToggle::resized()
{
    // The button is a square of at most 58, centred on y 54. At a width of 100 it covers x 21 to
    // 79 and y 25 to 83, clear of the caption that paint draws from y 114.
    const int s = juce::jmin (getWidth(), 58);
    button->setBounds (getWidth() / 2 - s / 2, 54 - s / 2, s, s);
}

void IconParameterToggle::paint (juce::Graphics& g)
{
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0xEB));
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawFittedText (caption.toUpperCase(), 0, 114, getWidth(), 23, juce::Justification::centred, 1);
}

//==============================================================================
DeepEditor::DeepEditor (juce::AudioProcessorValueTreeState& s, VondMurvAudioProcessor& p) : state (s), processor (p)
{
    // False means that the viewport does not delete the content, which is a member of this panel.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false, false, false);
    addAndMakeVisible (viewport);

    diceButton = std::make_unique<SvgIconButton> ("Randomise effect", VondMurvBinaryData::dice_2_svg, VondMurvBinaryData::dice_2_svgSize);
    diceButton->setIconOnly (true);
    diceButton->setIconScale (0.7f);
    diceButton->setTooltip (diceTooltip);
    diceButton->onClick = [this] { nudgeSlot(); };
    diceButton->onRightClick = [this] { randomiseSlot(); };
    addAndMakeVisible (*diceButton);

    // The context buttons only show the mode: refreshContextHeader sets their toggle states.
    for (auto& button : tabButtons)
        button.setClickingTogglesState (true);
    // addChildComponent leaves the buttons hidden; the header refresh and configureTabs show those
    // a type needs.
    for (auto& button : contextButtons)
        addChildComponent (button);
    for (auto& button : tabButtons)
        addChildComponent (button);
    for (int i = 0; i < 4; ++i)
    {
        modeButtons[(size_t) i].setButtonText (modeButtonTexts[i].text);
        modeButtons[(size_t) i].setTooltip (modeButtonTexts[i].tooltip);
        modeButtons[(size_t) i].onClick = [this, i] { modeButtonClicked (i); };
        addChildComponent (modeButtons[(size_t) i]);
    }
    addChildComponent (contextCombo);

    setSlot (juce::jlimit (0, 9, processor.selectedSlot.load()));
    startTimer (pollMs);
}

DeepEditor::~DeepEditor()
{
    stopTimer();
    // patternEditor points into controls, so it is cleared before they are destroyed.
    patternEditor = nullptr;
    contextComboAttachment.reset();
    while (! controls.empty())
        controls.pop_back();
}

// Reads a parameter of the current slot and type by its catalogue key, as a plain value. Types
// without such a parameter get the fallback, so callers may ask without checking the type:
// timingOn is simply false for them.
float DeepEditor::rawEffectParameter (juce::StringRef specId, float fallback) const
{
    const auto& id = VondEffects::slotParameterIdRef (slot, VondEffects::clampType (effectType), specId);
    if (id.isEmpty())
        return fallback;
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr ? value->load() : fallback;
}

// Opens no undo transaction itself. The context buttons wrap the call in one, while
// followBandLinks calls it without.
void DeepEditor::setHeaderModeValue (juce::StringRef specId, float plainValue)
{
    const auto& id = VondEffects::slotParameterIdRef (slot, VondEffects::clampType (effectType), specId);
    if (id.isNotEmpty())
        VondEdits::writePlain (state.getParameter (id), plainValue);
}

bool DeepEditor::timingOn() const { return rawEffectParameter ("timing", 0.0f) >= 0.5f; }

// Searches the parallel lists for the first control with that key; null when the current type has
// none.
juce::Component* DeepEditor::controlFor (juce::StringRef key) const
{
    for (size_t i = 0; i < controls.size(); ++i)
        if (controlKeys[i] == key)
            return controls[i].get();
    return nullptr;
}

//==============================================================================
void DeepEditor::setSlot (int newSlot)
{
    newSlot = juce::jlimit (0, 9, newSlot);
    // The type is read from the processor each time because another effect may have been loaded
    // into the same slot.
    const int type = static_cast<int> (processor.chainSlotType (newSlot));
    // A load, undo or INIT may have moved the pans: the next follower tick starts afresh.
    panSnapshotValid = false;
    // With the same slot and type the controls and the current tab are kept, and only the title
    // and visibility are refreshed.
    if (newSlot == slot && type == effectType)
    {
        // The DELAY knob is bound to either the delay or the division parameter when it is built,
        // so a change of timing needs a rebuild.
        if (type == static_cast<int> (Type::granularDelay) && timingOn() != granularSynced)
        {
            rebuild();
            return;
        }
        refreshTitle();
        updateControlVisibility();
        repaint();
        return;
    }
    slot = newSlot;
    effectType = type;
    // Reset before rebuild, because configureTabs lights the tab button that matches currentTab.
    currentTab = 0;
    rebuild();
}

// Appends to all three lists at once, so one index finds a control, its tab and its key. The
// control starts visible, and updateControlVisibility later hides it if its tab or rule says so.
void DeepEditor::addControl (std::unique_ptr<juce::Component> control, int tab, const juce::String& key)
{
    control->setVisible (true);
    content.addAndMakeVisible (*control);
    controls.push_back (std::move (control));
    controlTabs.push_back (tab);
    controlKeys.push_back (key);
}

// Recreates what depends on the slot and its type, in a fixed order. The old controls go first.
// contextIndex is then read from the parameters, because the title, the header and the visibility
// rules use it. Visibility and layout come last, since they work on the finished lists.
void DeepEditor::rebuild()
{
    patternEditor = nullptr;
    while (! controls.empty())
        controls.pop_back();
    controlTabs.clear();
    controlKeys.clear();
    content.removeAllChildren();

    freezeToggle.reset();
    gateEnabledToggle.reset();
    pingPongToggle.reset();
    delayFreezeToggle.reset();
    autoRandomButton.reset();
    for (auto& button : patternButtons)
        button.reset();
    contextComboAttachment.reset();
    contextCombo.setVisible (false);
    for (auto& button : contextButtons)
    {
        button.setVisible (false);
        // The old handler carries the parameter key and undo name of the previous type.
        button.onClick = nullptr;
    }

    effectType = static_cast<int> (processor.chainSlotType (slot));
    const auto type = VondEffects::clampType (effectType);
    // Records which parameter the DELAY knob is about to be built for; setSlot and the timer
    // compare timingOn with it.
    granularSynced = type == Type::granularDelay && timingOn();
    // contextIndex is 0 or 1 for the two types with a pair of header modes and -1 for the rest.
    // Values above 1 count as 1.
    if (type == Type::multibandPanner)
        contextIndex = juce::roundToInt (rawEffectParameter ("mode", 0.0f)) > 0 ? 1 : 0;
    else if (type == Type::timeSlicer)
        contextIndex = juce::roundToInt (rawEffectParameter ("engine", 0.0f)) > 0 ? 1 : 0;
    else
        contextIndex = -1;
    panSnapshotValid = false;

    refreshTitle();
    refreshContextHeader();

    if (type == Type::barberpolePhaser)
        configureTabs ({ "CORE", "TIMING" });
    else if (hasNoTabs (type))
        configureTabs ({});
    else
        configureTabs (VondEffects::tabNames (type));

    // Makes at most one control for each catalogue row, and the rows' order becomes the order in
    // controls.
    for (const auto& spec : VondEffects::specsFor (type))
    {
        const juce::String specId (spec.id);
        if (leftOutOfBody (type, specId))
            continue;
        const auto& id = VondEffects::slotParameterIdRef (slot, type, specId);
        const int d = VondEffects::parameterDestination (slot, spec.targetKey);
        juce::String caption (spec.name);
        // The caption holds bytes beyond ASCII, and juce::String's plain char pointer constructor
        // accepts ASCII only, hence fromUTF8.
        if (type == Type::ratchet && specId == "curve")
            caption = juce::String::fromUTF8 ("DECELERATE \xe2\x86\x94 ACCELERATE");

        int tab = spec.tab;
        // The phaser's own two tabs replace the catalogue's, so its tab numbers are worked out
        // here: the three timing rows go to tab 1 and the others to tab 0.
        if (hasNoTabs (type))
            tab = 0;
        else if (type == Type::barberpolePhaser)
            tab = (specId == "timing" || specId == "rate" || specId == "division") ? 1 : 0;

        std::unique_ptr<juce::Component> control;
        const bool numeric = spec.kind == VondEffects::ParameterKind::Float || spec.kind == VondEffects::ParameterKind::Int;

        if (type == Type::granularDelay && specId == "delay")
        {
            // One knob stands for two parameters. It is bound to division when synchronised and to
            // delay in milliseconds otherwise, but its key in controlKeys is "delay" both times.
            const auto& knobId = VondEffects::slotParameterIdRef (slot, type, granularSynced ? "division" : "delay");
            auto knob = std::make_unique<MurvSlider> (state, processor, knobId.toRawUTF8(), "DELAY",
                                                      VondEffects::slotDestination (slot, VondEffects::TargetKey::Delay),
                                                      MurvSlider::rotary, granularSynced ? "" : " ms", granularSynced ? 0 : 1);
            if (granularSynced)
            {
                knob->slider.setNumDecimalPlacesToDisplay (0);
                // The stored value is an index into the labels; the last argument makes the text
                // box read-only.
                configureIndexedChoiceSlider (knob->slider, granularDivisionLabels(), false);
                knob->slider.setTooltip ("Delay selects a host-synchronised division from the Straight, Triplet and Dotted timing bands. Right-click the Delay knob for free timing.");
            }
            else
            {
                knob->slider.setTooltip ("Delay sets the free-running Granular Delay time in milliseconds. Right-click the Delay knob for synced timing.");
            }
            // The panel rebuilds with the other parameter on its next tick, not inside this press.
            knob->slider.onRightClick = [this]
            {
                if (VondEffects::clampType (effectType) != Type::granularDelay)
                    return;
                const auto& timingId = VondEffects::slotParameterIdRef (slot, Type::granularDelay, "timing");
                if (auto* timing = state.getParameter (timingId))
                {
                    // This writes the timing parameter and leaves granularSynced alone. The
                    // difference between the two is what makes the timer rebuild the panel, after
                    // the knob's own handler has returned.
                    processor.beginUndoTransaction ("Granular Delay timing");
                    VondEdits::writePlain (timing, VondEdits::plainOf (timing) >= 0.5f ? 0.0f : 1.0f);
                    processor.endUndoTransaction();
                }
            };
            knob->slider.setMidiLearnParameter ({});
            control = std::move (knob);
        }
        else if (type == Type::beatRepeater && specId == "repeats")
        {
            auto knob = std::make_unique<MurvSlider> (state, processor, id.toRawUTF8(), caption, d, MurvSlider::rotary, "", 0);
            knob->slider.setNumDecimalPlacesToDisplay (0);
            // The value counts in beat units, so the box must show 1/8 for -2 instead of the
            // number.
            configureBeatRepeaterCaptureSlider (knob->slider);
            knob->slider.setTextBoxIsEditable (true);
            control = std::move (knob);
        }
        else if (type == Type::tranceGate && (specId == "depth" || specId == "stepLength"))
        {
            auto knob = std::make_unique<MurvSlider> (state, processor, id.toRawUTF8(), caption, d, MurvSlider::linearHorizontal,
                                                      spec.unit, spec.decimals);
            knob->slider.numericEntry = true;
            knob->slider.setMidiLearnParameter ({});
            // A double-click opens numerical entry on these sliders, so the usual return to a
            // default value is switched off.
            knob->slider.setDoubleClickReturnValue (false, 0.0);
            knob->slider.setTextBoxIsEditable (true);
            knob->slider.setTooltip (parameterExplanation (caption) + " Drag to adjust; double-click or right-click for numerical entry.");
            // rowLayout is set by plain assignment, so layout and painting are started by hand
            // afterwards.
            knob->rowLayout = true;
            knob->resized();
            knob->repaint();
            control = std::move (knob);
        }
        else if (type == Type::multibandPanner && spec.kind == VondEffects::ParameterKind::Bool && specId.startsWith ("link"))
        {
            control = std::make_unique<IconParameterToggle> (state, id, "LINK BANDS");
        }
        else if (type == Type::afterimageDelay && specId == "division")
        {
            control = std::make_unique<DelayTimingSelector> (state, id.toRawUTF8(), caption);
        }
        else if (numeric)
        {
            auto knob = std::make_unique<MurvSlider> (state, processor, id.toRawUTF8(), caption, d, MurvSlider::rotary, spec.unit, spec.decimals);
            if (type == Type::nullspaceReverb && specId == "preDelay")
            {
                // The skew puts 50 ms at the middle of the knob's travel. For 0 to 250 ms, 50 is
                // 0.2 of the range and the skew is log 0.5 / log 0.2, about 0.431, because 0.2 to
                // that power is 0.5. The formula needs 50 to lie strictly between lo and hi.
                const double lo = spec.minimum, hi = spec.maximum;
                knob->slider.setNormalisableRange (juce::NormalisableRange<double> (lo, hi, spec.interval,
                                                                                    std::log (0.5) / std::log ((50.0 - lo) / (hi - lo))));
                knob->slider.setTooltip ("Reverb pre-delay: 0-250 ms between the dry signal and the first reverb reflections. Drag for the full range; double-click restores the saved default.");
            }
            control = std::move (knob);
        }
        else if (spec.kind == VondEffects::ParameterKind::Choice)
        {
            // Items are trimmed and blank ones are not offered.
            juce::StringArray choices;
            for (auto item : VondEffects::choiceItems (spec))
                if (item.trim().isNotEmpty())
                    choices.add (item.trim());
            auto combo = std::make_unique<ParameterCombo> (state, id.toRawUTF8(), caption, choices);
            if (type == Type::nullspaceReverb && specId == "gateRetrigger")
                combo->box.setTooltip (gateRetriggerTooltip);
            control = std::move (combo);
        }
        else if (spec.kind == VondEffects::ParameterKind::Bool)
        {
            // Handing over the processor is what makes a ParameterToggle MIDI-learnable; in the
            // body just these two switches get it.
            const bool learnable = type == Type::afterimageDelay && (specId == "bbd" || specId == "gateEnabled");
            control = std::make_unique<ParameterToggle> (state, id.toRawUTF8(), caption, learnable ? &processor : nullptr);
        }
        else
        {
            continue;
        }

        // Frequencies above 0 Hz accept note names.
        if (auto* knob = dynamic_cast<MurvSlider*> (control.get()); knob != nullptr && numeric
            && juce::String (spec.unit).trim().equalsIgnoreCase ("Hz") && spec.minimum > 0.0f)
        {
            knob->enablePitchNoteEntry();
            // Naming the base class reads the tooltip that was set on the slider and bypasses any
            // override, so the sentence is added to the plain text.
            knob->slider.setTooltip (knob->slider.juce::SettableTooltipClient::getTooltip() + noteEntrySentence);
        }

        addControl (std::move (control), tab, specId);
    }

    buildHeaderItems();

    // The dice is hidden for the panner and for the slicer's second engine, the cases in which
    // contextIndex is not 0 for that type or the type has no dice at all.
    diceButton->setVisible (! (type == Type::multibandPanner || (type == Type::timeSlicer && contextIndex != 0)));
    refreshTranceGateModeVisual();
    updateControlVisibility();
    resized();
    repaint();
}

// Creates the items that some types need besides their catalogue controls. Toggles and buttons
// become children of the panel itself, so they do not scroll and are not in controls. The pattern
// editor and the phase displays belong to the body and go through addControl.
void DeepEditor::buildHeaderItems()
{
    const auto type = VondEffects::clampType (effectType);
    auto headerToggle = [this, type] (const char* specId, const char* caption, bool learnable)
    {
        const auto& id = VondEffects::slotParameterIdRef (slot, type, specId);
        auto toggle = std::make_unique<ParameterToggle> (state, id.toRawUTF8(), caption, learnable ? &processor : nullptr);
        toggle->fillBounds = true;
        toggle->resized();
        addAndMakeVisible (*toggle);
        return toggle;
    };

    if (type == Type::afterimageDelay)
    {
        pingPongToggle = headerToggle ("pingPong", "PING PONG", false);
        delayFreezeToggle = headerToggle ("freeze", "FREEZE", true);
    }
    else if (type == Type::nullspaceReverb)
    {
        freezeToggle = headerToggle ("freeze", "FREEZE", true);
        gateEnabledToggle = headerToggle ("gateEnabled", "GATE ENABLED", true);
    }
    else if (type == Type::granularDelay)
    {
        freezeToggle = headerToggle ("freeze", "FREEZE", false);
    }

    diceButton->setTooltip (type == Type::tranceGate ? tranceDiceTooltip : diceTooltip);

    if (type == Type::tranceGate)
    {
        autoRandomButton = std::make_unique<SvgIconButton> ("Trance Gate Auto Random", VondMurvBinaryData::dice_2_svg,
                                                            VondMurvBinaryData::dice_2_svgSize, "AUTO RND", true);
        // The on-icon is the same dice in another colour. Since the data pointer is the same, the
        // parsed icon comes from the cache.
        autoRandomButton->setOnIcon (VondMurvBinaryData::dice_2_svg, VondMurvBinaryData::dice_2_svgSize, juce::Colour (0xffa482ff));
        autoRandomButton->setIconScale (0.58f);
        // A left press asks for mode 1 and a right press for mode 2.
        autoRandomButton->onClick = [this] { setTranceGateAutoMode (1); };
        autoRandomButton->onRightClick = [this] { setTranceGateAutoMode (2); };
        addAndMakeVisible (*autoRandomButton);

        for (int i = 0; i < 4; ++i)
        {
            auto button = std::make_unique<DualClickTextButton> (patternNames[i]);
            button->setName (patternNames[i]);
            button->setTooltip (patternTooltips[i]);
            // The flag selects the right-click variant of the preset, as the tooltips describe.
            button->onClick = [this, i] { applyTranceGatePatternPreset (i, false); };
            button->onRightClick = [this, i] { applyTranceGatePatternPreset (i, true); };
            addAndMakeVisible (*button);
            patternButtons[(size_t) i] = std::move (button);
        }
        refreshTranceGateAutoVisual();

        auto pattern = std::make_unique<TranceGatePattern> (state, processor, slot);
        // paintMode belongs to the panel and outlasts a rebuild, so the new editor has to be told
        // about it.
        pattern->setPaintMode (paintMode > 0 ? 1 : 0);
        // The plain pointer is taken before the ownership moves into controls; rebuild and the
        // destructor clear it before the editor goes.
        patternEditor = pattern.get();
        addControl (std::move (pattern), 0, "__pattern");
    }
    else if (type == Type::barberpolePhaser)
    {
        // Each tab gets a display of its own, since a control belongs to one tab. The one on the
        // hidden tab is not showing and so skips its polling.
        for (int tab = 0; tab < 2; ++tab)
        {
            auto display = std::make_unique<BarberpolePhaseDisplay> (state, processor, slot);
            display->setTooltip (phaseDisplayTooltip);
            addControl (std::move (display), tab, tab == 0 ? "__phaseDisplayCore" : "__phaseDisplayTiming");
        }
    }
}

//==============================================================================
void DeepEditor::configureTabs (const juce::StringArray& names)
{
    // Fewer than two names give no tab buttons, and more than three give three. With tabCount 0,
    // updateControlVisibility shows the controls of tab 0.
    const int n = names.size();
    tabCount = n < 2 ? 0 : juce::jmin (n, 3);
    for (int i = 0; i < 3; ++i)
    {
        auto& button = tabButtons[(size_t) i];
        button.setVisible (i < tabCount);
        if (i >= tabCount)
        {
            button.onClick = nullptr;
            continue;
        }
        if (button.getButtonText() != names[i])
            button.setButtonText (names[i]);
        button.onClick = [this, i] { selectTab (i); };
        button.setToggleState (i == currentTab, juce::dontSendNotification);
    }
}

void DeepEditor::selectTab (int tab)
{
    if (tabCount == 0)
        return;
    currentTab = juce::jlimit (0, tabCount - 1, tab);
    // A click has already toggled the pressed button, even when it was the lit one, so all three
    // states are set again.
    for (int i = 0; i < 3; ++i)
        tabButtons[(size_t) i].setToggleState (i == currentTab, juce::dontSendNotification);
    updateControlVisibility();
    resized();
}

// Decides from the live parameter values whether a control applies; the tab is judged separately
// by updateControlVisibility. Keys without a rule are shown. Since nothing is cached except
// contextIndex, calling it again on the next tick is enough to follow automation.
bool DeepEditor::isVisibleByRule (const juce::String& key) const
{
    const auto type = VondEffects::clampType (effectType);
    const bool timing = timingOn();
    auto on = [this] (const char* id) { return rawEffectParameter (id, 0.0f) >= 0.5f; };
    auto rounded = [this] (const char* id, float fallback) { return juce::roundToInt (rawEffectParameter (id, fallback)); };
    auto isOneOf = [&key] (std::initializer_list<const char*> keys)
    {
        for (auto* k : keys)
            if (key == k)
                return true;
        return false;
    };

    if (type == Type::ratchet)
    {
        // The free rate and the synchronised division take each other's place, so one of them is
        // shown at a time.
        if (key == "rate") return ! timing;
        if (key == "division") return timing;
        // The threshold disappears for trigger 1 and stays for the other triggers.
        if (key == "threshold") return rounded ("trigger", 0.0f) != 1;
        return true;
    }
    if (type == Type::afterimageDelay)
    {
        const bool gate = on ("gateEnabled");
        const int mode = rounded ("gateMode", 0.0f);
        if (key == "time") return ! timing;
        if (key == "division") return timing;
        if (isOneOf ({ "bbdAge", "bbdClock", "bbdStages" })) return on ("bbd");
        // With the gate on, mode 0 shows the mode alone, mode 1 adds repeats, release and cutoff,
        // and mode 2 or higher adds time, release and cutoff. With the gate off none of them
        // shows.
        if (key == "gateMode") return gate;
        if (key == "gateRepeats") return gate && mode == 1;
        if (key == "gateTime") return gate && mode >= 2;
        if (isOneOf ({ "gateRelease", "gateCutoff" })) return gate && mode > 0;
        return true;
    }
    if (type == Type::nullspaceReverb)
    {
        const bool gate = on ("gateEnabled");
        if (isOneOf ({ "gateTiming", "gateHold", "gateRelease", "gateThreshold", "gateRetrigger", "gateCurve" })) return gate;
        if (key == "gateLength") return gate && rawEffectParameter ("gateTiming", 0.0f) < 0.5f;
        if (key == "gateDivision") return gate && rawEffectParameter ("gateTiming", 0.0f) >= 0.5f;
        return true;
    }
    if (type == Type::flange || type == Type::phaser || type == Type::barberpolePhaser || type == Type::beatRepeater)
    {
        // The same exchange as for the ratchet, except that the beat repeater's free value has the
        // key "length".
        if (key == (type == Type::beatRepeater ? "length" : "rate")) return ! timing;
        if (key == "division") return timing;
        return true;
    }
    // The window applies to algorithm 0 alone.
    if (type == Type::pitchShifter)
        return key != "window" || rawEffectParameter ("algorithm", 0.0f) < 0.5f;
    if (type == Type::timeSlicer)
    {
        // The engine is chosen by the header buttons. The rules below test contextIndex, not the
        // parameter, so the controls change in the same step as the title and the header.
        if (key == "engine") return false;
        if (isOneOf ({ "slices", "probability", "gate", "crossfade" })) return contextIndex != 1;
        if (isOneOf ({ "grainSize", "overlap", "stereoSpread", "window" })) return contextIndex == 1;
        return true;
    }
    if (type == Type::multibandPanner)
    {
        // Both of these are set in the header, so they get no visible control in the body.
        if (isOneOf ({ "mode", "panLaw" })) return false;
        if (isOneOf ({ "pan", "mid", "side", "output" })) return contextIndex != 1;
        if (isOneOf ({ "lowPan", "linkLowMid", "midPan", "linkMidHigh", "highPan", "lowMidX", "midHighX", "msBalance" }))
            return contextIndex == 1;
        return true;
    }
    return true;
}

// Layout runs only when some control's visibility has changed, which keeps the call on each timer
// tick cheap.
void DeepEditor::updateControlVisibility()
{
    bool changed = false;
    for (size_t i = 0; i < controls.size(); ++i)
    {
        const bool onTab = tabCount == 0 ? controlTabs[i] == 0 : controlTabs[i] == currentTab;
        const bool visible = onTab && isVisibleByRule (controlKeys[i]);
        if (controls[i]->isVisible() != visible)
        {
            controls[i]->setVisible (visible);
            changed = true;
        }
    }
    if (changed)
        resized();
}

// Uses contextIndex for two of the types, so contextIndex must be up to date before this is
// called.
void DeepEditor::refreshTitle()
{
    const auto type = VondEffects::clampType (effectType);
    if (type == Type::multibandPanner)
        title = juce::String ("MULTIBAND PANNER / ") + (contextIndex == 1 ? "3 BAND" : "1 BAND");
    else if (type == Type::timeSlicer)
        title = juce::String ("TIME SLICER / ") + (contextIndex == 1 ? "GRANULAR" : "HARD MICRO-SLICE");
    else if (type == Type::granularDelay)
        title = "GRANULAR DELAY / DEEP EDIT";
    else
        title = processor.displayNameForSlot (slot) + " / DEEP EDIT";
}

void DeepEditor::refreshContextHeader()
{
    for (auto& button : contextButtons)
        button.setVisible (false);
    contextCombo.setVisible (false);
    // The combo is shared between types, so the old binding is dropped before its items and its
    // parameter change.
    contextComboAttachment.reset();

    const auto type = VondEffects::clampType (effectType);
    auto showCombo = [this, type] (const char* first, const char* second, const char* tooltip, const char* specId)
    {
        contextCombo.clear (juce::dontSendNotification);
        // The attachment goes by item position: the first item stands for the low end of the
        // parameter and the second for the high end. Ids start at 1 because JUCE uses 0 for no
        // selection.
        contextCombo.addItem (first, 1);
        contextCombo.addItem (second, 2);
        contextCombo.setTooltip (tooltip);
        contextCombo.setVisible (true);
        const auto& id = VondEffects::slotParameterIdRef (slot, type, specId);
        if (state.getParameter (id) != nullptr)
            contextComboAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, id, contextCombo);
    };
    // Each click is one undo step of its own; the lit button stays lit (the poll relights it).
    auto showButtons = [this] (const char* specId, const char* texts[2], const char* tooltips[2], const char* undoName)
    {
        for (int i = 0; i < 2; ++i)
        {
            auto& button = contextButtons[(size_t) i];
            if (button.getButtonText() != texts[i])
                button.setButtonText (texts[i]);
            button.setTooltip (tooltips[i]);
            button.setVisible (true);
            button.setToggleState (i == contextIndex, juce::dontSendNotification);
            // The handler outlives this call, so it captures strings of its own and none of the
            // arrays, which live on the caller's stack.
            const juce::String id (specId), name (undoName);
            button.onClick = [this, i, id, name]
            {
                processor.beginUndoTransaction (name);
                // contextIndex is not touched here. The next tick sees that it differs from the
                // parameter and switches title, buttons and controls together.
                setHeaderModeValue (id, (float) i);
                processor.endUndoTransaction();
            };
        }
    };

    if (type == Type::barberpolePhaser)
    {
        showCombo ("DOWN", "UP", "Direction selects whether the Barberpole phase field moves downward or upward. Left- or right-click either waveform display to toggle the same parameter.", "direction");
    }
    else if (type == Type::multibandPanner)
    {
        // Read before showButtons, which lights the button whose index equals contextIndex.
        contextIndex = juce::roundToInt (rawEffectParameter ("mode", 0.0f)) > 0 ? 1 : 0;
        const char* texts[2] = { "1 BAND", "3 BAND" };
        const char* tips[2] = { "Single-band stereo panning with independent Mid and Side gain control.",
                                "Three-band mode splits the signal with 24 dB/octave Linkwitz-Riley crossovers and provides independent Low, Mid and High panning." };
        showButtons ("mode", texts, tips, "Multiband Panner band mode");
        showCombo ("CIRCULAR", "TRIANGULAR", "Pan Law: Circular uses a sine/cosine migration curve; Triangular uses a linear migration curve. The law is protected from randomisation and modulation.", "panLaw");
    }
    else if (type == Type::timeSlicer)
    {
        contextIndex = juce::roundToInt (rawEffectParameter ("engine", 0.0f)) > 0 ? 1 : 0;
        const char* texts[2] = { "HARD", "GRANULAR" };
        const char* tips[2] = { "Hard Micro-Slice Warp divides the completed Buffer into up to 128 discrete source cells and maps their starts across the fixed Buffer span.",
                                "Granular Reconstruction follows the same fixed-span time warp using overlapping grains for smoother pitch-decoupled reconstruction. This engine is never selected by randomisation or Matrix modulation." };
        showButtons ("engine", texts, tips, "Time Slicer engine");
    }
}

//==============================================================================
void DeepEditor::timerCallback()
{
    // Pans that move while the panel is hidden are not followed. Dropping the snapshot keeps such
    // a change from being taken for a drag once the panel shows again.
    if (! isShowing())
    {
        panSnapshotValid = false;
        return;
    }
    const auto type = VondEffects::clampType (effectType);

    // rebuild ends with its own visibility and layout pass, so nothing is left to do in this tick.
    if (type == Type::granularDelay && timingOn() != granularSynced)
    {
        rebuild();
        return;
    }
    if (type == Type::multibandPanner)
    {
        const int m = juce::roundToInt (rawEffectParameter ("mode", 0.0f)) > 0 ? 1 : 0;
        if (m != contextIndex)
        {
            // Set first, because the header, the title and the visibility rules below all read it.
            // The old snapshot belongs to the previous mode and is dropped.
            contextIndex = m;
            panSnapshotValid = false;
            refreshContextHeader();
            refreshTitle();
            updateControlVisibility();
            resized();
            repaint();
        }
        if (contextIndex == 1)
            followBandLinks();
        else
            panSnapshotValid = false;
        processor.syncPannerMurvLinkState (slot);
    }
    if (type == Type::timeSlicer)
    {
        const int e = juce::roundToInt (rawEffectParameter ("engine", 0.0f)) > 0 ? 1 : 0;
        if (e != contextIndex)
        {
            contextIndex = e;
            // The dice belongs to the first engine. The panner branch has no such line because its
            // dice stays hidden in both modes.
            diceButton->setVisible (e == 0);
            refreshContextHeader();
            refreshTitle();
            updateControlVisibility();
            resized();
            repaint();
        }
    }
    if (type == Type::tranceGate)
    {
        // The automatic mode can also be ended by a manual edit of the steps, so the buttons are
        // refreshed by polling.
        refreshTranceGateAutoVisual();
        refreshTranceGateModeVisual();
    }
    // Catches the changes that need no rebuild, such as timing switched by automation.
    updateControlVisibility();
}

// Keeps linked bands at their distance by comparing the pans with those of the previous tick. The
// band that moved furthest is taken as the one being dragged, and its change is added to its
// partners' previous positions. Pans closer than eps to their snapshot count as unmoved.
void DeepEditor::followBandLinks()
{
    constexpr float eps = 0.0005f;
    const bool l1 = rawEffectParameter ("linkLowMid", 0.0f) >= 0.5f;
    const bool l2 = rawEffectParameter ("linkMidHigh", 0.0f) >= 0.5f;
    float pans[3] = { rawEffectParameter ("lowPan", 0.0f), rawEffectParameter ("midPan", 0.0f), rawEffectParameter ("highPan", 0.0f) };
    const char* ids[3] = { "lowPan", "midPan", "highPan" };

    // Without a valid snapshot, or when a link was switched, the current pans just become the new
    // reference, so switching a link on moves nothing.
    if (! panSnapshotValid || l1 != snapshotLinkLowMid || l2 != snapshotLinkMidHigh)
    {
        std::copy (pans, pans + 3, snapshotPans);
        snapshotLinkLowMid = l1;
        snapshotLinkMidHigh = l2;
        panSnapshotValid = true;
        return;
    }

    const float dLow = pans[0] - snapshotPans[0], dMid = pans[1] - snapshotPans[1], dHigh = pans[2] - snapshotPans[2];
    auto write = [this, &ids, &pans] (int band, float value)
    {
        // The limited value is also noted in pans, so the next tick does not mistake this write
        // for a new move. At the edge the distance shrinks: low 0.5 and mid 0.9 with low moved by
        // 0.2 become 0.7 and 1.0.
        value = juce::jlimit (-1.0f, 1.0f, value);
        setHeaderModeValue (ids[band], value);
        pans[band] = value;
    };

    if (l1 && l2)
    {
        float delta = 0.0f;
        // One change is chosen for all three bands. On a tie low comes before mid and mid before
        // high, and smaller moves of the other bands in the same tick are overwritten.
        if (std::abs (dLow) > eps && std::abs (dLow) >= std::abs (dMid) && std::abs (dLow) >= std::abs (dHigh))
            delta = dLow;
        else if (std::abs (dMid) > eps && std::abs (dMid) >= std::abs (dHigh))
            delta = dMid;
        else if (std::abs (dHigh) > eps)
            delta = dHigh;
        if (std::abs (delta) > eps)
            for (int band = 0; band < 3; ++band)
                write (band, snapshotPans[band] + delta);
    }
    else if (l1)
    {
        // Low leads only if it moved further than mid; a tie goes to mid. With low at 0.1 and mid
        // at 0.4, dragging low to 0.3 moves mid to 0.6. High stays where it is, since it is not
        // linked.
        if (std::abs (dLow) > eps && std::abs (dLow) > std::abs (dMid))
            write (1, snapshotPans[1] + dLow);
        else if (std::abs (dMid) > eps)
            write (0, snapshotPans[0] + dMid);
    }
    else if (l2)
    {
        // The same rule for the upper pair: high leads if it moved further than mid, otherwise mid
        // does, and low is left alone.
        if (std::abs (dHigh) > std::abs (dMid) && std::abs (dHigh) > eps)
            write (1, snapshotPans[1] + dHigh);
        else if (std::abs (dMid) > eps)
            write (2, snapshotPans[2] + dMid);
    }
    // Taken on each followed tick, including moves smaller than eps, so those are absorbed and not
    // passed on.
    std::copy (pans, pans + 3, snapshotPans);
}

//==============================================================================
void DeepEditor::paint (juce::Graphics& g)
{
    using VondTheme::themed;
    const int w = getWidth(), h = getHeight();
    g.setColour (themed (juce::Colour (0xff0d1228), -1));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 9.0f);
    g.setColour (themed (juce::Colour (0xff5b48a6), -1));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) w - 1.0f, (float) h - 1.0f, 9.0f, 1.2f);

    const int avail = juce::jmax (w - 24, 0);
    int tw = 0;
    if (VondEffects::clampType (effectType) == Type::tranceGate)
    {
        tw = juce::jmin (avail, 230);
    }
    else
    {
        // r is the width kept free for the header items on the right, and tabs replace the first
        // figure instead of adding to it. On a panel 900 wide, avail is 876: the slicer's first
        // engine reserves 90 + 180 and leaves the title 606, while its second engine has no dice
        // and leaves 652.
        int r = (freezeToggle || gateEnabledToggle || pingPongToggle) ? 220 : 90;
        if (tabCount > 0)
            r = 480;
        if (contextButtons[0].isVisible() || contextButtons[1].isVisible())
            r += 180;
        if (contextCombo.isVisible())
            r += 150;
        if (diceButton != nullptr && ! diceButton->isVisible())
            r -= 46;
        tw = juce::jmax (avail - r, 0);
    }
    g.setColour (themed (juce::Colour (0xff58cbfd), 0));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText (title, 12, 0, tw, juce::jmin (juce::jmax (h, 0), 48), juce::Justification::centredLeft, 1);
}

//==============================================================================
void DeepEditor::nudgeSlot() { runDice (false); }
void DeepEditor::randomiseSlot() { runDice (true); }

// Both dice presses end here. A locked slot is left alone, Trance Gate is handed to the processor,
// and the other types have their parameters moved one by one in normalised form. One undo
// transaction covers the whole run.
void DeepEditor::runDice (bool randomise)
{
    // Slot and type are read once, so the whole run works on the same effect.
    const int s = slot;
    const auto t = processor.chainSlotType (s);
    auto locked = [this, s] { return VondEdits::isOn (state.getParameter (VondEffects::slotLockIdRef (s))); };
    // Tested before the transaction opens, so a locked slot gets no undo step.
    if (locked())
        return;

    processor.beginUndoTransaction ((randomise ? "Randomise " : "Nudge ") + processor.displayNameForSlot (s));
    const auto typeIndex = (size_t) static_cast<int> (t);
    if (t == Type::tranceGate)
    {
        // The two flags let the right press change depth and gate length as well; the left press
        // leaves both out.
        if (randomise)
            processor.randomizeTranceGateDeep (s, true, true, processor.randomProfile.deepRight[typeIndex]);
        else
            processor.randomizeTranceGateDeep (s, false, false, processor.randomProfile.deepLeft[typeIndex]);
        // This path returns early and must close the transaction itself.
        processor.endUndoTransaction();
        return;
    }

    const float a = juce::jlimit (0.0f, 1.0f, randomise ? processor.randomProfile.deepRight[typeIndex] : processor.randomProfile.deepLeft[typeIndex]);
    if (! locked())
    {
        for (const auto& id : effectParameterIds (state, s, t, true))
        {
            // The floor for this parameter's random values, in normalised form. A current value
            // below it is treated as if it were at the floor.
            const float lo = effectRandomMinimumNormalised (state, s, t, id);
            auto* parameter = state.getParameter (id);
            const float v = parameter != nullptr ? parameter->getValue() : 0.0f;
            const float u = processor.messageRandom.nextFloat();
            float n = 0.0f;
            if (! randomise)
            {
                // A step of at most a in either direction. With v = 0.5, a = 0.1 and u = 0.75 the
                // result is 0.55.
                n = (2.0f * u - 1.0f) * a + juce::jmax (v, lo);
            }
            else
            {
                // Picks a target between the floor and 1 and goes the fraction a of the way to it.
                // With lo = 0.2 and u = 0.5 the target is 0.6; from v = 0.4 with a = 0.5 the
                // result is 0.5. At a = 0 the value stays at its base, and at a = 1 it lands on
                // the target.
                const float target = lo + u * (1.0f - lo);
                const float base = juce::jmax (v, lo);
                n = base + (target - base) * a;
            }
            // Either formula can leave the range, so the result is brought back between the floor
            // and 1 before it is written.
            n = n < lo ? lo : juce::jmin (n, 1.0f);
            VondEdits::writeNormalised (parameter, juce::jlimit (0.0f, 1.0f, n));
        }
        // Called after the last write but before the transaction closes, so anything it writes
        // belongs to the same undo step.
        processor.finishEffectRandomisation (s, t);
    }
    processor.endUndoTransaction();
}
