// The drawing half of MidiLearnClient: it needs the theme, which lives above the MIDI table.

#include "midi/MidiLearnClient.h"

#include "processor/PluginProcessor.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
juce::uint8 alphaOf (double opacity)
{
    // Rounds to the nearest step before clamping: 0.55 gives 140.25 and so 140. The clamp keeps an
    // opacity outside 0..1 from wrapping round in the cast to eight bits.
    return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (255.0 * opacity));
}

constexpr juce::uint32 learnAccent = 0xFFFF3FD0;
constexpr juce::uint32 badgeFill = 0xEE0B0B10;
constexpr double pulseHz = 1.4;
} // namespace

// Draws in one of two states. A control being learnt gets a pulsing shape and the badge "MIDI?",
// even if it already has a mapping; one that is merely mapped gets just the badge with its
// controller. With neither, nothing is painted.
void MidiLearnClient::paintMidiLearnOverlay (juce::Graphics& g, juce::Rectangle<float> area, bool rotary) const
{
    if (parameterIndex < 0)
        return;
    const int learning = processor.currentMidiLearnParameter();

    std::optional<VondMidiCc::Slot> found;
    // The lowest matching slot wins, because the loop stops once found is set. A slot with a
    // negative cc is passed over even if its target matches.
    for (int slot = 0; slot < VondMidiCc::numSlots && ! found; ++slot)
    {
        const auto s = processor.midiCc.getSlot (slot);
        if (s.cc >= 0 && s.target == parameterIndex)
            found = s;
    }

    const auto accent = VondTheme::themed (juce::Colour (learnAccent), VondTheme::magenta);
    const bool armedHere = learning == parameterIndex;
    if (! found && ! armedHere)
        return;
    const bool lit = found ? found->enabled : true;

    juce::String badge;
    if (armedHere)
    {
        const double seconds = juce::Time::getMillisecondCounterHiRes() / 1000.0;
        // u swings between 0 and 1 about 1.4 times a second. It comes from the clock, not from
        // stored state, so controls painted at the same moment share one phase.
        const double u = 0.5 + 0.5 * std::sin (juce::MathConstants<double>::twoPi * pulseHz * seconds);

        juce::Path shape;
        double fillOpacity;
        if (rotary)
        {
            // The circle is 10 px smaller than the shorter side, and the floor of 0 stops a tiny
            // control from giving a negative diameter.
            const float diameter = juce::jmax (juce::jmin (area.getWidth(), area.getHeight()) - 10.0f, 0.0f);
            shape.addEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (area.getCentre()));
            fillOpacity = 0.10 + 0.16 * u;
        }
        else
        {
            shape.addRoundedRectangle (area.getX() + 1.5f, area.getY() + 1.5f, juce::jmax (area.getWidth() - 3.0f, 0.0f),
                                       juce::jmax (area.getHeight() - 3.0f, 0.0f), 5.0f);
            fillOpacity = 0.06 + 0.10 * u;
        }
        g.setColour (accent.withAlpha (alphaOf (fillOpacity)));
        g.fillPath (shape);

        juce::Path dashed;
        const float dashes[] { 5.0f, 4.0f };
        juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
        // The result is the outline of the dashes, 5 px on and 4 px off, which is why it is filled
        // below and not stroked.
        stroke.createDashedStroke (dashed, shape, dashes, 2);
        g.setColour (accent.withAlpha (alphaOf (0.55 + 0.45 * u)));
        g.fillPath (dashed);
        badge = "MIDI?";
    }
    else
    {
        // found holds a slot here: the early return above has dealt with the case of no mapping
        // and no learning.
        badge = found->cc == VondMidiCc::pitchBendCode ? juce::String ("PB") : "CC" + juce::String (found->cc);
    }

    const juce::Font font (9.5f, juce::Font::bold);
    const float w = (float) font.getStringWidthFloat (badge) + 8.0f, h = 13.0f;
    // The badge sits at the top right. If it is wider than the area, it starts at the left edge
    // and runs over on the right.
    const juce::Rectangle<float> box (juce::jmax (area.getRight() - w - 1.0f, area.getX()), area.getY() + 1.0f, w, h);
    const auto ink = accent.withAlpha ((juce::uint8) (armedHere || lit ? 0xEB : 0x63));

    g.setColour (VondTheme::themed (juce::Colour (badgeFill)));
    g.fillRoundedRectangle (box, 6.0f);
    g.setColour (ink);
    g.drawRoundedRectangle (box, 6.0f, 1.0f);
    g.setFont (font);
    g.drawText (badge, box, juce::Justification::centred, false);
}
