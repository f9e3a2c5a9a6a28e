/*
 * Shows the processor's effect chain as two rows of five cards and turns a card drag into a new
 * chain order. Slots and positions are different things: cards are indexed by slot and keep it for
 * life, cells are indexed by position, and the chain order maps position to slot. A drag updates
 * the hover fields, from which markerBounds derives the insertion line, and a drop writes the
 * order to the processor and lays the cards out from it again. Every selection goes through
 * selectSlot, which updates the processor, the cards and the listener together.
 */
#include "ui/rack/EffectRack.h"

#include "processor/PluginProcessor.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
constexpr int hoverPollMs = 33;
// Has to cover the widest glow layer in paintOverChildren, which reaches 10 pixels past the
// marker, or traces of the glow would remain.
constexpr int markerRepaintMargin = 14;
constexpr int cellGrowth = 4;

// The reverse lookup of the chain order, or -1 when the slot is not in it.
int positionOfSlot (const std::array<int, 10>& order, int slot)
{
    for (int p = 0; p < 10; ++p)
        if (order[(size_t) p] == slot)
            return p;
    return -1;
}

juce::String descriptionText (const juce::DragAndDropTarget::SourceDetails& details)
{
    return details.description.toString();
}
} // namespace

EffectRack::EffectRack (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& p) : processor (p)
{
    for (int slot = 0; slot < 10; ++slot)
    {
        cards[(size_t) slot] = std::make_unique<EffectCard> (state, processor, slot, *this);
        cards[(size_t) slot]->onSelect = [this] (int s) { selectSlot (s); };
        addAndMakeVisible (*cards[(size_t) slot]);
    }
    // Takes up the selection kept in the processor. onSlotSelected cannot be installed yet, so the
    // owner hears nothing of this call.
    selectSlot (juce::jlimit (0, 9, processor.selectedSlot.load()));
}

EffectRack::~EffectRack() { stopTimer(); }

void EffectRack::selectSlot (int slot)
{
    selectedSlot = juce::jlimit (0, 9, slot);
    processor.selectedSlot.store (selectedSlot);
    for (auto& c : cards)
        c->setSelected (c->getSlot() == selectedSlot);
    // Called last, so the listener finds the processor and the cards already updated.
    if (onSlotSelected)
        onSlotSelected (selectedSlot);
    repaint();
}

void EffectRack::refreshTypes()
{
    for (auto& c : cards)
        c->refreshType (true);
    // The selected slot is the same but its type may not be, so the listener is told again.
    if (onSlotSelected)
        onSlotSelected (selectedSlot);
    repaint();
}

void EffectRack::resized() { relayoutFromOrder(); }

void EffectRack::relayoutFromOrder()
{
    // The 32 is four column gaps of 8 and the 36 is the gap between the rows. At 1000 by 400 a
    // cell is 191 by 178, and position 6 lies at x 205, y 218.
    const int cw = (juce::jmax (getWidth() - 12, 0) - 32) / 5;
    const int ch = (juce::jmax (getHeight() - 8, 0) - 36) / 2;
    for (int p = 0; p < 10; ++p)
        cells[(size_t) p] = { 6 + (p % 5) * (cw + 8), p < 5 ? 4 : ch + 40, cw, ch };

    const auto order = processor.chainOrder();
    // An entry outside 0..9 is skipped, so it cannot index past the cards.
    for (int p = 0; p < 10; ++p)
        if (const int slot = order[(size_t) p]; slot >= 0 && slot < 10)
            cards[(size_t) slot]->setBounds (cells[(size_t) p]);
    repaint();
}

int EffectRack::positionForPoint (juce::Point<int> point) const
{
    // Growing each cell by 4 closes the 8 pixel column gaps without overlap. The gap between the
    // rows is wider, so a strip in its middle belongs to no cell and gives -1.
    for (int p = 0; p < 10; ++p)
        if (cells[(size_t) p].expanded (cellGrowth).contains (point))
            return p;
    return -1;
}

