/*
 * Draws the 16-step gate pattern and lets the user paint step levels or step probabilities with
 * the mouse. The slot's parameters hold the pattern: mouse strokes write them, and a timer
 * compares them with cached copies and repaints on a difference. While AUTO RND is on and the
 * transport plays, the levels drawn come from the running effect instead, though the probabilities
 * still come from the parameters. A stroke opens an undo transaction on mouse down, which the
 * release or the destructor must close. Painting and hit testing share one cell geometry, so a
 * change to one must be made in the other.
 */
#include "ui/deepedit/TranceGatePattern.h"

#include "parameters/SlotIds.h"
#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
constexpr int pollMs = 50;
// Smaller parameter differences than this cause no repaint.
constexpr float changeTolerance = 0.0005f;
// The patternLength parameter is an index into this table: 3 means 6 steps and 6 means 16.
const int patternLengths[7] = { 2, 3, 4, 6, 8, 12, 16 };

// Steps count from 0 in this class but from 1 in the ids, so step 0 with "prob" becomes "prob01".
juce::String stepKey (const char* prefix, int step) { return prefix + juce::String (step + 1).paddedLeft ('0', 2); }

juce::uint8 alphaByte (float a) { return a <= 0.0f ? 0 : (a >= 1.0f ? 255 : (juce::uint8) juce::roundToInt (255.0f * a)); }

// Divides each channel's distance to white by the factor: 155 at 1.25 becomes 255 - 80 = 175. The
// factor must be at least 1; alpha is kept.
juce::Colour brightened (juce::Colour c, float factor)
{
    auto up = [factor] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) / factor)); };
    return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
}

void hatch (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour accent, float alpha, bool diagonal)
{
    if (r.getWidth() < 2.0f || r.getHeight() < 2.0f)
        return;
    juce::Graphics::ScopedSaveState save (g);
    // The lines below run past the rectangle, so the clip trims them; the saved state restores the
    // old clip on return.
    g.reduceClipRegion (r.toNearestInt());
    g.setColour (accent.withAlpha (alphaByte (alpha)));
    const float x = r.getX(), y = r.getY(), rw = r.getWidth(), rh = r.getHeight();
    if (diagonal)
        for (float u = x - rh; u < x + rw + 6.0f; u += 6.0f)
            g.drawLine (u, y + rh, u + rh, y, 1.0f);
    else
        for (float v = y + 6.0f; v < y + rh; v += 6.0f)
            g.drawLine (x, v, x + rw, v, 1.0f);
}
} // namespace

const char* const TranceGatePattern::velocityTooltip = "VELOCITY PAINT: drag vertically to adjust the selected steps' levels. Solid cyan outlines indicate velocity. Probability is not altered.";
const char* const TranceGatePattern::probabilityTooltip = "PROBABILITY PAINT: drag vertically to set each step's chance of firing (0%-100%). Velocity and Gate Length are unchanged. Probability is never randomised.";

TranceGatePattern::TranceGatePattern (juce::AudioProcessorValueTreeState& s, VondMurvAudioProcessor& p, int patternSlot)
    : state (s), processor (p), slot (juce::jlimit (0, 9, patternSlot))
{
    setPaintMode (0);
    startTimer (pollMs);
}

TranceGatePattern::~TranceGatePattern()
{
    stopTimer();
    // If the component is destroyed in the middle of a stroke, no mouse up will come, so the
    // transaction is closed here.
    if (strokeOpen)
        processor.endUndoTransaction();
}

void TranceGatePattern::setPaintMode (int mode)
{
    paintMode = mode > 0 ? 1 : 0;
    setTooltip (paintMode == 1 ? probabilityTooltip : velocityTooltip);
    repaint();
}

// Returns the plain value, not a normalised one, so callers can compare switches with 0.5 and
// round choices to an index. An unknown id gives the fallback.
float TranceGatePattern::value (const juce::String& key, float fallback) const
{
    const auto& id = VondEffects::slotParameterIdRef (slot, VondEffects::Type::tranceGate, key);
    const auto* raw = id.isNotEmpty() ? state.getRawParameterValue (id) : nullptr;
    return raw != nullptr ? raw->load() : fallback;
}

