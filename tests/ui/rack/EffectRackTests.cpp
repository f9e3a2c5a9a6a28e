// The effect cards and the rack on a real processor: layouts, binding to the slot's type, the
// type menu, solo, the drag start, the value boxes, and reordering by drops.

#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"

#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "ui/rack/EffectRack.h"

#include <gtest/gtest.h>

#include <cmath>

using VondEffects::Type;
using VondUiTest::leftButton;
using VondUiTest::clickAt;
using VondUiTest::mouseAt;
using VondUiTest::rightButton;

namespace
{
// Members are built in the order processor, root, rack, because the rack binds to the processor's
// parameters. They are destroyed in reverse, so the rack goes while both still exist. The root
// does not own the rack; it only shows it.
struct RackRig
{
    // The default size gives cells of 231 by 143, and the pixel literals in the tests below hold
    // for that size only.
    explicit RackRig (int width = 1200, int height = 330)
    {
        root.addAndMakeVisible (rack);
        rack.setBounds (0, 0, width, height);
    }

    // Stands in for the details a drag container would pass to the rack: the text that names the
    // slot, the card as source, and the point in the rack's own coordinates. Tests can thus call
    // the drop handlers directly, without a running drag.
    juce::DragAndDropTarget::SourceDetails drop (int slot, juce::Point<int> point)
    {
        return { EffectCard::dragDescription (slot), &rack.card (slot), point };
    }

    VondMurvAudioProcessor processor;
    VondUiTest::ShownRoot root { 1600, 700 };
    EffectRack rack { processor.apvts, processor };
};

// Gives the slot numbers in chain order, joined by commas, so that a wrong order shows in full
// when a test fails.
juce::String orderText (VondMurvAudioProcessor& p) { return VondMurvAudioProcessor::orderToString (p.chainOrder()); }

float bypass (VondMurvAudioProcessor& p, int slot) { return VondTest::plain (p, VondEffects::slotBypassIdRef (slot)); }
} // namespace

// The card's own bounds are in the rack's coordinates, the others in the card's. The title fills
// the header between the two buttons with 4 px on each side: the I|O button ends at 7 + 23 = 30
// and the title starts at 34; it ends at 34 + 165 = 199 and the lock starts at 203. Both knobs
// start where their labels end, at 39 + 22 = 61.
TEST (EffectCard, ChildBoundsAt231By143)
{
    RackRig rig;
    auto& card = rig.rack.card (0);
    ASSERT_EQ (card.getBounds(), juce::Rectangle<int> (6, 4, 231, 143));
    EXPECT_EQ (card.getHeaderArea(), juce::Rectangle<int> (4, 2, 223, 26));
    EXPECT_EQ (card.getTitleArea(), juce::Rectangle<int> (34, 2, 165, 26));
    EXPECT_EQ (card.ioButton.getBounds(), juce::Rectangle<int> (7, 6, 23, 18));
    EXPECT_EQ (card.lockButton->getBounds(), juce::Rectangle<int> (203, 5, 21, 20));
    EXPECT_EQ (card.primaryLabel.getBounds(), juce::Rectangle<int> (9, 39, 104, 22));
    EXPECT_EQ (card.mixLabel.getBounds(), juce::Rectangle<int> (117, 39, 105, 22));
    EXPECT_EQ (card.primarySlider.getBounds(), juce::Rectangle<int> (10, 61, 102, 75));
    EXPECT_EQ (card.mixSlider.getBounds(), juce::Rectangle<int> (118, 61, 103, 75));

    // At 14 px high or less the knobs and labels get no height.
    card.setSize (231, 14);
    EXPECT_EQ (card.primarySlider.getHeight(), 0);
    EXPECT_EQ (card.primaryLabel.getHeight(), 0);
}

