/*
 * Plays a timed text animation whose state is little more than a text and a start time.
 * showTransmission() sets both and starts the timer; each tick asks for a repaint or ends the run,
 * while paint() works out typed length, cursor and opacity from the elapsed clock time. A late
 * frame therefore skips ahead without stretching the run, and calling showTransmission() midway
 * starts over.
 */
#include "ui/editor/TransmissionOverlay.h"

#include "ui/editor/Transmissions.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

namespace
{
constexpr double charactersPerSecond = 30.0;
constexpr double holdSeconds = 4.0;
constexpr int framePeriodMs = 33;
const juce::String blockCursor = juce::String::charToString ((juce::juce_wchar) 0x258c);
} // namespace

TransmissionOverlay::TransmissionOverlay()
{
    setVisible (false);
    setInterceptsMouseClicks (false, false);
}

int TransmissionOverlay::typedCount (double t, int n) noexcept
{
    return juce::jlimit (0, juce::jmax (0, n), (int) std::trunc (charactersPerSecond * t));
}

double TransmissionOverlay::holdEnd (int n) noexcept
{
    // With 60 characters, typing ends at 2 s and the hold at 6 s; opacity() is 0.5 at 6.5 s and
    // reaches 0 at 7 s, after which timerCallback() hides the overlay.
    return n / charactersPerSecond + holdSeconds;
}

float TransmissionOverlay::opacity (double t, int n) noexcept
{
    return (float) juce::jlimit (0.0, 1.0, holdEnd (n) + 1.0 - t);
}

bool TransmissionOverlay::cursorShown (double t, int n) noexcept
{
    if (typedCount (t, n) < n)
        return true;
    // The blink phase counts from the start of the run, not from the end of typing, so the first
    // blink can be cut short.
    return t < holdEnd (n) && std::fmod (t, 0.8) < 0.4;
}

double TransmissionOverlay::elapsedSeconds() const
{
    return (clock() - startMs) / 1000.0;
}

juce::String TransmissionOverlay::shownText() const
{
    const auto t = elapsedSeconds();
    const int n = text.length();
    return text.substring (0, typedCount (t, n)) + (cursorShown (t, n) ? blockCursor : juce::String());
}

void TransmissionOverlay::showTransmission()
{
    int index = random.nextInt (VondTransmissions::count);
    // A repeat moves on by 1 to count - 1 places, which modulo count cannot land on the same index
    // again.
    if (index == lastIndex)
        index = (index + 1 + random.nextInt (VondTransmissions::count - 1)) % VondTransmissions::count;
    lastIndex = index;
    text = juce::String::fromUTF8 (VondTransmissions::messages[index]);
    startMs = clock();

    setVisible (true);
    toFront (false);
    startTimer (framePeriodMs);
    repaint();
}

void TransmissionOverlay::timerCallback()
{
    if (elapsedSeconds() > holdEnd (text.length()) + 1.0)
    {
        stopTimer();
        setVisible (false);
        return;
    }
    repaint();
}

void TransmissionOverlay::paint (juce::Graphics& g)
{
    const auto t = elapsedSeconds();
    const float a = opacity (t, text.length());
    const int w = getWidth(), h = getHeight();
    // Below 2 pixels either way the inset would give a negative size, so the box is left empty.
    const auto box = w < 2 || h < 2 ? juce::Rectangle<float>() : juce::Rectangle<float> (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f);

    const auto fill = VondTheme::themed (juce::Colour (0xf0070a18), -1);
    g.setColour (fill.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (fill.getAlpha() * a))));
    g.fillRoundedRectangle (box, 8.0f);

    const auto magenta = VondTheme::themed (juce::Colour (0xffff4fd8), 2);
    g.setColour (magenta.withAlpha ((juce::uint8) juce::roundToInt (255.0f * juce::jlimit (0.0f, 1.0f, 0.55f * a))));
    g.drawRoundedRectangle (box, 8.0f, 1.2f);

    g.setColour (magenta.withAlpha ((juce::uint8) juce::roundToInt (255.0f * a)));
    g.setFont (juce::Font (19.0f, juce::Font::bold));
    g.drawFittedText (shownText(), 19, 9, w - 38, h - 18, juce::Justification::centredLeft, 2, 0.8f);
}
