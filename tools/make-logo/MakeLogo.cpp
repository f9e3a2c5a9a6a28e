// Draws the header logo, resources/ui/vondmurv_cosmic_logo.png: 2200 x 150, transparent except
// for the wordmark and its cosmic motif in the left 292 pixels, with one small star at
// (205.5, 56), the logo's hot spot. Run by scripts/make-logo; the PNG is committed.

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
void drawStar (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour)
{
    g.setColour (colour.withAlpha (0.25f));
    g.fillEllipse (juce::Rectangle<float> (radius * 4.0f, radius * 4.0f).withCentre (centre));
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    g.drawLine (centre.x - radius * 3.0f, centre.y, centre.x + radius * 3.0f, centre.y, 0.8f);
    g.drawLine (centre.x, centre.y - radius * 3.0f, centre.x, centre.y + radius * 3.0f, 0.8f);
}

juce::Image drawLogo()
{
    // The last argument clears the pixels, so whatever is not painted below stays fully
    // transparent.
    juce::Image image (juce::Image::ARGB, 2200, 150, true);
    juce::Graphics g (image);
    const juce::Colour cyan (0xff58cbfd), purple (0xff8c6cf0), magenta (0xffff5fd6);

    // A ringed planet in a small nebula, left of the wordmark.
    const juce::Point<float> planet (46.0f, 66.0f);
    // A radial gradient's second point sets its radius: 44 here, half of the 88-wide circle, so
    // the nebula fades to nothing exactly at its edge and shows no rim.
    g.setGradientFill (juce::ColourGradient (purple.withAlpha (0.45f), planet, purple.withAlpha (0.0f), planet.translated (44.0f, 0.0f), true));
    g.fillEllipse (juce::Rectangle<float> (88.0f, 88.0f).withCentre (planet));
    // The bright centre sits up and left of the middle, which lights the planet from that side.
    // The dark end lies about 32.5 pixels away, roughly where the far edge of the disc is.
    g.setGradientFill (juce::ColourGradient (cyan, planet.translated (-9.0f, -9.0f), purple.darker (0.6f), planet.translated (14.0f, 14.0f), true));
    g.fillEllipse (juce::Rectangle<float> (40.0f, 40.0f).withCentre (planet));

    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (74.0f, 18.0f).withCentre (planet));
    // The rotation needs the planet as its pivot, or the ring would swing about the image's
    // corner. The angle is about 20 degrees and lifts the right end, as y grows downwards.
    ring.applyTransform (juce::AffineTransform::rotation (-0.35f, planet.x, planet.y));
    g.setColour (magenta.withAlpha (0.85f));
    g.strokePath (ring, juce::PathStrokeType (2.2f));

    // The wordmark.
    const juce::Rectangle<float> word (92.0f, 58.0f, 196.0f, 50.0f);
    juce::Path text;
    juce::GlyphArrangement glyphs;
    // The last two arguments keep the word on one line and forbid squeezing it horizontally.
    glyphs.addFittedText (juce::Font (40.0f, juce::Font::bold), "VondMurv", word.getX(), word.getY(), word.getWidth(), word.getHeight(),
                          juce::Justification::centredLeft, 1, 1.0f);
    glyphs.createPath (text);
    g.setGradientFill (juce::ColourGradient (cyan, word.getX(), 0.0f, magenta, word.getRight(), 0.0f, false));
    g.fillPath (text);

    // An orbit line under the word and scattered stars; the one at (205.5, 56) is the hot spot.
    g.setGradientFill (juce::ColourGradient (cyan.withAlpha (0.0f), 92.0f, 0.0f, cyan.withAlpha (0.8f), 200.0f, 0.0f, false));
    // The line fades in from x = 92, reaches full strength at 200 and holds it to its end at 282.
    g.fillRect (juce::Rectangle<float> (92.0f, 110.0f, 190.0f, 1.5f));
    for (auto [x, y, r] : { std::tuple { 14.0f, 22.0f, 0.9f }, { 88.0f, 18.0f, 1.1f }, { 132.0f, 34.0f, 0.7f },
                            { 256.0f, 28.0f, 1.0f }, { 276.0f, 120.0f, 0.8f }, { 20.0f, 118.0f, 1.0f }, { 170.0f, 128.0f, 0.7f } })
        drawStar (g, { x, y }, r, juce::Colours::white.withAlpha (0.8f));
    drawStar (g, { 205.5f, 56.0f }, 1.4f, cyan.brighter (0.6f));
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs ("usage: vondmurv-make-logo OUT.png\n", stderr);
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI runtime;
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    // A FileOutputStream on an existing file starts writing at its end, so an old PNG has to go
    // first.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (drawLogo(), stream))
    {
        std::fputs ("vondmurv-make-logo: cannot write the file\n", stderr);
        return 1;
    }
    return 0;
}
