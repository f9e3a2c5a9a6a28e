/*
 * Keeps the controls of one matrix route and its stored parameters in step, in both directions.
 * The constructor fills the menus first and then connects the attachments, whose initial updates
 * select the stored items. A parameter change updates the source and destination combos silently,
 * while a user's choice there is written back as a gesture and, from item id 2 up, also switches
 * the route on. Murv as source and Murv as destination exclude each other, so each choice limits
 * the other menu. Dropping a tile and clearing the row write the parameters directly, inside one
 * named undo transaction.
 */
#include "ui/modulation/MatrixRow.h"

#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/modulation/ModSources.h"
#include "ui/modulation/SourcePanelParts.h"
#include "ui/theme/ColourModel.h"
#include "ui/theme/VondLookAndFeel.h"

using namespace VondParameters;

namespace
{
// Source menu ids are source value + 1.
constexpr int murvSourceItem = 17;
// Destination item ids are also value + 1, because juce::ComboBox reserves id 0 for "nothing
// selected".
constexpr int murvDestinationItem = VondEffects::murvDestinationId + 1;

// The one-pixel inset keeps a two-pixel outline, which straddles the rectangle's edge, inside the
// component. Components under two pixels give an empty rectangle instead of a negative size.
juce::Rectangle<float> insetRect (int w, int h)
{
    return { 1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2) };
}
} // namespace

//==============================================================================
void MatrixRouteToggle::mouseDown (const juce::MouseEvent& e)
{
    // Remembered so that mouseUp knows which kind of press it ends. isPopupMenu would not do here,
    // since it also counts a Ctrl click on macOS.
    rightClickDown = e.mods.isRightButtonDown();
    if (! rightClickDown)
        juce::ToggleButton::mouseDown (e);
    else if (onRightClick)
        onRightClick();
}

void MatrixRouteToggle::mouseUp (const juce::MouseEvent& e)
{
    // The base button was not told of the right press, so its release is kept from it too.
    if (rightClickDown || e.mods.isRightButtonDown())
    {
        rightClickDown = false;
        return;
    }
    juce::ToggleButton::mouseUp (e);
}