TEST (EffectCard, TitlesLabelsAndTooltipsAtStartUp)
{
    RackRig rig;
    struct Case { int slot; const char* title; const char* label; };
    // Slots count from 0, and these are the effects a new processor holds before any type is set.
    for (const auto c : { Case { 0, "APERTURE FILTER", "CUTOFF" }, Case { 1, "COMB", "TUNE" }, Case { 7, "RATCHET", "COUNT" },
                          Case { 9, "NULLSPACE REVERB", "SIZE" } })
    {
        auto& card = rig.rack.card (c.slot);
        EXPECT_EQ (card.getTitle(), c.title) << c.slot;
        EXPECT_EQ (card.primaryLabel.getText(), c.label) << c.slot;
        EXPECT_EQ (card.mixLabel.getText(), "MIX");
        // The qualified call skips any override of getTooltip, so the check reads the text that
        // was set on the slider itself.
        EXPECT_TRUE (card.primarySlider.juce::SettableTooltipClient::getTooltip().startsWith (juce::String (c.title) + " / "))
            << c.slot;
        EXPECT_TRUE (card.mixSlider.juce::SettableTooltipClient::getTooltip().startsWith (juce::String (c.title) + " / MIX sets"));
    }
    auto& card = rig.rack.card (0);
    EXPECT_TRUE (card.ioButton.getTooltip().startsWith ("I|O controls whether this slot"));
    EXPECT_TRUE (card.lockButton->getTooltip().startsWith ("The card lock protects"));
    EXPECT_EQ (card.primarySlider.getMidiLearnParameterId(), VondEffects::slotParameterIdRef (0, Type::apertureFilter, "cutoff"));
    // One slot is selected from the start, and the card's own flag has to agree with the rack's
    // number.
    EXPECT_TRUE (rig.rack.card (rig.rack.getSelectedSlot()).isSelected());
}

TEST (EffectCard, TypeSetOnTheProcessorRebindsOnTheNextPoll)
{
    RackRig rig;
    // The bypass is set away from its start value of 0 before the type changes; otherwise the last
    // check could not tell a kept bypass from a reset one.
    VondTest::setPlain (rig.processor, VondEffects::slotBypassIdRef (3), 1.0f);
    rig.processor.setSlotType (3, Type::tranceGate, true);
    auto& card = rig.rack.card (3);
    // Calling the callback by hand makes the poll happen now, with no message loop and no waiting.
    card.timerCallback();   // one poll
    ASSERT_EQ (card.getBoundType(), 18);
    EXPECT_EQ (card.primaryLabel.getText(), "DEPTH");
    EXPECT_EQ (card.primarySlider.getMidiLearnParameterId(), VondEffects::slotParameterIdRef (3, Type::tranceGate, "depth"));
    EXPECT_EQ (card.mixSlider.getMidiLearnParameterId(), VondEffects::slotParameterIdRef (3, Type::tranceGate, "mix"));
    EXPECT_TRUE (card.ioButton.getToggleState()) << "the bypass stays bound and unchanged";
}

// Continuous ranges would show the parameter's seven decimals; whole numbers stay whole.
TEST (EffectCard, ValueBoxesShowAtMostTwoDecimals)
{
    RackRig rig;
    // Asks the slider's own formatting for its present value, the same conversion that fills the
    // value box.
    auto text = [] (juce::Slider& s) { return s.getTextFromValue (s.getValue()); };
    EXPECT_EQ (text (rig.rack.card (5).primarySlider), "440.00");   // RESONATOR TUNE
    EXPECT_EQ (text (rig.rack.card (5).mixSlider), "0.00");
    EXPECT_EQ (text (rig.rack.card (7).primarySlider), "4");        // RATCHET COUNT
}

TEST (EffectCard, TypeMenuResultSwapsTheEffectAsOneStep)
{
    RackRig rig;
    auto& p = rig.processor;
    auto& card = rig.rack.card (4);
    // With the history empty, canUndo() speaks only for the menu results applied below.
    p.undoManager.clearUndoHistory();

    card.applyEffectMenuResult (0);   // dismissed
    EXPECT_FALSE (p.undoManager.canUndo());

    // No poll follows this call, so title, label and value text must already be rebound when it
    // returns. It also selects the slot.
    card.applyEffectMenuResult (21);   // BEAT REPEATER
    EXPECT_EQ (p.undoManager.getUndoDescription(), "Swap slot effect");
    EXPECT_EQ (card.getTitle(), "BEAT REPEATER");
    EXPECT_EQ (card.primaryLabel.getText(), "CAPTURE BEATS");
    EXPECT_EQ (rig.rack.getSelectedSlot(), 4);
    EXPECT_TRUE (card.primarySlider.getTextFromValue (card.primarySlider.getValue()).isNotEmpty());

    // Picking the current type opens no step.
    p.undoManager.clearUndoHistory();
    card.applyEffectMenuResult (21);
    EXPECT_FALSE (p.undoManager.canUndo());
}