// Opens no undo transaction of its own; it relies on the one mouseDown opened for the stroke.
void TranceGatePattern::write (const juce::String& key, float plainValue)
{
    VondEdits::writePlain (state.getParameter (VondEffects::slotParameterIdRef (slot, VondEffects::Type::tranceGate, key)), plainValue);
}

// Both conditions are needed: with the transport stopped the manual steps are shown even when AUTO
// RND is on.
bool TranceGatePattern::showsLivePattern() const
{
    return value ("autoRandomise", 0.0f) >= 0.5f && processor.transportPlaying.load (std::memory_order_relaxed);
}

//==============================================================================
void TranceGatePattern::timerCallback()
{
    // Nothing is polled while hidden. The cached values stay old, so the first tick after showing
    // again finds the differences.
    if (! isShowing())
        return;
    // Stays -1 without an effect, which matches no cell, so no step is highlighted.
    int live = -1;
    if (auto effect = processor.effectChain.currentEffect (slot))
        live = effect->visualStep();
    const float length = value ("stepLength", 1.0f);
    const bool autoOn = value ("autoRandomise", 0.0f) >= 0.5f;
    const bool next = value ("gateLengthMode", 0.0f) >= 0.5f;

    bool changed = false;
    for (int i = 0; i < 16; ++i)
    {
        const float level = value (stepKey ("step", i), 0.0f), chance = value (stepKey ("prob", i), 1.0f);
        if (std::abs (level - stepLevels[i]) > changeTolerance)
        {
            stepLevels[i] = level;
            changed = true;
        }
        if (std::abs (chance - stepChances[i]) > changeTolerance)
        {
            stepChances[i] = chance;
            changed = true;
        }
    }
    // Generated levels are not in the parameters and cannot be compared, so AUTO RND forces a
    // repaint on each tick. Testing the previous flag as well gives one last repaint after it is
    // switched off, to bring the manual steps back.
    if (changed || autoOn || autoRandom || next != nextGate || live != liveStep || std::abs (length - gateLength) > changeTolerance)
    {
        liveStep = live;
        gateLength = length;
        nextGate = next;
        autoRandom = autoOn;
        repaint();
    }
}

//==============================================================================
int TranceGatePattern::cellWidth() const noexcept
{
    const int w = juce::jmax (0, getWidth() - 12);
    // Sixteen cells with 15 gaps of 3 px, hence the 45. A width of 582 leaves 570 inside the
    // margins and cells of 32 px; the remainder stays free on the right.
    return juce::jmax (4, (w - 45) / 16);
}

int TranceGatePattern::stepAt (juce::Point<int> position) const noexcept
{
    const int w = juce::jmax (0, getWidth() - 12);
    const int x = juce::jmin (position.x, w + 5);
    // A gap belongs to the cell on its left. With 32 px cells, x = 76 gives 70 / 35 = step 2.
    // Points outside the grid fall on the first or last step, so a drag may leave the component.
    const int column = position.x < 6 ? 0 : (x - 6) / (cellWidth() + 3);
    return juce::jlimit (0, 15, column);
}

float TranceGatePattern::valueAt (juce::Point<int> position) const noexcept
{
    const int h = juce::jmax (0, getHeight() - 12);
    const int y = juce::jmin (position.y, h + 5);
    // Keeps the division below valid when the component is too short to have a drawing area.
    const int dv = getHeight() - 12 >= 2 ? getHeight() - 12 : 1;
    // The top edge is 1 and values fall downwards: in a component 112 px high, y = 56 gives 1 - 50
    // / 100 = 0.5.
    const float v = position.y < 6 ? 1.0f : 1.0f - (float) (y - 6) / (float) dv;
    return juce::jlimit (0.0f, 1.0f, v);
}

void TranceGatePattern::paintAt (juce::Point<int> position)
{
    // Painting a level switches AUTO RND off so that the manual steps take over. Painting
    // probability leaves it on, since AUTO shows the same probabilities. The write falls inside
    // the stroke's transaction, so undo restores the switch too.
    if (paintMode == 0 && value ("autoRandomise", 0.0f) >= 0.5f)
        write ("autoRandomise", 0.0f);
    write (stepKey (paintMode == 1 ? "prob" : "step", stepAt (position)), valueAt (position));
    repaint();
}