//==============================================================================
void MatrixSourceCombo::paintOverChildren (juce::Graphics& g)
{
    if (! dropHighlight)
        return;
    const auto area = insetRect (getWidth(), getHeight());
    // Alpha 0x33 is 51 of 255, a fifth, so the combo's text stays readable through the tint.
    g.setColour (dropHighlightColour.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (dropHighlightColour);
    g.drawRoundedRectangle (area, 4.0f, 2.0f);
}

//==============================================================================
MatrixRow::MatrixRow (juce::AudioProcessorValueTreeState& s, VondMurvAudioProcessor& p, int row)
    : state (s),
      processor (p),
      rowIndex (juce::jlimit (0, numMatrixRows - 1, row)),
      depthSlider (p)
{
    numberLabel.setText (juce::String (rowIndex + 1), juce::dontSendNotification);
    numberLabel.setFont (juce::Font (11.0f, juce::Font::bold));
    numberLabel.setJustificationType (juce::Justification::centred);
    VondTheme::setColour (numberLabel, juce::Label::textColourId, juce::Colour (0xe6ffffff));

    routeToggle.setButtonText ({});
    routeToggle.getProperties().set (VondProperty::matrixCheckbox, true);
    routeToggle.setTooltip ("Matrix route: left-click enables or disables this row without losing its settings. "
                            "Right-click clears this row's source, destination, depth and curve; the randomisation lock is preserved.");
    routeToggle.onRightClick = [this] { clearRow(); };

    sourceCombo.setTooltip ("Mod Source selects the signal that drives this Matrix route. Choose a modulation source from the list.");
    sourceCombo.addItem ("Off", 1);
    // The nine internal sources take ids 2 to 10, just below the 11 of Step Sequencer 1.
    for (int n = 0; n < numInternalSources; ++n)
        sourceCombo.addItem (internalModSourceName (n), n + 2);
    sourceCombo.addItem ("Step Sequencer 1", 11);
    sourceCombo.addItem ("Step Sequencer 2", 19);
    sourceCombo.addSeparator();
    // Murv is the sixth name counted from 12 and so gets id 17, which murvSourceItem has to match.
    // A name inserted before it would also change the stored value that each later name stands
    // for, as value = id - 1.
    int id = 12;
    for (const auto* name : { "Velocity", "MIDI Note", "Mod Wheel", "Random Per Hit", "Continuous Random", "Murv", "Envelope" })
        sourceCombo.addItem (name, id++);

    destinationCombo.setTooltip ("Destination selects the parameter controlled by this Matrix route. The active row shows the full "
                                 "effect and target name while the popup list keeps compact target labels.");
    // No source is selected yet, so this first list includes the Murv destination. The popup
    // callback rebuilds it from the source and chain of that moment.
    refreshDestinations();
    destinationCombo.onBeforePopup = [this] { refreshDestinations(); };

    depthSlider.setTooltip ("Signed Depth sets the strength and polarity of this Matrix route. Positive and negative values apply "
                            "modulation in opposite directions.");
    depthSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    depthSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 20);
    depthSlider.setNumDecimalPlacesToDisplay (3);
    depthSlider.setDoubleClickReturnValue (true, 0.0);   // also Alt + click

    curveCombo.setTooltip ("Curve shapes how the modulation source is mapped before it reaches the destination. Choose Linear, "
                           "Soft or Hard response.");
    // The ComboBoxAttachment made below spreads the parameter's range over the number of items, so
    // all three must be present before it.
    curveCombo.addItemList ({ "Linear", "Soft", "Hard" }, 1);

    lockButton = makeRandomLockButton ("Matrix Row Random Lock");
    lockButton->setTooltip ("The Matrix row lock protects this route from Scramble, Randomise Page and Randomise All. "
                            "Click to lock or unlock the row.");

    for (auto* c : std::initializer_list<juce::Component*> { &numberLabel, &routeToggle, lockButton.get(), &sourceCombo,
                                                             &destinationCombo, &depthSlider, &curveCombo })
        addAndMakeVisible (c);

    const auto index = (size_t) rowIndex;
    enabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, modEnabled[index].get(), routeToggle);
    lockAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, matrixLocks[index].get(), *lockButton);

    // A ComboBoxAttachment goes by item position, but this menu is not in id order: Step Sequencer
    // 2, id 19, stands before Velocity, id 12. A plain ParameterAttachment lets the callbacks
    // translate by id instead. onChange is set only when the attachment exists, so sourceChosen
    // can use it without a null check.
    if (auto* source = state.getParameter (modSource[index].get()))
    {
        sourceAttachment = std::make_unique<juce::ParameterAttachment> (
            *source, [this] (float value) { sourceChangedFromParameter (value); }, state.undoManager);
        sourceCombo.onChange = [this] { sourceChosen(); };
        sourceAttachment->sendInitialUpdate();
    }

    // The destination list varies with the chain, so its items are matched by id as well.
    if (auto* destination = state.getParameter (modDestination[index].get()))
    {
        destinationAttachment = std::make_unique<juce::ParameterAttachment> (
            *destination, [this] (float value) { destinationChangedFromParameter (value); }, state.undoManager);
        destinationCombo.onChange = [this] { destinationChosen(); };
        destinationAttachment->sendInitialUpdate();
    }

    amountAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, modAmount[index].get(), depthSlider);
    depthSlider.setMidiLearnParameter (modAmount[index].get());
    curveAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, modCurve[index].get(), curveCombo);
}

MatrixRow::~MatrixRow() = default;

//==============================================================================
int MatrixRow::storedDestination()
{
    // The parameter is the authority. Without one, the combo's Value still holds the last id set,
    // even when the list has no such item and getSelectedId would return 0.
    if (auto* destination = state.getParameter (modDestination[(size_t) rowIndex].get()))
        return VondEdits::roundedOf (destination);
    return (int) destinationCombo.getSelectedIdAsValue().getValue() - 1;
}

// Must not notify: a notification would run sourceChosen, which would switch the route on whenever
// a preset or undo changes the source.
void MatrixRow::sourceChangedFromParameter (float value)
{
    sourceCombo.setSelectedId (juce::roundToInt (value) + 1, juce::dontSendNotification);
}

