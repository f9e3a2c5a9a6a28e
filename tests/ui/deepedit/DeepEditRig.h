#pragma once

// The Deep Edit panel on a real processor in an on-screen root, at the compact layout size
// (1200 x 256), with helpers to show a type in a slot and to click buttons through their own
// mouse calls.

#include "ui/ControlTestRig.h"
#include "ui/UiTestSupport.h"

#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "ui/deepedit/DeepEditor.h"

#include <memory>

namespace VondUiTest
{
struct DeepEditRig
{
    DeepEditRig (int width = 1200, int height = 256)
    {
        editor = std::make_unique<DeepEditor> (processor.apvts, processor);
        root.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, width, height);
    }
    ~DeepEditRig() { editor.reset(); }

    // The type in the slot, shown in the panel.
    DeepEditor& show (VondEffects::Type type, int slot = 0)
    {
        processor.setSlotType (slot, type, false);
        editor->setSlot (slot);
        return *editor;
    }

    juce::String id (const char* key) const
    {
        return VondEffects::slotParameterIdRef (editor->getSlot(), VondEffects::clampType (editor->getEffectType()), key);
    }
    void set (const char* key, float plainValue) { VondTest::setPlain (processor, id (key), plainValue); }
    float get (const char* key) { return VondTest::plain (processor, id (key)); }

    juce::Component* control (const char* key) const { return editor->controlFor (key); }
    bool shows (const char* key) const
    {
        auto* c = control (key);
        return c != nullptr && c->isVisible();
    }

    // An empty undo history, with the edits made so far written into the tree first, so they
    // do not enter the next step.
    void freshHistory()
    {
        processor.apvts.copyState();
        processor.undoManager.clearUndoHistory();
    }

    // One tick of the panel's 83 ms poll, run at once so that a loaded machine's late timer
    // cannot make the test wait for it; then the pending messages.
    void tick()
    {
        editor->timerCallback();
        pump (10);
    }

    static void click (juce::Button& button)
    {
        juce::Component& c = button;   // the press and release as the component receives them
        c.mouseDown (clickAt (button, leftButton));
        c.mouseUp (clickAt (button, leftButton));
    }
    static void rightClick (juce::Component& c)
    {
        c.mouseDown (clickAt (c, rightButton));
        c.mouseUp (clickAt (c, rightButton));
    }

    VondMurvAudioProcessor processor;
    ShownRoot root { 1600, 600 };
    std::unique_ptr<DeepEditor> editor;
};
} // namespace VondUiTest