void TranceGatePattern::mouseDown (const juce::MouseEvent& event)
{
    // The whole stroke, to the release, is one undo step.
    if (! strokeOpen)
    {
        // Guarded by strokeOpen, so another press before the release joins the open stroke instead
        // of beginning a second transaction.
        processor.beginUndoTransaction (paintMode == 1 ? "Paint Trance Gate probability" : "Paint Trance Gate steps");
        strokeOpen = true;
    }
    dragging = true;
    lastDragPoint = event.getPosition();
    paintAt (lastDragPoint);
}

void TranceGatePattern::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;
    const auto position = event.getPosition();
    const int stride = cellWidth() + 3;
    const int dx = std::abs (position.x - lastDragPoint.x);
    // Rounds dx / stride up, so neighbouring points lie less than one cell apart and a fast drag
    // skips no step. With a stride of 35 and dx = 100, m is 3 and four points 25 px apart are
    // painted. The limit of 63 bounds the writes per event.
    const int m = juce::jmin (63, (dx + cellWidth() + 2) / stride);
    for (int k = 1; k <= m + 1; ++k)
    {
        // The last point has f = 1 and is the mouse position itself; the start was painted by the
        // previous event. Height is interpolated too, so a quick slanted drag leaves a ramp.
        const float f = (float) k / (float) (m + 1);
        paintAt ({ juce::roundToInt ((float) lastDragPoint.x + (float) (position.x - lastDragPoint.x) * f),
                   juce::roundToInt ((float) lastDragPoint.y + (float) (position.y - lastDragPoint.y) * f) });
    }
    lastDragPoint = position;
}

void TranceGatePattern::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    if (strokeOpen)
    {
        strokeOpen = false;
        processor.endUndoTransaction();
    }
}