// Writes id - 1, so Step Sequencer 2, id 19, is stored as 18. No selection, id 0, is treated like
// Off and stored as 0. Choosing Off leaves the ON state as it is.
void MatrixRow::sourceChosen()
{
    const auto id = sourceCombo.getSelectedId();
    sourceAttachment->setValueAsCompleteGesture ((float) (juce::jmax (id, 1) - 1));
    if (id >= 2)
        switchRouteOn();
}

void MatrixRow::destinationChangedFromParameter (float value)
{
    const auto v = juce::roundToInt (value);
    destinationCombo.setSelectedId (v + 1, juce::dontSendNotification);
    // The combo's own item carries the compact label; fullText holds the long name and has to be
    // renewed with every change of value.
    destinationCombo.fullText = processor.destinationDisplayName (juce::jmax (v, 0));
    destinationCombo.repaint();
    updateMurvPairing();
}

// The parameter is written first because updateMurvPairing reads the destination back from it. The
// name is set here as well, since the attachment makes no callback when the chosen value equals
// the stored one.
void MatrixRow::destinationChosen()
{
    const auto id = destinationCombo.getSelectedId();
    const auto destination = juce::jmax (id, 1) - 1;
    destinationAttachment->setValueAsCompleteGesture ((float) destination);
    destinationCombo.fullText = processor.destinationDisplayName (destination);
    destinationCombo.repaint();
    updateMurvPairing();
    if (id >= 2)
        switchRouteOn();
}

void MatrixRow::switchRouteOn()
{
    // A complete gesture also when the route is on already.
    writeAsGesture (state.getParameter (modEnabled[(size_t) rowIndex].get()), 1.0f);
}

// Greys out the Murv source while the stored destination is Murv. The opposite case is handled in
// refreshDestinations, which drops Murv from the destination list while Murv is the source.
void MatrixRow::updateMurvPairing()
{
    // From the parameter: a destination the list lacks is no selected item of the combo.
    sourceCombo.setItemEnabled (murvSourceItem, storedDestination() + 1 != murvDestinationItem);
}

void MatrixRow::refreshDestinations()
{
    // Taken before the list is cleared, as clearing also resets the combo's selection, on which
    // storedDestination falls back.
    const auto prev = storedDestination() + 1;
    // Murv is offered unless it is the current source. If it is already the stored destination it
    // stays listed, so the row can still show what it holds.
    const auto showMurv = prev == murvDestinationItem || sourceCombo.getSelectedId() != murvSourceItem;
    const auto menu = VondModulation::buildDestinationMenu (VondModulation::destinationChainOf (processor), showMurv);

    destinationCombo.clear (juce::dontSendNotification);
    for (const auto& line : menu.comboLines)
    {
        if (line.id == 0)
            destinationCombo.addSectionHeading (line.text);
        else
            destinationCombo.addItem (line.text, line.id);
    }
    destinationCombo.groups = menu.groups;

    // A stored destination the list no longer holds stays selected, with an empty label.
    if (prev > 0)
        destinationCombo.setSelectedId (prev, juce::dontSendNotification);
    // With nothing selected, prev is 0 and the name of destination 0 is shown.
    destinationCombo.fullText = processor.destinationDisplayName (juce::jmax (prev, 1) - 1);
    destinationCombo.repaint();
}

//==============================================================================
void MatrixRow::clearRow()
{
    const auto index = (size_t) rowIndex;
    processor.beginUndoTransaction ("Clear Matrix row " + juce::String (rowIndex + 1));
    // Zero is a valid neutral value for each of these: source 0 is item id 1, Off, and curve 0 is
    // the first item, Linear. The writes lie between begin and end of one transaction, so a single
    // undo brings the whole route back.
    for (const auto* id : { modEnabled[index].get(), modSource[index].get(), modDestination[index].get(),
                            modAmount[index].get(), modCurve[index].get() })
        VondEdits::writePlain (state.getParameter (id), 0.0f);
    processor.endUndoTransaction();
    processor.pannerLinkSuspendedDestinations[index] = 0;
    processor.modulationUiSnapshot.valid = false;
}

//==============================================================================
bool MatrixRow::isInterestedInDragSource (const SourceDetails& details)
{
    // Only the source prefix is accepted, so a drag that carries the swap prefix does not light up
    // or alter a row.
    return VondModSources::sourceWithPrefix (details.description, VondModSources::sourcePrefix) >= 0;
}