//==============================================================================
void EffectRack::redrawBackground (float scale, juce::Colour background, juce::Colour accent)
{
    const int w = getWidth(), h = getHeight();
    // The image is sized in physical pixels to stay sharp on scaled displays. The transform lets
    // the drawing below keep using component coordinates.
    backgroundImage = juce::Image (juce::Image::ARGB, juce::jmax (juce::roundToInt ((float) w * scale), 1),
                                   juce::jmax (juce::roundToInt ((float) h * scale), 1), true);
    juce::Graphics g (backgroundImage);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setColour (background);
    g.fillRect (0, 0, w, h);

    // Nine connectors join successive positions. They follow the cells and not the cards, so a
    // reorder does not change them. After position 4 the line leaves the bottom of the first row
    // and bends halfway down the gap to reach the start of the second.
    for (int p = 0; p < 9; ++p)
    {
        const auto a = cells[(size_t) p], b = cells[(size_t) p + 1];
        juce::Path path;
        if (p != 4)
        {
            path.startNewSubPath ((float) a.getRight(), (float) (a.getY() + a.getHeight() / 2));
            path.lineTo ((float) b.getX(), (float) (b.getY() + b.getHeight() / 2));
        }
        else
        {
            const float startX = (float) (a.getX() + a.getWidth() / 2), startY = (float) a.getBottom();
            const float endX = (float) (b.getX() + b.getWidth() / 2), endY = (float) b.getY();
            const float midY = (startY + endY) / 2.0f;
            path.startNewSubPath (startX, startY);
            path.lineTo (startX, midY);
            path.lineTo (endX, midY);
            path.lineTo (endX, endY);
        }
        // The cast selects the 0..255 form of withAlpha: 0x33 is 51, a fifth of full opacity, for
        // a soft halo under the thin line.
        g.setColour (accent.withAlpha ((juce::uint8) 0x33));
        g.strokePath (path, juce::PathStrokeType (5.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (accent);
        g.strokePath (path, juce::PathStrokeType (2.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        juce::Path heads;
        if (p != 4)
        {
            const auto start = path.getPointAlongPath (0.0f), end = path.getPointAlongPath (path.getLength());
            const float mx = (start.x + end.x) / 2.0f, my = (start.y + end.y) / 2.0f;
            // The head is 16 pixels long in an 8 pixel gap. The cards are painted later, as
            // children, and cover its ends.
            heads.addTriangle (mx - 7.0f, my - 6.0f, mx - 7.0f, my + 6.0f, mx + 9.0f, my);
        }
        else
        {
            for (const auto point : { path.getPointAlongPath (0.0f), path.getPointAlongPath (path.getLength()) })
                heads.addTriangle (point.x - 4.5f, point.y - 10.0f, point.x + 4.5f, point.y - 10.0f, point.x, point.y + 1.0f);
        }
        g.fillPath (heads);
    }
}

void EffectRack::paint (juce::Graphics& g)
{
    const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto background = VondTheme::themed (juce::Colour (0xff090d1e), -1);
    const auto accent = VondTheme::themed (juce::Colour (0xff58cbfd), 0);
    // The key holds everything the cached image depends on. Hover and selection are not part of
    // it, so the frequent marker repaints only copy the image.
    const BackgroundKey key { getWidth(), getHeight(), scale, background, accent, cells };
    if (! backgroundImage.isValid() || ! (key == backgroundKey))
    {
        redrawBackground (scale, background, accent);
        backgroundKey = key;
    }
    g.drawImage (backgroundImage, getLocalBounds().toFloat());
}

juce::Rectangle<float> EffectRack::markerBounds() const
{
    // No line is shown outside the cells, for an unknown source or over the card's own place,
    // where a drop changes nothing.
    if (hoverTarget < 0 || hoverSource < 0 || hoverTarget == hoverSource)
        return {};
    const auto c = cells[(size_t) hoverTarget];
    // The line shows where the card will land. Dragged from position 1 to 3 it ends up after the
    // card now at 3, so the line is on the right; from 7 to 3 it ends up before it, on the left.
    const int lineX = hoverSource < hoverTarget ? c.getRight() + 4 : c.getX() - 4;
    const float left = lineX < 4 ? 2.5f : (float) juce::jmin (lineX, juce::jmax (getWidth() - 4, 4)) - 1.5f;
    return { left, (float) c.getY() + 3.0f, 3.0f, (float) juce::jmax (c.getHeight() - 6, 4) };
}

void EffectRack::paintOverChildren (juce::Graphics& g)
{
    const auto marker = markerBounds();
    if (marker.isEmpty())
        return;
    // The phase comes from the clock, so no animation state is kept. The pulse runs from 0 to 1
    // about every 1.2 seconds, and the glow factor f from 0.5 to 1.
    const double t = juce::Time::getMillisecondCounterHiRes() / 1000.0;
    const float pulse = 0.5f + 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 0.85 * t);
    const float f = 0.5f + 0.5f * pulse;
    const auto accent = VondTheme::themed (juce::Colour (0xff58cbfd), 0);
    struct Layer { float dx, dy, radius, alpha; };
    // The widest and faintest layer comes first, so the glow builds up towards the line.
    for (const auto layer : { Layer { 10.0f, 4.5f, 11.5f, 0.06f }, Layer { 6.5f, 2.925f, 8.0f, 0.11f }, Layer { 3.5f, 1.575f, 5.0f, 0.2f } })
    {
        g.setColour (accent.withAlpha (juce::jlimit (0.0f, 1.0f, std::round (layer.alpha * f * 255.0f) / 255.0f)));
        g.fillRoundedRectangle (marker.expanded (layer.dx, layer.dy), layer.radius);
    }
    g.setColour (accent.interpolatedWith (juce::Colours::white, 0.45f)
                     .withAlpha (juce::jlimit (0.0f, 1.0f, std::round ((0.72f + 0.28f * pulse) * 255.0f) / 255.0f)));
    g.fillRoundedRectangle (marker, 1.5f);
}

//==============================================================================
bool EffectRack::isInterestedInDragSource (const SourceDetails& details)
{
    // Also ensures that the descriptions parsed later contain the colon they are split at.
    return descriptionText (details).startsWith (EffectCard::dragPrefix);
}

void EffectRack::itemDragEnter (const SourceDetails& details) { updateDragHover (details); }
void EffectRack::itemDragMove (const SourceDetails& details) { updateDragHover (details); }

void EffectRack::repaintMarkerArea()
{
    const auto marker = markerBounds();
    if (! marker.isEmpty())
        repaint (marker.expanded ((float) markerRepaintMargin).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
}

void EffectRack::updateDragHover (const SourceDetails& details)
{
    const int slot = EffectCard::slotFromDragDescription (descriptionText (details));
    const int source = positionOfSlot (processor.chainOrder(), slot);
    const int target = positionForPoint (details.localPosition);
    if (target != hoverTarget || source != hoverSource)
    {
        // markerBounds reads the hover fields, so the old area has to be repainted before they
        // change and the new one after.
        repaintMarkerArea();
        hoverTarget = target;
        hoverSource = source;
        repaintMarkerArea();
    }
    if (! isTimerRunning())
        startTimer (hoverPollMs);
}

void EffectRack::clearHover()
{
    stopTimer();
    hoverTarget = hoverSource = -1;
    repaint();
}

void EffectRack::timerCallback()
{
    // Besides driving the pulse, the timer notices a drag that ended without an exit or a drop
    // reaching the rack, and clears the marker.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container != nullptr && container->isDragAndDropActive())
        repaintMarkerArea();
    else
        clearHover();
}

void EffectRack::itemDragExit (const SourceDetails&) { clearHover(); }

void EffectRack::itemDropped (const SourceDetails& details)
{
    const int slot = EffectCard::slotFromDragDescription (descriptionText (details));
    const int target = positionForPoint (details.localPosition);
    // Cleared before the checks, so the marker goes even when the drop is refused.
    clearHover();
    if (slot < 0 || slot > 9 || target < 0)
        return;

    auto order = processor.chainOrder();
    const int source = positionOfSlot (order, slot);
    if (source < 0 || source == target)
        return;

    std::vector<int> list (order.begin(), order.end());
    // The target needs no adjustment after the removal. Moving position 1 to 3 turns 0 1 2 3 4
    // into 0 2 3 1 4, and the card ends at position 3. Nine entries remain, so target 9 is still
    // valid and means the end.
    list.erase (list.begin() + source);
    list.insert (list.begin() + target, slot);
    std::copy (list.begin(), list.end(), order.begin());

    // Must precede the layout, which reads the order back from the processor. The selection is by
    // slot and so follows the moved card.
    processor.reorderEffects (order);
    relayoutFromOrder();
    selectSlot (slot);
}