TEST (EffectCard, SoloSoloAnotherAndUnsoloAreOneStepEach)
{
    RackRig rig;
    auto& p = rig.processor;
    // These two hand-made bypasses are the pattern "0101000000" that has to come back when the
    // solo ends. Slot 3 is also soloed first, which shows that a solo opens a slot that was
    // bypassed.
    VondTest::setPlain (p, VondEffects::slotBypassIdRef (1), 1.0f);   // bypassed by hand before the solo
    VondTest::setPlain (p, VondEffects::slotBypassIdRef (3), 1.0f);

    struct Step { int card; const char* undoName; int soloSlot; const char* bypasses; };
    // The rows run in order on one processor and build on each other. In the strings slot 0 stands
    // on the left, so "1110111111" leaves only slot 3 open. Going from 3 to 5 moves the open slot
    // but must not save the solo's own bypasses as the ones to restore. The second click on 5 ends
    // the solo, under the same undo name.
    const Step steps[] = {
        { 3, "Solo CORRODE", 3, "1110111111" },
        { 5, "Solo RESONATOR", 5, "1111101111" },
        { 5, "Solo RESONATOR", -1, "0101000000" },   // the bypasses from before the first solo
    };
    for (const auto& step : steps)
    {
        // The press alone starts the solo, as the next test shows; the release completes the
        // click, so each step leaves the button as a real one would.
        rig.rack.card (step.card).ioButton.mouseDown (clickAt (rig.rack.card (step.card).ioButton, rightButton));
        rig.rack.card (step.card).ioButton.mouseUp (clickAt (rig.rack.card (step.card).ioButton, rightButton));
        EXPECT_EQ (p.undoManager.getUndoDescription(), step.undoName);
        EXPECT_EQ (p.soloSlot, step.soloSlot);
        juce::String bypasses;
        // Writes the ten bypasses as one string, which shows the whole pattern in a failure and
        // not just the first wrong slot.
        for (int slot = 0; slot < 10; ++slot)
            bypasses << (bypass (p, slot) >= 0.5f ? "1" : "0");
        EXPECT_EQ (bypasses, step.bypasses) << step.undoName;
        EXPECT_EQ (rig.rack.getSelectedSlot(), step.card);
    }
}

// A running solo keeps the earlier bypasses to restore. If undo took back the parameters but the
// solo still counted as running, those old values could replace the edit to slot 6 when the state
// is written.
TEST (EffectCard, UndoneSoloEndsSoTheStateKeepsLaterEdits)
{
    RackRig rig;
    auto& p = rig.processor;
    auto& io = rig.rack.card (2).ioButton;
    io.mouseDown (clickAt (io, rightButton));
    ASSERT_EQ (p.soloSlot, 2);
    p.undoManager.undo();
    VondTest::setPlain (p, VondEffects::slotBypassIdRef (6), 1.0f);   // a hand edit after the undo

    juce::MemoryBlock block;
    // The solo slot is checked only after the write, so the test leaves open whether the undo or
    // the write ends the solo.
    p.writeState (block);
    EXPECT_EQ (p.soloSlot, -1);
    // A second processor knows nothing of the solo or the edit, so what it shows comes from the
    // written block alone.
    VondMurvAudioProcessor reloaded;
    ASSERT_TRUE (reloaded.loadStateBlob (block.getData(), (int) block.getSize()));
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (bypass (reloaded, slot), slot == 6 ? 1.0f : 0.0f) << slot;

    // A state load ends a running solo without restoring anything.
    io.mouseDown (clickAt (io, rightButton));
    ASSERT_EQ (p.soloSlot, 2);
    ASSERT_TRUE (p.loadStateBlob (block.getData(), (int) block.getSize()));
    EXPECT_EQ (p.soloSlot, -1);
}

TEST (EffectCard, DragArmsInTheHeaderAndStartsPastSixPixels)
{
    RackRig rig;
    auto& card = rig.rack.card (3);
    // The header spans x 4 to 227 and y 2 to 28, so this point lies in the title, clear of both
    // buttons.
    const juce::Point<float> press (60.0f, 12.0f);
    card.mouseDown (mouseAt (card, press, leftButton, press));
    EXPECT_TRUE (card.isDragArmed());
    // The last argument stays at the press point, since the distance is measured from there and
    // not from the previous move. The moves are 6, 6.08 and 6.6 px long; rounded they give 6, 6
    // and 7, and only 7 is past the threshold.
    card.mouseDrag (mouseAt (card, press + juce::Point<float> (6.0f, 0.0f), leftButton, press));
    EXPECT_TRUE (card.isDragArmed()) << "6 px is not past the threshold";
    card.mouseDrag (mouseAt (card, press + juce::Point<float> (6.0f, 1.0f), leftButton, press));
    EXPECT_TRUE (card.isDragArmed()) << "6.08 px rounds to 6";
    card.mouseDrag (mouseAt (card, press + juce::Point<float> (6.6f, 0.0f), leftButton, press));
    EXPECT_FALSE (card.isDragArmed()) << "past 6 px the drag starts (here without a container) and disarms";

    // A press below the header only selects.
    card.mouseDown (mouseAt (card, { 60.0f, 100.0f }, leftButton, { 60.0f, 100.0f }));
    // The header ends at y 28, so a press at y 100 must not arm a drag.
    EXPECT_FALSE (card.isDragArmed());
    EXPECT_EQ (rig.rack.getSelectedSlot(), 3);

    // The text carries the slot number through the drag, and the rack reads it back on the drop.
    // With no digits after the colon the number reads as 0.
    EXPECT_EQ (EffectCard::dragDescription (3), "vondmurv-slot:3");
    EXPECT_EQ (EffectCard::slotFromDragDescription ("vondmurv-slot:7"), 7);
    EXPECT_EQ (EffectCard::slotFromDragDescription ("vondmurv-slot:"), 0);
}

