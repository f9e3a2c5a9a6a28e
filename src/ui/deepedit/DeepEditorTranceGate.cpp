// The Deep Edit panel's TRANCE GATE header: AUTO RND, the pattern presets and the paint and
// gate-length mode buttons. Each click is one undo step. Message thread only.

#include "ui/deepedit/DeepEditor.h"

#include "processor/PluginProcessor.h"
#include "ui/deepedit/TranceGatePattern.h"

using VondEffects::Type;

namespace
{
// Indexed by the AUTO RND state: 0 off, 1 dynamic, 2 binary. The order must match the numbers
// worked out in the two methods below.
const char* const autoTooltips[3] = {
    "AUTO RND: left-click enables Dynamic per-loop Velocity randomisation; right-click enables Binary 0%/100%. Neither mode changes Probability. Both favour Step 1 at 100% on at least two thirds of generated patterns. With NEXT GATE, each generated pattern sets the spacing of its gates. When stopped, the manual pattern is previewed.",
    "AUTO RND Dynamic is active: every Trance Gate loop generates a new pattern of active steps and velocities. Probability is NEVER randomised. NEXT GATE durations follow the current generated pattern. Left-click disables; right-click selects Binary AUTO.",
    "AUTO RND Binary is active: each loop generates a new 0%/100% Velocity pattern. Probability is NEVER randomised. NEXT GATE durations follow the current generated pattern. Right-click disables; left-click selects Dynamic AUTO.",
};
// Used for the undo step's name; the index is the preset number.
const char* const patternNames[4] = { "ALL", "ALT", "IN", "OUT" };
} // namespace

// Works out the next of three states from the button that was clicked: 2 stands for the right
// button, anything else for the left.
void DeepEditor::setTranceGateAutoMode (int mode)
{
    if (VondEffects::clampType (effectType) != Type::tranceGate)
        return;
    const bool on = rawEffectParameter ("autoRandomise", 0.0f) >= 0.5f;
    // Two switches encode the state. The binary flag counts only while autoRandomise is on, so a
    // leftover flag still reads as off.
    const int current = ! on ? 0 : (rawEffectParameter ("autoRandomiseBinary", 0.0f) >= 0.5f ? 2 : 1);
    // Left click: off or binary to dynamic, dynamic to off. Right click: off or dynamic to binary, binary to off.
    const int next = mode == 2 ? (current == 2 ? 0 : 2) : (current == 1 ? 0 : 1);
    processor.beginUndoTransaction ("Trance Gate AUTO RND");
    // The kind is written before the main switch, so going from off to binary never passes through
    // dynamic. Switching off clears both.
    setHeaderModeValue ("autoRandomiseBinary", next == 2 ? 1.0f : 0.0f);
    setHeaderModeValue ("autoRandomise", next == 0 ? 0.0f : 1.0f);
    processor.endUndoTransaction();
    refreshTranceGateAutoVisual();
}

void DeepEditor::refreshTranceGateAutoVisual()
{
    if (VondEffects::clampType (effectType) != Type::tranceGate || autoRandomButton == nullptr)
        return;
    const int mode = rawEffectParameter ("autoRandomise", 0.0f) < 0.5f ? 0 : (rawEffectParameter ("autoRandomiseBinary", 0.0f) >= 0.5f ? 2 : 1);
    autoRandomButton->getProperties().set ("vondTranceAutoMode", mode);
    // The toggle state lights for binary alone; the property set above is what tells dynamic from
    // off.
    autoRandomButton->setToggleState (mode == 2, juce::dontSendNotification);
    autoRandomButton->setTooltip (autoTooltips[mode]);
    // Needed because off and dynamic share a toggle state and setting a property does not redraw
    // the button.
    autoRandomButton->repaint();
}

// Two either-or pairs: velocity or probability paint, and STEP or NEXT GATE. It also hides the
// buttons for other types, so it has to run after a type change too.
void DeepEditor::refreshTranceGateModeVisual()
{
    const bool trance = VondEffects::clampType (effectType) == Type::tranceGate;
    const bool nextGate = rawEffectParameter ("gateLengthMode", 0.0f) >= 0.5f;
    const bool states[4] = { paintMode == 0, paintMode == 1, ! nextGate, nextGate };
    for (int i = 0; i < 4; ++i)
    {
        auto& button = modeButtons[(size_t) i];
        button.setVisible (trance);
        if (button.getToggleState() != states[i])
            button.setToggleState (states[i], juce::dontSendNotification);
    }
}

void DeepEditor::modeButtonClicked (int index)
{
    // Buttons 0 and 1 change what dragging in the pattern edits. That is panel state, not a
    // parameter, so they open no undo step; buttons 2 and 3 do.
    if (index <= 1)
    {
        paintMode = index;
        if (patternEditor != nullptr)
            patternEditor->setPaintMode (index);
    }
    else
    {
        processor.beginUndoTransaction (index == 2 ? "Trance Gate STEP" : "Trance Gate NEXT GATE");
        setHeaderModeValue ("gateLengthMode", index == 2 ? 0.0f : 1.0f);
        processor.endUndoTransaction();
    }
    refreshTranceGateModeVisual();
}

void DeepEditor::applyTranceGatePatternPreset (int preset, bool alternative)
{
    if (VondEffects::clampType (effectType) != Type::tranceGate)
        return;
    // Clamped before use, because it indexes patternNames.
    preset = juce::jlimit (0, 3, preset);
    processor.beginUndoTransaction (juce::String ("Trance Gate pattern ") + patternNames[preset]);
    // AUTO RND is switched off inside the same transaction, so one undo brings back both the old
    // steps and the AUTO state.
    if (rawEffectParameter ("autoRandomise", 0.0f) >= 0.5f)
    {
        setHeaderModeValue ("autoRandomise", 0.0f);
        refreshTranceGateAutoVisual();
    }
    // All 16 steps are written, including those beyond the current pattern length.
    for (int k = 1; k <= 16; ++k)
    {
        const bool odd = k % 2 == 1;
        // Position among the odd steps: step 1 gives 0, step 15 gives 7.
        const int j = (k - 1) / 2;
        float level = 0.0f;
        switch (preset)
        {
            case 0: level = alternative ? 0.0f : 1.0f; break;
            case 1: level = (alternative ? ! odd : odd) ? 1.0f : 0.0f; break;
            // IN rises from 0 at step 1 to 1 at step 16; step 8 gets 7 / 15 = 0.47. The
            // alternative climbs in sevenths over the odd steps and silences the even ones. OUT
            // mirrors this, falling from 1 to 0.
            case 2: level = alternative ? (odd ? (float) j / 7.0f : 0.0f) : (float) (k - 1) / 15.0f; break;
            default: level = alternative ? (odd ? (float) (7 - j) / 7.0f : 0.0f) : (float) (16 - k) / 15.0f; break;
        }
        // The ids carry two digits, "step01" to "step16", so the padding matters.
        setHeaderModeValue ("step" + juce::String (k).paddedLeft ('0', 2), level);
    }
    processor.endUndoTransaction();
    if (auto* pattern = controlFor ("__pattern"))
        pattern->repaint();
}
