/*
 * Opens the complete plugin editor and checks its component tree, its starting state, its page
 * switching and what closing it leaves behind. Each test builds its own rig, whose processor
 * exists before open() and outlives close(), so state can be planted before the editor is built
 * and inspected after it is gone. Page changes go through real button clicks and the message loop,
 * while the settings test calls the mouse handler directly.
 */
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;

namespace
{
// Keeps JUCE's child order, which runs from back to front, so comparing the result checks stacking
// as well as membership. skipCorner leaves out the resize corner, which is not part of the
// editor's own list.
std::vector<juce::Component*> childrenOf (juce::Component& parent, bool skipCorner)
{
    std::vector<juce::Component*> children;
    for (auto* child : parent.getChildren())
        if (! skipCorner || dynamic_cast<juce::ResizableCornerComponent*> (child) == nullptr)
            children.push_back (child);
    return children;
}
} // namespace

TEST (EditorConstruction, ChildrenStandInTheirOrderWithOnlyTheMainPageAndHeaderVisible)
{
    EditorRig rig;
    auto& e = rig.open();

    const std::vector<juce::Component*> top { &e.root, &e.manualViewer, e.persistentTooltipWindow.get() };
    EXPECT_EQ (childrenOf (e, true), top);

    const std::vector<juce::Component*> inRoot {
        &e.logoArea, &e.updateNotice, &e.mainButton, &e.lfoButton, &e.matrixButton, &e.saveButton, &e.loadButton,
        &e.initButton, &e.panicButton, e.helpButton.get(), e.undoButton.get(), e.randomOrderButton.get(),
        e.randomParamButton.get(), e.randomAllButton.get(), &e.murvCaption, &e.inputCaption, &e.limitCaption,
        &e.outputCaption, &e.murvKnob, &e.inputKnob, &e.limitKnob, &e.outputKnob, &e.effectRack, &e.deepEditor,
        &e.lfoPage, &e.matrixPage, &e.midiNotice, &e.transmissionOverlay, &e.presetLayer, &e.settingsLayer
    };
    EXPECT_EQ (childrenOf (e.root, false), inRoot);

    // The element type is spelled out because a braced list of different component pointer types
    // has no common type to deduce.
    for (auto* hidden : std::initializer_list<juce::Component*> { &e.updateNotice, &e.lfoPage, &e.matrixPage, &e.midiNotice,
                                                                  &e.transmissionOverlay, &e.presetLayer, &e.settingsLayer,
                                                                  &e.manualViewer })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    for (auto* shown : std::initializer_list<juce::Component*> { &e.root, &e.logoArea, &e.murvKnob, e.helpButton.get(),
                                                                 &e.effectRack, &e.deepEditor })
        EXPECT_TRUE (shown->isVisible()) << shown->getName();

    EXPECT_TRUE (e.mainButton.getToggleState());
    EXPECT_FALSE (e.lfoButton.getToggleState());
    EXPECT_FALSE (e.matrixButton.getToggleState());
    EXPECT_FALSE (e.helpButton->getToggleState());
    EXPECT_EQ (e.helpTooltipWindow, nullptr);
    EXPECT_TRUE (e.isOpaque());
    EXPECT_EQ (e.getCurrentPage(), 0);
}

TEST (EditorConstruction, SelectedSlotOutsideTheRackOpensTheNearestSlot)
{
    // Slots run from 0 to 9: -3 is raised to 0, 14 is lowered to 9 and 4 stays as it is.
    const std::pair<int, int> cases[] = { { -3, 0 }, { 4, 4 }, { 14, 9 } };
    for (const auto& [stored, shown] : cases)
    {
        EditorRig rig;
        // Has to be stored before open(), since the test is about the slot the editor picks up
        // while it is built.
        rig.processor->selectedSlot = stored;
        auto& e = rig.open();
        EXPECT_EQ (e.effectRack.getSelectedSlot(), shown) << stored;
        EXPECT_EQ (e.deepEditor.getSlot(), shown) << stored;
    }
}

TEST (EditorConstruction, ClosingTheEditorCancelsAnArmedMidiLearn)
{
    EditorRig rig;
    rig.open();
    const int murv = rig.processor->parameterIndexById.at ("murv");
    rig.processor->midiCc.armMidiLearn (murv, 0);
    // Proves that learning was really armed; otherwise the -1 checks after closing could pass on
    // an idle processor.
    ASSERT_EQ (rig.processor->currentMidiLearnParameter(), murv);

    rig.close();
    EXPECT_EQ (rig.processor->currentMidiLearnParameter(), -1);
    EXPECT_EQ (rig.processor->midiCc.midiLearnAudioSlot.load(), -1);
    EXPECT_EQ (rig.processor->midiCc.midiLearnUiSlot.load(), -1);
}

TEST (EditorConstruction, PageButtonsShowOnePageAndMainIsLaidOutAgain)
{
    EditorRig rig;
    auto& e = rig.open();

    // triggerClick() only posts a message, so the page changes once the message loop has run. The
    // wait is capped at 2000 ms.
    e.lfoButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&e] { return e.getCurrentPage() == 1; }, 2000));
    EXPECT_TRUE (e.lfoPage.isVisible());
    EXPECT_FALSE (e.effectRack.isVisible());
    EXPECT_TRUE (e.lfoButton.getToggleState());
    EXPECT_FALSE (e.mainButton.getToggleState());

    // Resized while hidden: MAIN lays the rack out for the new size when it comes back.
    e.setSize (1700, 1000);
    // Taken after the resize but before MAIN returns, to show that the hidden rack still has its
    // old bounds.
    const auto rackWhileHidden = e.effectRack.getBounds();
    e.matrixButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&e] { return e.getCurrentPage() == 2; }, 2000));
    EXPECT_TRUE (e.matrixPage.isVisible());
    EXPECT_FALSE (e.lfoPage.isVisible());

    e.mainButton.triggerClick();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&e] { return e.getCurrentPage() == 0; }, 2000));
    EXPECT_EQ (rackWhileHidden.getWidth(), 1540);   // laid out for the opening size, 1560 wide
    // The width is 1700 less a 10 px margin on both sides. The height is 0.47 of the 834 px page,
    // 391.98, cut to 391.
    EXPECT_EQ (e.effectRack.getBounds(), juce::Rectangle<int> (10, 158, 1680, 391));
    EXPECT_FALSE (e.matrixPage.isVisible());
    EXPECT_TRUE (e.deepEditor.isVisible());
}

TEST (EditorConstruction, RightClickInTheEmptyLogoBandOpensSettingsAndNothingElseDoes)
{
    EditorRig rig;
    auto& e = rig.open();
    struct Case { juce::Point<float> at; juce::ModifierKeys mods; bool opens; };
    // The logo band is 292 by 150 px, so { 291, 149 } is its last pixel, and x = 292 and y = 150
    // are the first positions outside it.
    const Case cases[] = {
        { { 291.0f, 149.0f }, VondUiTest::rightButton, true },
        { { 292.0f, 20.0f }, VondUiTest::rightButton, false },
        { { 100.0f, 150.0f }, VondUiTest::rightButton, false },
        { { 100.0f, 60.0f }, VondUiTest::leftButton, false },
        { { 600.0f, 600.0f }, VondUiTest::rightButton, false },
    };
    for (const auto& c : cases)
    {
        // Hidden again for each case, or the layer opened by the first one would still be visible
        // in the rest.
        e.settingsLayer.setVisible (false);
        e.mouseDown (VondUiTest::mouseAt (e, c.at, c.mods, c.at));
        EXPECT_EQ (e.settingsLayer.isVisible(), c.opens) << c.at.toString();
    }
}