void MatrixRow::setDropHighlight (bool on, juce::Colour colour)
{
    // Skips the repaint when neither state nor colour changes.
    if (sourceCombo.dropHighlight == on && sourceCombo.dropHighlightColour == colour)
        return;
    sourceCombo.dropHighlight = on;
    sourceCombo.dropHighlightColour = colour;
    sourceCombo.repaint();
}

void MatrixRow::itemDragEnter (const SourceDetails& details)
{
    const auto n = VondModSources::sourceWithPrefix (details.description, VondModSources::sourcePrefix);
    if (n >= 0)
        setDropHighlight (true, VondModSources::kindColour (n));
}

void MatrixRow::itemDragExit (const SourceDetails&)
{
    setDropHighlight (false, juce::Colour (0));
}

void MatrixRow::itemDropped (const SourceDetails& details)
{
    // JUCE may not call itemDragExit after a drop, so the highlight is removed here.
    setDropHighlight (false, juce::Colour (0));
    const auto n = VondModSources::sourceWithPrefix (details.description, VondModSources::sourcePrefix);
    if (n < 0 || sourceAttachment == nullptr)
        return;

    // Direct gestures: the attachment would open a fresh unnamed step of its own.
    processor.beginUndoTransaction ("Matrix " + juce::String (rowIndex + 1) + " source: " + internalModSourceName (n));
    // Source n is stored as n + 1 because 0 means Off: tile 3 writes 4, which the combo shows as
    // item id 5. The combo itself is updated by the attachment's callback.
    VondEdits::writePlain (state.getParameter (modSource[(size_t) rowIndex].get()), (float) (n + 1));
    switchRouteOn();
    processor.endUndoTransaction();
}

//==============================================================================
void MatrixRow::paint (juce::Graphics& g)
{
    // Only odd indices get a background, that is the rows labelled 2, 4, 6 and so on, which gives
    // the bank its stripes.
    if (rowIndex % 2 == 0)
        return;
    g.setColour (VondTheme::themed (juce::Colour (0x441d2441), -1));
    g.fillRoundedRectangle (insetRect (getWidth(), getHeight()), 4.0f);
}

void MatrixRow::resized()
{
    // The controls grow with the row up to a row of the relaxed design (40 px); a taller row (a
    // large window in the classic scaling mode) centres them instead of stretching the combos
    // into tall empty boxes.
    constexpr int designRowHeight = 40;
    // A row 60 px high gives H = 40 and top = 10, so the controls are 36 px high and centred.
    const auto W = getWidth(), H = juce::jmin (getHeight(), designRowHeight);
    const auto clamp0 = [] (int v) { return juce::jmax (0, v); };
    const auto top = clamp0 (getHeight() - H) / 2;
    auto avail = clamp0 (W - 6);
    const auto fullH = clamp0 (H - 4), smallH = clamp0 (H - 6);

    // Each column takes its share from avail in turn, and jmin lets later columns shrink to
    // nothing in a narrow row.
    const auto a = juce::jmin (avail, 32);
    numberLabel.setBounds (3, top + 2, clamp0 (a), fullH);
    avail -= a;

    auto c = juce::jmin (avail, 30);
    routeToggle.setBounds (a + 7, top + 3, clamp0 (c - 8), smallH);
    auto x0 = a + c + 3;
    avail -= c;

    c = juce::jmin (avail, 28);
    lockButton->setBounds (x0 + 2, top + 3, clamp0 (c - 4), smallH);
    x0 += c;
    avail -= c;

    const auto s = juce::jmin (avail, 176);
    sourceCombo.setBounds (x0 + 2, top + 2, clamp0 (s - 4), fullH);
    const auto d = juce::jmin (avail - s, 280);
    destinationCombo.setBounds (x0 + s + 2, top + 2, clamp0 (d - 4), fullH);
    // The depth slider gets what the fixed columns leave. At W = 900, avail is 804 here: source
    // 176, destination 280 and curve 105 leave 243, so the slider is 239 px wide after its 4 px
    // margin. The curve combo is placed from the right edge.
    const auto k = juce::jmin (avail - s - d, 105);
    curveCombo.setBounds (x0 + avail - k + 2, top + 2, clamp0 (k - 4), fullH);
    depthSlider.setBounds (x0 + s + d + 2, top + 2, clamp0 (avail - s - d - k - 4), fullH);
}