TEST (EffectCard, NonNumberTypedIntoAValueBoxLeavesTheValue)
{
    RackRig rig;
    auto& card = rig.rack.card (0);
    const auto& id = VondEffects::slotParameterIdRef (0, Type::apertureFilter, "cutoff");
    const float before = VondTest::plain (rig.processor, id);
    // The slider keeps its value box as a child label, found here by its type. The synchronous
    // notification runs the slider's handling before setText returns, so the parameter can be read
    // right after the loop.
    for (auto* child : card.primarySlider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
            for (const char* text : { "nan", "inf", "-nan" })
                box->setText (text, juce::sendNotificationSync);
    EXPECT_TRUE (std::isfinite (VondTest::plain (rig.processor, id)));
    EXPECT_EQ (VondTest::plain (rig.processor, id), before);
}

//==============================================================================
TEST (EffectRack, CellBoundsAtTwoSizes)
{
    struct Case { int w, h; juce::Rectangle<int> first, sixth, last; };
    // Both sizes keep 8 px between columns and 36 px between rows; only the cells grow. At 1200
    // wide the step is 231 + 8 = 239, so the last column starts at 6 + 4 * 239 = 962. At 1540 it
    // is 307, giving 6 + 4 * 307 = 1234. The second row starts at 4 + 143 + 36 = 183, or at 4 +
    // 159 + 36 = 199.
    for (const auto c : { Case { 1200, 330, { 6, 4, 231, 143 }, { 6, 183, 231, 143 }, { 962, 183, 231, 143 } },
                          Case { 1540, 363, { 6, 4, 299, 159 }, { 6, 199, 299, 159 }, { 1234, 199, 299, 159 } } })
    {
        RackRig rig (c.w, c.h);
        EXPECT_EQ (rig.rack.cell (0), c.first) << c.w;
        EXPECT_EQ (rig.rack.cell (5), c.sixth) << c.w;
        EXPECT_EQ (rig.rack.cell (9), c.last) << c.w;
        EXPECT_EQ (rig.rack.card (9).getBounds(), c.last) << "cards follow the order";
    }
}

TEST (EffectRack, PositionForPointAtTheGapEdges)
{
    RackRig rig;
    struct Case { int x, y, position; };
    // Each cell also takes 4 px around it, half the gap between columns. Cell 0 ends at 237 and
    // cell 1 starts at 245, so x 240 still belongs to 0 and 241 already to 1. Downwards, row one
    // reaches 147 + 4 = 151, not included, and row two begins at 183 - 4 = 179; the band between
    // them gives -1.
    for (const auto c : { Case { 240, 50, 0 }, Case { 241, 50, 1 }, Case { 1, 50, -1 }, Case { 2, 50, 0 }, Case { 100, 150, 0 },
                          Case { 100, 151, -1 }, Case { 100, 178, -1 }, Case { 100, 179, 5 }, Case { 1196, 300, 9 }, Case { 1197, 300, -1 } })
        EXPECT_EQ (rig.rack.positionForPoint ({ c.x, c.y }), c.position) << c.x << "," << c.y;
}

TEST (EffectRack, DropsReorderAsOneUndoStep)
{
    struct Case { const char* name; int slot; juce::Point<int> point; const char* order; };
    // The slot is taken out and put back so that it ends at the target position. Moving 2 forward
    // onto 7 shifts 3 to 7 one place down; moving 7 back onto 2 shifts 2 to 6 one place up. x 650
    // lies in the third column, which spans 484 to 715. A null order means the drop must change
    // nothing and open no undo step.
    const Case cases[] = {
        { "2 onto 7", 2, { 650, 250 }, "0,1,3,4,5,6,7,2,8,9" },
        { "7 onto 2", 7, { 650, 50 }, "0,1,7,2,3,4,5,6,8,9" },
        { "onto its own cell", 4, { 1100, 50 }, nullptr },
        { "into the band between rows", 2, { 650, 165 }, nullptr },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, so every drop starts from the initial order.
        RackRig rig;
        auto& p = rig.processor;
        const auto before = orderText (p);
        p.undoManager.clearUndoHistory();
        rig.rack.itemDropped (rig.drop (c.slot, c.point));
        if (c.order == nullptr)
        {
            EXPECT_EQ (orderText (p), before) << c.name;
            EXPECT_FALSE (p.undoManager.canUndo()) << c.name;
            continue;
        }
        EXPECT_EQ (orderText (p), c.order) << c.name;
        EXPECT_EQ (p.undoManager.getUndoDescription(), "Reorder effects") << c.name;
        EXPECT_EQ (rig.rack.getSelectedSlot(), c.slot) << c.name;
        // Cards are looked up by slot, cells by position: slot 2 now stands in cell 7, and slot 7
        // in cell 2.
        EXPECT_EQ (rig.rack.card (c.slot).getBounds(), rig.rack.cell (c.slot == 2 ? 7 : 2)) << c.name;
        p.undoManager.undo();
        // The undo restores the order in the processor; this call puts the cards into it before
        // their bounds are read.
        rig.rack.relayoutFromOrder();
        EXPECT_EQ (orderText (p), before) << c.name;
        // In the initial order slot and position are the same number, so the slot can index its
        // own cell.
        EXPECT_EQ (rig.rack.card (c.slot).getBounds(), rig.rack.cell (c.slot)) << c.name;
    }
}

TEST (EffectRack, HoverMarkerStandsInTheGapTowardTheMove)
{
    RackRig rig;
    rig.rack.itemDragEnter (rig.drop (2, { 650, 250 }));   // forward onto position 7
    // The dragged card will land after the cards that shift back, so the marker belongs right of
    // the target. Cell 7 ends at 715 and the middle of the gap is 719; the marker starts 1.5 px
    // before it, at 717.5.
    EXPECT_FLOAT_EQ (rig.rack.markerBounds().getX(), (float) rig.rack.cell (7).getRight() + 4.0f - 1.5f);
    rig.rack.itemDragMove (rig.drop (7, { 650, 50 }));     // backward onto position 2
    // Going backward the marker stands left of the target: cell 2 starts at 484, the gap's middle
    // is 480, and the marker starts at 478.5.
    EXPECT_FLOAT_EQ (rig.rack.markerBounds().getX(), (float) rig.rack.cell (2).getX() - 4.0f - 1.5f);
    rig.rack.itemDragMove (rig.drop (2, { 650, 50 }));     // over its own card
    EXPECT_TRUE (rig.rack.markerBounds().isEmpty());
    // Sets a target again, since the move over its own card left no marker and the wait below
    // needs something to clear.
    rig.rack.itemDragMove (rig.drop (2, { 650, 250 }));
    // No drag runs in the container: the next hover tick clears the marker.
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return rig.rack.getHoverTarget() == -1; }, 3000));
}