//==============================================================================
void TranceGatePattern::paint (juce::Graphics& g)
{
    using VondTheme::themed;
    const int w = getWidth(), h = getHeight();
    const float W = (float) juce::jmax (0, w - 12), H = (float) juce::jmax (0, h - 12);
    const int P = cellWidth();
    const float pf = (float) P;
    const auto accent = themed (juce::Colour (0xff58cbfd), 0);

    g.setColour (themed (juce::Colour (0xff0a1024), -1));
    g.fillRoundedRectangle (6.0f, 6.0f, W, H, 7.0f);

    const bool live = showsLivePattern();
    // Held through the loop so the effect stays alive while its 16 values are read, then released
    // before drawing.
    std::shared_ptr<VondSlotDSP::Effect> effect = live ? processor.effectChain.currentEffect (slot) : nullptr;
    float levels[16], chances[16];
    for (int i = 0; i < 16; ++i)
    {
        // In live mode without an effect the -1 is clamped to 0 below, so the levels appear empty
        // rather than falling back to the manual ones.
        const float level = live ? (effect != nullptr ? effect->visualPatternValue (i) : -1.0f) : value (stepKey ("step", i), 0.0f);
        levels[i] = juce::jlimit (0.0f, 1.0f, level);
        chances[i] = juce::jlimit (0.0f, 1.0f, value (stepKey ("prob", i), 1.0f));
    }
    effect.reset();
    const int L = patternLengths[juce::jlimit (0, 6, juce::roundToInt (value ("patternLength", 6.0f)))];
    const float s = juce::jlimit (0.02f, 1.0f, value ("stepLength", 1.0f));
    const bool next = value ("gateLengthMode", 0.0f) >= 0.5f;

    const auto cellColour = themed (juce::Colour (0xff242a48), -1);
    for (int i = 0; i < 16; ++i)
    {
        const float x = 6.0f + (float) (i * (P + 3));
        // Marks every fourth cell, steps 1, 5, 9 and 13, as a visual grouping.
        g.setColour (i % 4 == 0 ? brightened (cellColour, 1.15f) : cellColour);
        g.fillRoundedRectangle (x, 6.0f, pf, H, 3.0f);

        const float ih = juce::jmax (0.0f, H - 3.0f);
        // Both bars grow from the bottom, so this is the empty part above: with ih = 97 a chance
        // of 0.25 leaves 72.75 px empty and a bar of 24.25 px.
        const float t = juce::jmin (ih, (1.0f - chances[i]) * ih);
        const juce::Rectangle<float> chanceBar (x + 3.5f, 7.5f + t, juce::jmax (0.0f, pf - 7.0f), ih - t);
        const float t2 = juce::jmin (H, (1.0f - levels[i]) * H);
        const juce::Rectangle<float> levelBar (x + 1.0f, 7.0f + t2, juce::jmax (0.0f, pf - 2.0f), juce::jmax (0.0f, H - t2 - 2.0f));

        // Both quantities are drawn in either mode. The one being edited gets the stronger fill
        // and a solid outline, the other a faint fill with hatching.
        if (paintMode == 0)
        {
            if (chances[i] > 0.0001f)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x21));
                g.fillRoundedRectangle (chanceBar, 2.0f);
                hatch (g, chanceBar.reduced (1.0f), accent, 0.34f, true);
            }
            if (levels[i] > 0.0001f)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x38));
                g.fillRoundedRectangle (levelBar, 2.0f);
                g.setColour (accent.withAlpha ((juce::uint8) 0xF7));
                g.drawRoundedRectangle (levelBar, 2.0f, 1.9f);
            }
        }
        else
        {
            if (chances[i] > 0.0001f)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x85));
                g.fillRoundedRectangle (chanceBar, 2.0f);
                g.setColour (accent.withAlpha ((juce::uint8) 0xC9));
                g.drawRoundedRectangle (chanceBar, 2.0f, 1.15f);
            }
            if (levels[i] > 0.0001f)
            {
                g.setColour (accent.withAlpha ((juce::uint8) 0x1F));
                g.fillRoundedRectangle (levelBar, 2.0f);
                hatch (g, levelBar.reduced (2.0f), accent, 0.3f, false);
                g.setColour (accent.withAlpha ((juce::uint8) 0xA3));
                g.drawRoundedRectangle (levelBar, 2.0f, 1.25f);
            }
        }

        if (i == liveStep)
        {
            g.setColour (brightened (themed (juce::Colour (0xff8e63ff), 1), 1.28f));
            g.drawRoundedRectangle (x + 0.5f, 6.5f, juce::jmax (0.0f, pf - 1.0f), juce::jmax (0.0f, H - 1.0f), 3.0f, 2.0f);
            g.fillRoundedRectangle (x + 2.0f, 7.0f, pf - 4.0f, (float) juce::jlimit (2, 5, h - 12) - 2.0f, 2.0f);
        }
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0xF5));
    const float stride = (float) (P + 3);
    // The right edge of the pattern's last cell, since 6 + (L - 1) * stride + P equals L * stride
    // + 3.
    const float e = (float) L * stride + 3.0f;
    for (int i = 0; i < L; ++i)
    {
        if (levels[i] <= 0.0001f)
            continue;
        const float x0 = 7.0f + (float) i * stride;
        // In STEP mode the gate lasts a fraction of one step.
        float d = s * stride;
        if (next)
        {
            // In NEXT GATE mode the fraction applies to the distance to the next step with a
            // level, wrapping at the pattern end. With L = 8 and steps 0 and 3 set, step 0 spans 3
            // and step 3 spans 5. A lone step finds no other and spans the whole pattern.
            int j = L;
            for (int k = 1; k < L; ++k)
                if (levels[(i + k) % L] > 0.0001f)
                {
                    j = k;
                    break;
                }
            d = (float) j * s * stride;
        }
        g.drawLine (x0, H, juce::jmin (x0 + d, e), H, 3.8f);
        // A gate that runs past the pattern end continues from the left edge. With a stride of 35
        // and L = 8, a line from 112 to 287 stops at 283 and its last 4 px are drawn from 6 to 10.
        if (x0 + d > e)
            g.drawLine (6.0f, H, x0 + d - e + 6.0f, H, 3.8f);
    }
}
