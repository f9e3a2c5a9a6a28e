/*
 * Shows one effect slot's running phase as a moving wave field. A timer of about 30 ticks a second
 * compares the phase, feedback and direction with the values last stored and repaints on a change.
 * paint reads its values afresh and does not use the stored ones. A click flips the direction
 * parameter inside an undo transaction.
 */
#include "ui/deepedit/BarberpolePhaseDisplay.h"

#include "parameters/SlotIds.h"
#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
constexpr int pollMs = 33;
constexpr float phaseTolerance = 0.0001f, valueTolerance = 0.0005f;

juce::uint8 alphaByte (float a) { return a <= 0.0f ? 0 : (a >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (255.0f * a)); }
} // namespace

BarberpolePhaseDisplay::BarberpolePhaseDisplay (juce::AudioProcessorValueTreeState& s, VondMurvAudioProcessor& p, int displaySlot)
    : state (s), processor (p), slot (juce::jlimit (0, 9, displaySlot))
{
    startTimer (pollMs);
}

BarberpolePhaseDisplay::~BarberpolePhaseDisplay() { stopTimer(); }

float BarberpolePhaseDisplay::value (const char* key, float fallback) const
{
    const auto& id = VondEffects::slotParameterIdRef (slot, VondEffects::Type::barberpolePhaser, key);
    const auto* raw = id.isNotEmpty() ? state.getRawParameterValue (id) : nullptr;
    return raw != nullptr ? raw->load() : fallback;
}

juce::String BarberpolePhaseDisplay::labelText() const
{
    return value ("direction", 1.0f) >= 0.5f ? "PHASE ASCENDING" : "PHASE DESCENDING";
}

// The stored values move only when a change is reported, so slow drift adds up until it passes the
// tolerance. Their starting values lie far outside the tolerances, so the first poll reports a
// change. Depth, spread and stages are not compared and are picked up by the next repaint.
bool BarberpolePhaseDisplay::pollForChange()
{
    const float phase = processor.effectChain.getSlotVisualPhase (slot);
    const float feedback = value ("feedback", 0.0f), direction = value ("direction", 1.0f);
    if (std::abs (phase - lastPhase) <= phaseTolerance && std::abs (feedback - lastFeedback) <= valueTolerance
        && std::abs (direction - lastDirection) <= valueTolerance)
        return false;
    lastPhase = phase;
    lastFeedback = feedback;
    lastDirection = direction;
    return true;
}

void BarberpolePhaseDisplay::timerCallback()
{
    // isShowing is tested first: while hidden nothing is stored, so a change made meanwhile is
    // still found on return.
    if (isShowing() && pollForChange())
        repaint();
}

void BarberpolePhaseDisplay::mouseDown (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown())
        return;
    auto* direction = state.getParameter (VondEffects::slotParameterIdRef (slot, VondEffects::Type::barberpolePhaser, "direction"));
    if (direction == nullptr)
        return;
    // Opened after the null check, so a missing parameter leaves no transaction behind.
    processor.beginUndoTransaction ("Barberpole direction");
    VondEdits::writePlain (direction, value ("direction", 1.0f) >= 0.5f ? 0.0f : 1.0f);
    processor.endUndoTransaction();
    repaint();
}

void BarberpolePhaseDisplay::paint (juce::Graphics& g)
{
    using VondTheme::themed;
    const float W = (float) juce::jmax (0, getWidth() - 10), H = (float) juce::jmax (0, getHeight() - 10);
    const auto accent = themed (juce::Colour (0xff58cbfd), 0);

    g.setColour (themed (juce::Colour (0xff070b19), -1));
    g.fillRoundedRectangle (5.0f, 5.0f, W, H, 8.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x52));
    g.drawRoundedRectangle (5.0f, 5.0f, W, H, 8.0f, 1.1f);

    const float phase = processor.effectChain.getSlotVisualPhase (slot);
    const bool up = value ("direction", 1.0f) >= 0.5f;
    const float d = juce::jlimit (0.0f, 1.0f, value ("depth", 0.9f));
    // The sign of the feedback does not matter; 0.9 either way already gives the full effect.
    const float f = juce::jmin (1.0f, std::abs (value ("feedback", 0.0f)) / 0.9f);
    const float spread = value ("spread", 2.0f);
    // The amplitude runs from 0.13 to 0.4 of the height, so the traces stay inside the field
    // around its centre line yc.
    const float a = (0.27f * d + 0.13f) * H;
    const float yc = 0.5f * H + 5.0f;
    const int n = juce::jlimit (4, 16, juce::roundToInt (value ("stages", 8.0f)));
    // Segments per trace, about 5 pixels each: a width of 300 gives 60, and narrow fields still
    // get 40.
    const int m = juce::jmax (40, (int) (W / 5.0f));
    // Waves across the width: a spread of 2 gives 1.49, and 4 or more gives 2.33.
    const float cycles = spread < 0.5f ? 0.86f : juce::jmin (4.0f, spread) * 0.42f + 0.65f;
    const auto oddAlpha = alphaByte (0.2f + 0.26f * f);
    const float thickness = 1.0f + 0.7f * d;

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (juce::Rectangle<float> (5.0f, 5.0f, W, H).toNearestInt());
        for (int i = 0; i < n; ++i)
        {
            juce::Path path;
            for (int j = 0; j <= m; ++j)
            {
                const float t = (float) j / (float) m;
                const float x = 5.0f + t * W;
                // The envelope grows from 0.55 at both ends to 1 in the middle. The i / n term
                // spaces the traces evenly over one cycle, 1/8 apart with 8 stages, and a growing
                // phase moves them to the left.
                const float y = yc + a * (0.55f + 0.45f * std::sin (juce::MathConstants<float>::pi * t))
                                         * std::sin (juce::MathConstants<float>::twoPi * (cycles * t + phase + (float) i / (float) n));
                if (j == 0)
                    path.startNewSubPath (x, y);
                else
                    path.lineTo (x, y);
            }
            if (path.isEmpty())
                continue;
            // Even traces keep a fixed look. Odd ones turn towards the second colour and become
            // more opaque as feedback grows, up to an alpha of 117.
            g.setColour (i % 2 == 0 ? accent.withAlpha ((juce::uint8) 0x45)
                                    : accent.interpolatedWith (themed (juce::Colour (0xff9a70ff), -1), f).withAlpha (oddAlpha));
            g.strokePath (path, juce::PathStrokeType (thickness));
        }

        g.setColour (accent.withAlpha ((juce::uint8) 0xEB));
        // Phases 0 to 1 run from the left to the right edge. The height test keeps the marker from
        // getting a negative height.
        if (H > 8.0f)
            g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (5.0f + phase * W), 9.0f, 1.0f, H - 8.0f));
        g.setFont (juce::Font (10.5f, juce::Font::bold));
        const int wi = juce::roundToInt (W), hi = juce::roundToInt (H);
        g.drawText (up ? "PHASE ASCENDING" : "PHASE DESCENDING", juce::Rectangle<int> (13, 5, juce::jmax (0, wi - 16), juce::jmin (22, juce::jmax (0, hi))),
                    juce::Justification::centredRight, true);
    }
}
