/*
 * Drives one row of the modulation matrix with synthetic mouse, combo and drag events, then reads
 * the outcome back from the processor's parameters, its undo manager and painted images. A case
 * builds a rig, sets plain parameter values, acts on a control and compares. Parameter edits enter
 * the undo history when the state tree is flushed, so the cases that look at undo steps clear the
 * history before the action under test. Row indices count from 0, while the names and parameter
 * ids shown to the user count from 1.
 */
#include "midi/MidiLearnClient.h"
#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "ui/controls/SvgIconButton.h"
#include "ui/modulation/MatrixRowTestSupport.h"
#include "ui/modulation/ModSources.h"
#include "ui/theme/ColourModel.h"

#include <gtest/gtest.h>

using namespace VondParameters;
using VondUiTest::MatrixRowRig;
using VondUiTest::clickAt;

namespace
{
// Press and release land on the same point, so the control sees a plain click with no drag between
// them.
void click (juce::Component& c, juce::ModifierKeys mods)
{
    c.mouseDown (clickAt (c, mods));
    c.mouseUp (clickAt (c, mods));
}

// Counts the change gestures that reach the parameters it listens to.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    // Counts value callbacks alone. JUCE's setValueNotifyingHost calls listeners even when the
    // value is unchanged, so rewriting a 0 with a 0 would be counted too.
    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool) override {}
    int values = 0;
};

// Builds the details a drag container would hand to a target. The tests pass the row itself as the
// source component, so what tells the cases apart is the description string.
juce::DragAndDropTarget::SourceDetails drag (const juce::String& description, juce::Component& source)
{
    return { description, &source, { 10, 10 } };
}
} // namespace

// Item ids are stored choices plus one, because JUCE combo boxes keep id 0 for "nothing selected".
// Step Sequencer 2 has id 19 yet stands beside Step Sequencer 1, so menu order and id order
// differ, and code must go by id, not by position.
TEST (MatrixRow, SourceMenuGroupsTheSequencersAboveTheSeparator)
{
    MatrixRowRig r;
    std::vector<std::pair<int, juce::String>> items;
    int separatorAfter = -1;
    // Separators are not collected, so the size noted at one is the number of real entries above
    // it: Off, six LFOs, Displace, Affect, Alter and two sequencers make 12.
    for (juce::PopupMenu::MenuItemIterator it (*r.row().sourceCombo.getRootMenu()); it.next();)
    {
        if (it.getItem().isSeparator)
            separatorAfter = (int) items.size();
        else
            items.push_back ({ it.getItem().itemID, it.getItem().text });
    }

    const std::vector<std::pair<int, juce::String>> expected {
        { 1, "Off" }, { 2, "LFO 1" }, { 3, "LFO 2" }, { 4, "LFO 3" }, { 5, "LFO 4" }, { 6, "LFO 5" }, { 7, "LFO 6" },
        { 8, "Displace" }, { 9, "Affect" }, { 10, "Alter" }, { 11, "Step Sequencer 1" }, { 19, "Step Sequencer 2" },
        { 12, "Velocity" }, { 13, "MIDI Note" }, { 14, "Mod Wheel" }, { 15, "Random Per Hit" }, { 16, "Continuous Random" },
        { 17, "Murv" }, { 18, "Envelope" }
    };
    EXPECT_EQ (items, expected);
    EXPECT_EQ (separatorAfter, 12);
    EXPECT_EQ (r.row().curveCombo.getNumItems(), 3);
    EXPECT_EQ (r.row().curveCombo.getItemText (2), "Hard");
}

