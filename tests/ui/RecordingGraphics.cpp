/*
 * Stands in for a real renderer and turns each drawing call into an entry in a list. Calls that
 * change the transform, fill, opacity or font update the current state, and each drawing call
 * stores what it needs from that state. Bounds are kept in the root's coordinates, so entries from
 * nested components can be compared directly.
 */
#include "ui/RecordingGraphics.h"

namespace VondUiTest
{
RecordingContext::RecordingContext (juce::Rectangle<int> clipArea) : clip (clipArea) {}

void RecordingContext::setOrigin (juce::Point<int> origin)
{
    // The new offset applies before the existing transform: an origin of (10, 5) under a scale of
    // 2 lands at (20, 10).
    state.transform = juce::AffineTransform::translation ((float) origin.x, (float) origin.y).followedBy (state.transform);
}

void RecordingContext::addTransform (const juce::AffineTransform& transform)
{
    state.transform = transform.followedBy (state.transform);
}

juce::Rectangle<int> RecordingContext::getClipBounds() const
{
    // The clip is held in root coordinates, so it goes back through the inverse transform, rounded
    // outwards.
    return clip.toFloat().transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

void RecordingContext::saveState() { stack.push_back (state); }

void RecordingContext::restoreState()
{
    // A restore without a matching save leaves the state as it is.
    if (! stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }
}

void RecordingContext::setFill (const juce::FillType& fill) { state.fill = fill; }
void RecordingContext::setOpacity (float opacity) { state.opacity = opacity; }

void RecordingContext::record (DrawOperation::Kind kind, juce::Rectangle<float> bounds)
{
    DrawOperation op;
    op.kind = kind;
    op.gradient = state.fill.isGradient();
    op.colour = state.fill.colour.withMultipliedAlpha (state.opacity);
    op.bounds = bounds.transformedBy (state.transform);
    op.font = state.font;
    operations.push_back (op);
}

void RecordingContext::fillRect (const juce::Rectangle<int>& area, bool) { record (DrawOperation::Kind::fill, area.toFloat()); }
void RecordingContext::fillRect (const juce::Rectangle<float>& area) { record (DrawOperation::Kind::fill, area); }
// The whole list becomes one entry with its enclosing box, gaps included.
void RecordingContext::fillRectList (const juce::RectangleList<float>& list) { record (DrawOperation::Kind::fill, list.getBounds()); }

void RecordingContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    record (DrawOperation::Kind::fill, path.getBoundsTransformed (transform));
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    record (DrawOperation::Kind::image, image.getBounds().toFloat().transformedBy (transform));
}

void RecordingContext::drawLine (const juce::Line<float>& line)
{
    // The box spans the two end points without any thickness, so a horizontal line has height 0.
    record (DrawOperation::Kind::fill, juce::Rectangle<float> (line.getStart(), line.getEnd()));
}

void RecordingContext::setFont (const juce::Font& font) { state.font = font; }
const juce::Font& RecordingContext::getFont() { return state.font; }

void RecordingContext::drawGlyph (int, const juce::AffineTransform& transform)
{
    // A unit square stands for the glyph: it tells where the glyph was drawn, not its shape.
    record (DrawOperation::Kind::glyph, juce::Rectangle<float> (1.0f, 1.0f).transformedBy (transform));
}

std::vector<DrawOperation> fillsIn (const std::vector<DrawOperation>& operations, juce::Colour colour)
{
    std::vector<DrawOperation> found;
    // The colour must match after opacity was applied, so red drawn at half opacity is not found
    // as opaque red.
    for (const auto& op : operations)
        if (op.kind == DrawOperation::Kind::fill && ! op.gradient && op.colour == colour)
            found.push_back (op);
    return found;
}

std::vector<DrawOperation> glyphsOf (const std::vector<DrawOperation>& operations)
{
    std::vector<DrawOperation> found;
    for (const auto& op : operations)
        if (op.kind == DrawOperation::Kind::glyph)
            found.push_back (op);
    return found;
}

std::vector<DrawOperation> recordPaint (juce::Component& component)
{
    RecordingContext context (component.getLocalBounds());
    {
        juce::Graphics g (context);
        // Passing true leaves out the component's own alpha level.
        component.paintEntireComponent (g, true);
    }
    return context.operations;
}
} // namespace VondUiTest