TEST (EffectRack, ConnectorsAndTurnAreDrawn)
{
    RackRig rig;
    const auto image = VondUiTest::snapshot (rig.rack);
    const auto background = VondTheme::themed (juce::Colour (0xff090d1e), -1);
    // Any pixel that is not exactly the rack's background counts as drawn, so the probes need no
    // knowledge of the connector's colour.
    auto differs = [&] (int x, int y) { return image.getPixelAt (x, y) != background; };
    // Straight connector between positions 0 and 1 at the cells' vertical centre.
    EXPECT_TRUE (differs (239, 4 + 143 / 2));
    // The turn from position 4 down to position 5: below cell 4, across, down into cell 5.
    const int midY = (147 + 183) / 2;
    // Three probes follow the path: 3 px below cell 4, which ends at 147; the crossing at y 165,
    // halfway between the rows; and 5 px above cell 5, which starts at 183.
    EXPECT_TRUE (differs (962 + 231 / 2, 150));
    EXPECT_TRUE (differs (600, midY));
    EXPECT_TRUE (differs (6 + 231 / 2, 178));
    // No straight line runs across the rack between the rows elsewhere.
    EXPECT_FALSE (differs (600, 152));
    // y 155 lies in the band between the rows but 10 px above the crossing, under the gap between
    // columns 0 and 1.
    EXPECT_FALSE (differs (239, midY - 10));
}
