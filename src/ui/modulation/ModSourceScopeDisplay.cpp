/*
 * Draws one modulation source as a framed curve, either its recent history or, for an LFO in
 * static mode, a shape computed from its parameters. Each advance of the history reaches
 * modSourceHistoryAdvanced, which decides whether a repaint is due; paint then takes the layout
 * from plotFor, gets a path from makeTrace or staticShape and strokes it. Both modes share the
 * same plot area, centre and amplitude, so switching between them moves nothing else. The display
 * stays registered with the history from constructor to destructor, so the history must outlive
 * it.
 */
#include "ui/modulation/ModSourceScopeDisplay.h"

#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "ui/modulation/ModSources.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
// A fixed pseudo-random level per cycle and LFO for the drawn random shapes, -1..1.
float cycleHash (std::int64_t k, int source) noexcept
{
    // The arithmetic is unsigned so that overflow wraps; the same cycle and source therefore give
    // the same level on every repaint and the drawing does not flicker.
    auto h = (std::uint32_t) k * 0x9e3779b1u + (std::uint32_t) source * 0x9e37u + 12345u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low 16 bits are scaled to the range: 0 gives -1 and 65535 gives 65535 / 32767.5 - 1 = 1.
    return (float) (h & 0xffffu) / 32767.5f - 1.0f;
}
} // namespace

ModSourceScopeDisplay::ModSourceScopeDisplay (ModSourceHistory& h, VondMurvAudioProcessor& p, int s)
    : history (h), processor (p), source (s)
{
    auto tip = VondParameters::internalModSourceName (source)
               + " waveform display: the most recent output of this modulation source, newest on the right. It follows every "
                 "change to shape, rate, phase, smoothing, polarity and rate inter-modulation.";
    if (VondModSources::isLfo (source))
        tip << " Settings > UI can switch LFO displays to a static drawing of the LFO shape.";
    setTooltip (tip);
    history.addListener (this);
}

ModSourceScopeDisplay::~ModSourceScopeDisplay()
{
    history.removeListener (this);
}

