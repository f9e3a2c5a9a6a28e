#pragma once

// A graphics context that draws nothing and records what was filled: the colour (with the
// current opacity), whether it was a gradient and the bounds in component coordinates, and the
// glyphs of drawn text with their colour and font. Strokes arrive as the filled outline of the
// stroke, so a stroke of width w around a shape has bounds grown by w / 2. Lets a test check
// colours and geometry of a paint routine exactly, without anti-aliasing in the way.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace VondUiTest
{
struct DrawOperation
{
    enum class Kind { fill, glyph, image };
    Kind kind = Kind::fill;
    juce::Colour colour;
    bool gradient = false;
    juce::Rectangle<float> bounds;
    juce::Font font;
};

class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (juce::Rectangle<int> clip);

    std::vector<DrawOperation> operations;

    bool isVectorDevice() const override { return true; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override { return false; }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float) override { saveState(); }
    void endTransparencyLayer() override { restoreState(); }
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>&, bool) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override;
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
    };

    void record (DrawOperation::Kind kind, juce::Rectangle<float> bounds);

    juce::Rectangle<int> clip;
    State state;
    std::vector<State> stack;
};

// The filled shapes (no glyphs, no gradients) in exactly that colour, in drawing order.
std::vector<DrawOperation> fillsIn (const std::vector<DrawOperation>& operations, juce::Colour colour);

// The glyphs drawn, in drawing order.
std::vector<DrawOperation> glyphsOf (const std::vector<DrawOperation>& operations);

// Paints the component through a recording context and returns what it drew.
std::vector<DrawOperation> recordPaint (juce::Component& component);
} // namespace VondUiTest