// The source menu must follow the destination however it changes: by a parameter write from
// outside, by a choice in the row's own combo, and by a value already stored when the row is
// built.
TEST (MatrixRow, MurvSourceIsGreyedOutWhileMurvIsTheDestination)
{
    MatrixRowRig r;
    auto& source = r.row().sourceCombo;
    EXPECT_TRUE (source.isItemEnabled (17));

    r.rig.setPlain (modDestination[0], (float) VondEffects::murvDestinationId);
    EXPECT_FALSE (source.isItemEnabled (17));

    // The id is the destination value plus one, so this selects firstSlotIoDestination itself. The
    // synchronous notification lets the next line check the menu at once.
    r.row().destinationCombo.setSelectedId (VondEffects::firstSlotIoDestination + 1, juce::sendNotificationSync);
    EXPECT_TRUE (source.isItemEnabled (17));

    // Built on a stored MURV, it starts greyed out.
    r.rig.setPlain (modDestination[3], (float) VondEffects::murvDestinationId);
    r.makeRow (3);
    EXPECT_FALSE (r.row().sourceCombo.isItemEnabled (17));
}

// Choosing a real source or destination switches the route on, while choosing Off leaves the
// switch as it was. The choice and the switch must form one undo step, separate from whatever was
// edited before.
TEST (MatrixRow, ChoicesWriteTheRouteAsOneStepEach)
{
    struct Case
    {
        const char* what;
        bool destination;   // else the source combo
        int itemId;
        bool onBefore;
        float source, target;
        bool onAfter;
    };
    // A destination value, not an item id: the table adds 1 to get the id to select and expects
    // the plain value in the parameter.
    const auto io = VondEffects::firstSlotIoDestination + 2;
    const Case cases[] {
        { "source Off keeps ON off", false, 1, false, 0.0f, 0.0f, false },
        { "source Off keeps ON on", false, 1, true, 0.0f, 0.0f, true },
        { "LFO 2 switches ON", false, 3, false, 2.0f, 0.0f, true },
        { "Step Sequencer 2", false, 19, false, 18.0f, 0.0f, true },
        { "a destination switches ON", true, io + 1, false, 0.0f, (float) io, true },
        { "destination Off keeps ON off", true, 1, false, 0.0f, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        MatrixRowRig r (4);
        r.rig.setPlain (modEnabled[4], c.onBefore ? 1.0f : 0.0f);
        // A combo sends no change when the selected id is already current. Off is the starting
        // choice here, so source 4 or destination 5 is stored first.
        if (c.itemId == 1)   // start from something so that Off is a change
            r.rig.setPlain (c.destination ? modDestination[4] : modSource[4], c.destination ? 5.0f : 4.0f);
        r.rig.clearUndo();
        // An earlier edit recorded in the open step: the choice must not join it.
        r.rig.setPlain (modCurve[4], 2.0f);
        // copyState flushes pending parameter values into the tree, which puts the curve edit into
        // the undo manager's current transaction. Without the flush the edit could be recorded
        // later, and the case would not show that the choice opens a transaction of its own.
        r.rig.processor->apvts.copyState();

        auto& combo = c.destination ? static_cast<juce::ComboBox&> (r.row().destinationCombo)
                                    : static_cast<juce::ComboBox&> (r.row().sourceCombo);
        combo.setSelectedId (c.itemId, juce::sendNotificationSync);

        // Source value is item id minus one: id 3 gives 2.0 and id 19 gives 18.0. In the
        // destination cases the source was not touched and stays 0, and the reverse holds for the
        // source cases.
        EXPECT_EQ (r.rig.plain (modSource[4]), c.source) << c.what;
        EXPECT_EQ (r.rig.plain (modDestination[4]), c.target) << c.what;
        EXPECT_EQ (r.rig.plain (modEnabled[4]) >= 0.5f, c.onAfter) << c.what;
        if (c.destination)
        {
            EXPECT_EQ (r.row().destinationCombo.fullText, r.rig.processor->destinationDisplayName ((int) c.target)) << c.what;
        }

        // One undo step takes back the choice and the ON it switched.
        r.rig.processor->apvts.copyState();
        ASSERT_TRUE (r.rig.processor->undoManager.canUndo()) << c.what;
        r.rig.processor->undoManager.undo();
        EXPECT_EQ (r.rig.plain (modEnabled[4]) >= 0.5f, c.onBefore) << c.what;
        // Only inequality is checked because the value restored depends on the case: an Off choice
        // goes back to 4 or 5, the others go back to 0. The curve must still be 2 afterwards,
        // which shows that the undo stopped short of the earlier edit.
        EXPECT_NE (r.rig.plain (c.destination ? modDestination[4] : modSource[4]), c.destination ? c.target : c.source) << c.what;
        EXPECT_EQ (r.rig.plain (modCurve[4]), 2.0f) << c.what;
    }
}

// Clearing resets five parameters and the row's suspended panner link as one named step, but
// leaves the lock parameter set.
TEST (MatrixRow, RightPressOnOnClearsTheRowButItsLock)
{
    MatrixRowRig r (6);
    auto& p = *r.rig.processor;
    r.rig.setPlain (modEnabled[6], 1.0f);
    r.rig.setPlain (modSource[6], 3.0f);
    r.rig.setPlain (modDestination[6], 710.0f);
    r.rig.setPlain (modAmount[6], -0.4f);
    r.rig.setPlain (modCurve[6], 2.0f);
    r.rig.setPlain (matrixLocks[6], 1.0f);
    // Two pieces of state outside the parameter tree are given something to lose: a non-zero
    // suspended destination, and a snapshot refreshed before the click. The clear must zero the
    // first and mark the second as not valid.
    p.pannerLinkSuspendedDestinations[6] = 770;
    p.refreshModulationUiSnapshot();
    r.rig.clearUndo();

    click (r.row().routeToggle, VondUiTest::rightButton);

    for (const auto* id : { modEnabled[6].get(), modSource[6].get(), modDestination[6].get(), modAmount[6].get(), modCurve[6].get() })
        EXPECT_EQ (r.rig.plain (id), 0.0f) << id;
    EXPECT_EQ (r.rig.plain (matrixLocks[6]), 1.0f);
    EXPECT_FALSE (r.row().routeToggle.getToggleState());
    EXPECT_EQ (p.pannerLinkSuspendedDestinations[6], 0);
    EXPECT_FALSE (p.modulationUiSnapshot.valid);
    EXPECT_EQ (r.rig.undoName(), "Clear Matrix row 7");

    // A clear row writes nothing.
    GestureCounter counter;
    // The five parameters are all 0 by now, so this second click has nothing to change. The
    // listeners would catch even a write that repeats the same value.
    for (const auto* id : { modEnabled[6].get(), modSource[6].get(), modDestination[6].get(), modAmount[6].get(), modCurve[6].get() })
        p.apvts.getParameter (id)->addListener (&counter);
    click (r.row().routeToggle, VondUiTest::rightButton);
    EXPECT_EQ (counter.values, 0);
    // Parameters keep plain pointers to their listeners, and the counter is destroyed before the
    // rig, so it has to be taken off first.
    for (const auto* id : { modEnabled[6].get(), modSource[6].get(), modDestination[6].get(), modAmount[6].get(), modCurve[6].get() })
        p.apvts.getParameter (id)->removeListener (&counter);
}

// Starting from off, the plain click gives 1 and the Ctrl click gives 0 again.
TEST (MatrixRow, LeftClicksToggleTheRouteWithOrWithoutCtrl)
{
    MatrixRowRig r;
    auto& toggle = r.row().routeToggle;
    click (toggle, VondUiTest::leftButton);
    EXPECT_EQ (r.rig.plain (modEnabled[0]), 1.0f);
    click (toggle, VondUiTest::ctrlLeft);
    EXPECT_EQ (r.rig.plain (modEnabled[0]), 0.0f);

    // A right click on the lock does not toggle it.
    click (*r.row().lockButton, VondUiTest::rightButton);
    EXPECT_EQ (r.rig.plain (matrixLocks[0]), 0.0f);
    click (*r.row().lockButton, VondUiTest::leftButton);
    EXPECT_EQ (r.rig.plain (matrixLocks[0]), 1.0f);
}

// A drop changes the source and switches the route on, and keeps the destination, depth and curve
// the row had.
TEST (MatrixRow, DropsTakeASourceTileAndRefuseOtherDrags)
{
    MatrixRowRig r (4);
    auto& row = r.row();
    r.rig.setPlain (modDestination[4], 706.0f);
    r.rig.setPlain (modAmount[4], 0.25f);
    r.rig.setPlain (modCurve[4], 1.0f);

    // Tile numbers run from 1 to 9, so 0 and 10 are refused along with other prefixes and a bare
    // name. itemDropped is called in spite of the refusal, so the drop handler has to check the
    // description itself and not rely on isInterestedInDragSource.
    for (const auto* refused : { "vondmurv-modswap:3", "vondmurv-slot:2", "vondmurv-modsource:0", "vondmurv-modsource:10", "LFO 3" })
    {
        EXPECT_FALSE (row.isInterestedInDragSource (drag (refused, row))) << refused;
        row.itemDropped (drag (refused, row));
        EXPECT_EQ (r.rig.plain (modSource[4]), 0.0f) << refused;
    }

    struct Case { const char* description; float source; const char* undoName; };
    for (const auto& c : { Case { "vondmurv-modsource:3", 3.0f, "Matrix 5 source: LFO 3" },
                           Case { "vondmurv-modsource:9", 9.0f, "Matrix 5 source: Alter" } })
    {
        // The first case leaves the route on, so it is switched off again here. Otherwise the
        // second could not show that a drop turns it on.
        r.rig.setPlain (modEnabled[4], 0.0f);
        r.rig.clearUndo();
        EXPECT_TRUE (row.isInterestedInDragSource (drag (c.description, row))) << c.description;
        row.itemDropped (drag (c.description, row));
        // The tile number is stored unchanged as the source value because 0 stands for Off: tile 3
        // gives 3.0, which is LFO 3.
        EXPECT_EQ (r.rig.plain (modSource[4]), c.source) << c.description;
        EXPECT_EQ (r.rig.plain (modEnabled[4]), 1.0f) << c.description;
        EXPECT_EQ (r.rig.undoName(), c.undoName);
        EXPECT_EQ (r.rig.plain (modDestination[4]), 706.0f);
        // Depth is compared with a tolerance because it has been through the conversion to the 0
        // to 1 range and back.
        EXPECT_NEAR (r.rig.plain (modAmount[4]), 0.25f, 1e-6f);
        EXPECT_EQ (r.rig.plain (modCurve[4]), 1.0f);
    }
}

TEST (MatrixRow, DraggedTilesHighlightTheSourceInTheirKindsColour)
{
    MatrixRowRig r;
    auto& row = r.row();
    auto& source = row.sourceCombo;

    struct Case { const char* description; juce::Colour colour; };
    // Tiles 6 and 7 sit on either side of a change of kind: LFO 6 is the last LFO and Displace
    // comes next, so an index off by one would pick the wrong colour.
    for (const auto& c : { Case { "vondmurv-modsource:6", VondTheme::themed (juce::Colour (0xff58cbfd), 0) },
                           Case { "vondmurv-modsource:7", VondTheme::themed (juce::Colour (0xffff4fd8), 2) } })
    {
        row.itemDragEnter (drag (c.description, row));
        EXPECT_TRUE (source.dropHighlight) << c.description;
        EXPECT_EQ (source.dropHighlightColour, c.colour) << c.description;

        // The outline is painted over the combo's edge.
        const auto image = VondUiTest::snapshot (source);
        // Samples the middle of the top edge, one pixel down. The check then allows red and blue a
        // combined difference of 24, which leaves room for blending at the outline.
        const auto edge = image.getPixelAt (source.getWidth() / 2, 1);
        EXPECT_LE (std::abs (edge.getRed() - c.colour.getRed()) + std::abs (edge.getBlue() - c.colour.getBlue()), 24) << c.description;

        row.itemDragExit (drag (c.description, row));
        EXPECT_FALSE (source.dropHighlight);
        EXPECT_EQ (source.dropHighlightColour, juce::Colour (0));
    }
}

TEST (MatrixRow, LaysOutNumberOnLockSourceDestinationDepthCurve)
{
    MatrixRowRig r;
    auto& row = r.row();
    using R = juce::Rectangle<int>;
    // Controls follow each other with 4 px gaps, except for 6 px between the ON switch and the
    // lock: the switch ends at 39 + 22 = 61 and the lock starts at 67. The lock ends at 91 and the
    // source combo starts at 95.
    EXPECT_EQ (row.numberLabel.getBounds(), R (3, 2, 32, 25));
    EXPECT_EQ (row.routeToggle.getBounds(), R (39, 3, 22, 23));
    EXPECT_EQ (row.lockButton->getBounds(), R (67, 3, 24, 23));
    EXPECT_EQ (row.sourceCombo.getBounds(), R (95, 2, 172, 25));
    EXPECT_EQ (row.destinationCombo.getBounds(), R (271, 2, 276, 25));
    EXPECT_EQ (row.depthSlider.getBounds(), R (551, 2, 509, 25));
    EXPECT_EQ (row.curveCombo.getBounds(), R (1064, 2, 101, 25));
    EXPECT_EQ (row.numberLabel.getText(), "1");

    // A row too narrow for its controls gives them no negative sizes.
    row.setSize (50, 3);
    for (auto* c : row.getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST (MatrixRow, OddRowsAreShadedAndEvenRowsAreNot)
{
    for (const auto row : { 0, 1, 14, 15 })
    {
        MatrixRowRig r (row);
        const auto image = VondUiTest::snapshot (r.row());
        // x = 2 lies left of the number label, which starts at 3, so the pixel shows the row's own
        // background. An unshaded row must leave it fully transparent.
        const auto shade = image.getPixelAt (2, 14);
        if (row % 2 == 1)
            EXPECT_GT (shade.getAlpha(), 0x30) << row;
        else
            EXPECT_EQ (shade.getAlpha(), 0) << row;
    }
}

TEST (MatrixRow, DepthReturnsToZeroOnDoubleClickOrAltClick)
{
    MatrixRowRig r (2);
    auto& slider = r.row().depthSlider;
    EXPECT_EQ (slider.getTextFromValue (-0.25), "-0.250");

    r.rig.setPlain (modAmount[2], 0.5f);
    slider.mouseDoubleClick (clickAt (slider, VondUiTest::leftButton));
    EXPECT_EQ (r.rig.plain (modAmount[2]), 0.0f);

    // A different non-zero depth from the one before, so the reset by double click cannot pass for
    // the reset by Alt click.
    r.rig.setPlain (modAmount[2], -0.75f);
    const juce::ModifierKeys altLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    slider.mouseDown (clickAt (slider, altLeft));
    slider.mouseUp (clickAt (slider, altLeft));
    EXPECT_EQ (r.rig.plain (modAmount[2]), 0.0f);
}

// The row's constructor is not given the host. Being the row's parent component is what connects
// the two, so the row has to be added to it before the press.
TEST (MatrixRow, RightPressOnDepthAsksToLearnItsAmount)
{
    struct Host : juce::Component, MidiLearnHost
    {
        void midiLearnRequested (const juce::String& id, juce::Component&) override { requested = id; }
        juce::String requested;
    };

    VondUiTest::ModulationRig rig;
    Host host;
    // Declared after the rig and the host so that it is destroyed first, while the tree, processor
    // and parent it was given still exist. Index 11 belongs to parameter "mod12Amount".
    MatrixRow row (rig.tree(), *rig.processor, 11);
    host.addAndMakeVisible (row);
    row.setBounds (0, 0, 1170, 29);

    row.depthSlider.mouseDown (clickAt (row.depthSlider, VondUiTest::rightButton));
    row.depthSlider.mouseUp (clickAt (row.depthSlider, VondUiTest::rightButton));
    EXPECT_EQ (host.requested, "mod12Amount");

    // The combos open nothing on a right press.
    for (auto* combo : std::initializer_list<juce::ComboBox*> { &row.sourceCombo, &row.curveCombo })
    {
        // The release is left out because a combo box normally opens its menu on the press, so
        // that is where a popup would show.
        combo->mouseDown (clickAt (*combo, VondUiTest::rightButton));
        EXPECT_FALSE (combo->isPopupActive());
    }
}