// An id the tree does not know reads as 0.
float ModSourceScopeDisplay::raw (const char* id) const
{
    const auto* value = processor.apvts.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

bool ModSourceScopeDisplay::isStaticMode() const
{
    return source >= 0 && source < VondParameters::numLfos && theme->settings.staticLfoDisplays;
}

// Packs the four values, each rounded to thousandths, into one number by shifting and XOR. Shape 1
// with phase 0.25, unipolar and smooth at 0, gives 1000 ^ (250 << 12) = 1025000. A parameter added
// to staticShape must be added here too, or changing it would not trigger a repaint.
std::int64_t ModSourceScopeDisplay::staticShapeSignature() const
{
    const auto i = (size_t) juce::jlimit (0, VondParameters::numLfos - 1, source);
    const auto scaled = [this] (const char* id) { return (std::int64_t) juce::roundToInt (raw (id) * 1000.0f); };
    const auto s = scaled (VondParameters::lfoShape[i]), p = scaled (VondParameters::lfoPhase[i]);
    const auto u = scaled (VondParameters::lfoUnipolar[i]), m = scaled (VondParameters::lfoSmooth[i]);
    constexpr std::int64_t low20 = 0xfffff;
    return (s & low20) ^ ((p << 12) & 0xffffffffLL) ^ ((u & low20) << 26) ^ ((m & low20) << 38);
}

void ModSourceScopeDisplay::modSourceHistoryAdvanced()
{
    // Leaves the stored signature alone while hidden, so a parameter change made meanwhile is
    // still noticed at the first advance after the display shows again.
    if (! isShowing())
        return;
    if (isStaticMode())
    {
        const auto signature = staticShapeSignature();
        if (staticSignatureValid && signature == staticSignature)
            return;
        staticSignature = signature;
        staticSignatureValid = true;
    }
    else
    {
        // Forgetting the signature in live mode forces one repaint on the return to static mode;
        // otherwise unchanged parameters would leave the old trace on screen.
        staticSignatureValid = false;
    }
    repaint();
}

// Insets the plot by the 1 px frame margin plus padding that scales with the size between fixed
// limits. A 302 x 102 display has W = 300 and H = 100, so padX is 6 and padY is 8; the 84 px of
// height left then lose 14 for the title and 2 for the gap, leaving a plot of 288 x 68.
ModSourceScopeDisplay::Plot ModSourceScopeDisplay::plotFor (int width, int height)
{
    const auto W = (float) juce::jmax (0, width - 2), H = (float) juce::jmax (0, height - 2);
    const auto padX = juce::jlimit (6.0f, 16.0f, 0.02f * W), padY = juce::jlimit (4.0f, 12.0f, 0.08f * H);
    Plot plot;
    plot.area = { 1.0f + padX, 1.0f + padY, juce::jmax (0.0f, W - 2.0f * padX), juce::jmax (0.0f, H - 2.0f * padY) };
    plot.titled = H >= 60.0f;
    if (plot.titled)
    {
        plot.title = plot.area.removeFromTop (juce::jmin (plot.area.getHeight(), 14.0f));
        plot.area.removeFromTop (juce::jmin (plot.area.getHeight(), 2.0f));
    }
    return plot;
}

// Samples the shape about once per pixel across the plot. The index is clamped, so the parameter
// arrays are never read out of range, whatever the source.
juce::Path ModSourceScopeDisplay::staticShape (juce::Rectangle<float> P, float centre, float amplitude) const
{
    const auto i = (size_t) juce::jlimit (0, VondParameters::numLfos - 1, source);
    const auto roundedShape = juce::roundToInt (raw (VondParameters::lfoShape[i]));
    const auto shape = juce::jlimit (0, 6, roundedShape);
    // The random shapes show six cycles because each cycle holds just one level; the periodic ones
    // repeat exactly, so two are enough.
    const auto cycles = roundedShape >= 5 ? 6.0 : 2.0;
    const auto phase = (double) raw (VondParameters::lfoPhase[i]);
    const auto* unipolarValue = processor.apvts.getRawParameterValue (VondParameters::lfoUnipolar[i].get());
    const bool bipolar = ! (unipolarValue != nullptr && unipolarValue->load() >= 0.5f);
    const auto glide = 0.35 + 0.65 * (double) juce::jlimit (0.0f, 1.0f, raw (VondParameters::lfoSmooth[i]));

    auto n = juce::roundToInt (P.getWidth());
    // Keeps the division by n below valid for a plot without width; the path then has two
    // vertices.
    if (n < 2)
        n = 1;

    juce::Path path;
    path.preallocateSpace (3 * (n + 1));
    for (int step = 0; step <= n; ++step)
    {
        const auto t = (double) step / n;
        const auto x = t * cycles + phase;
        // Using floor rather than truncation keeps f in 0..1 even if the phase makes x negative.
        const auto k = (std::int64_t) std::floor (x);
        const auto f = x - (double) k;
        double v = 0.0;
        switch (shape)
        {
            case 0: v = std::sin (juce::MathConstants<double>::twoPi * f); break;
            case 1: v = 1.0 - 4.0 * std::abs (f - 0.5); break;
            case 2: v = 2.0 * f - 1.0; break;
            case 3: v = 1.0 - 2.0 * f; break;
            case 4: v = f < 0.5 ? 1.0 : -1.0; break;
            case 5: v = cycleHash (k, source); break;
            default:
            {
                // Glides by smoothstep from the previous cycle's level to this one's, then holds.
                // Since glide is at most 1, the level is reached by the end of the cycle and the
                // next one starts from it without a jump. With Smooth at 0, glide is 0.35, so f =
                // 0.175 gives u = 0.5 and a point halfway between the two levels.
                const auto u = juce::jlimit (0.0, 1.0, f / glide);
                const auto q = u * u * (3.0 - 2.0 * u);
                const auto from = (double) cycleHash (k - 1, source);
                v = from + ((double) cycleHash (k, source) - from) * q;
                break;
            }
        }
        // Maps -1..1 to 0..1, so a unipolar shape occupies only the half of the plot above the
        // centre line.
        if (! bipolar)
            v = 0.5 * v + 0.5;
        const juce::Point<float> vertex { P.getX() + (float) t * P.getWidth(), centre - (float) v * amplitude };
        if (step == 0)
            path.startNewSubPath (vertex);
        else
            path.lineTo (vertex);
    }
    return path;
}

void ModSourceScopeDisplay::paint (juce::Graphics& g)
{
    const auto W = (float) juce::jmax (0, getWidth() - 2), H = (float) juce::jmax (0, getHeight() - 2);
    if (W < 24.0f || H < 18.0f)
        return;

    const auto accent = VondModSources::kindColour (source);
    const juce::Rectangle<float> r { 1.0f, 1.0f, W, H };
    g.setColour (VondTheme::themed (juce::Colour (0xff080a14), -1));
    g.fillRoundedRectangle (r, 8.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x4c));
    g.drawRoundedRectangle (r, 8.0f, 1.0f);

    const bool staticMode = isStaticMode();
    const auto plot = plotFor (getWidth(), getHeight());
    auto P = plot.area;
    if (plot.titled)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.setFont (juce::Font (10.0f, juce::Font::bold));
        g.drawText (VondParameters::internalModSourceName (source).toUpperCase() + (staticMode ? " SHAPE" : " WAVEFORM"),
                    plot.title.toNearestInt(), juce::Justification::centredLeft, true);
    }

    const auto centre = P.getY() + P.getHeight() / 2.0f;
    // Slightly under half the height, so full-scale peaks keep 3 % of the height clear of the
    // plot's edge: about 2 px of 68.
    const auto amplitude = 0.47f * P.getHeight();
    if (P.getWidth() > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1c));
        // Rounding y to a whole pixel keeps the 1 px guide lines crisp; the two fainter ones mark
        // half of full scale.
        g.fillRect (juce::Rectangle<float> (P.getX(), (float) juce::roundToInt (centre), P.getWidth(), 1.0f));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x0b));
        g.fillRect (juce::Rectangle<float> (P.getX(), (float) juce::roundToInt (centre - amplitude / 2.0f), P.getWidth(), 1.0f));
        g.fillRect (juce::Rectangle<float> (P.getX(), (float) juce::roundToInt (centre + amplitude / 2.0f), P.getWidth(), 1.0f));
    }

    const auto path = staticMode ? staticShape (P, centre, amplitude)
                                 : makeTrace (history, source, P, centre, amplitude, windowSeconds (P.getWidth()), 1.5f);

    // Fades the curve in over the first 9 % of the width and out over the last 9 %, so it does not
    // end abruptly at the sides.
    const auto stroke = [&] (juce::uint8 alpha, float width)
    {
        juce::ColourGradient gradient (accent.withAlpha ((juce::uint8) 0), P.getX(), 0.0f,
                                       accent.withAlpha ((juce::uint8) 0), P.getRight(), 0.0f, false);
        gradient.addColour (0.09, accent.withAlpha (alpha));
        gradient.addColour (0.91, accent.withAlpha (alpha));
        g.setGradientFill (gradient);
        g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // The wide, faint pass goes first and forms a glow under the narrow, bright line.
    stroke (0x29, 5.0f);
    stroke (0xf2, 1.7f);
}
