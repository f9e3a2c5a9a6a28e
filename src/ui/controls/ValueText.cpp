/*
 * Converts between slider values and the text in their boxes. The configure functions install two
 * lambdas on a slider, one for each direction, and call updateText afterwards so the box shows the
 * new form at once. Typed text is compared with the known labels first and otherwise read by
 * readLeadingInteger, then held in range. Note entry works on its own and returns a frequency or
 * the caller's fallback.
 */
#include "ui/controls/ValueText.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace VondValueText
{
juce::String formatValue (double value, int decimals, const juce::String& suffix)
{
    juce::String text;
    if (decimals <= 0)
    {
        std::ostringstream stream;   // the default stream form: six significant digits
        stream << value;
        text = stream.str();
    }
    else
    {
        // With 3 decimals 1.5 is first 1.500 and then 1.5, while 2 is 2.000 and stops at 2.0.
        text = juce::String (value, decimals);
        if (text.containsChar ('.'))
            while (text.endsWithChar ('0') && ! text.endsWith (".0"))
                text = text.dropLastCharacters (1);
    }
    return text + suffix;
}

double readLeadingNumber (const juce::String& text)
{
    const double value = text.getDoubleValue();
    return std::isfinite (value) ? value : 0.0;
}

int readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (p.isWhitespace())
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    long long value = 0;
    while (p.isDigit())
    {
        value = value * 10 + (p.getAndAdvance() - '0');
        // Stopping one past the int maximum keeps the next multiplication from overflowing and
        // still lets a negative text reach the int minimum. 99999999999 ends as 2147483647 and
        // -99999999999 as -2147483648.
        if (value > (long long) std::numeric_limits<int>::max() + 1)
            value = (long long) std::numeric_limits<int>::max() + 1;
    }
    if (negative)
        value = -value;
    return (int) juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}
} // namespace VondValueText

namespace VondNoteEntry
{
double frequencyFromText (const juce::String& text, double fallback)
{
    const auto s = text.trim().toUpperCase();
    if (s.isEmpty())
        return fallback;

    const auto letter = s[0];
    if (letter < 'A' || letter > 'G')
    {
        const double value = s.getDoubleValue();
        return std::isfinite (value) ? value : fallback;
    }

    // Semitones above C, indexed by letter. A4 gives 9 + 48 + 12 = 69 and so 440 Hz; Eb3 gives 4 -
    // 1 + 36 + 12 = 51, about 155.6 Hz.
    static constexpr int semitones[] { 9, 11, 0, 2, 4, 5, 7 };   // A B C D E F G
    int semitone = semitones[letter - 'A'];
    int restStart = 1;
    if (s.length() >= 2 && s[1] == '#')
    {
        ++semitone;
        restStart = 2;
    }
    else if (s.length() >= 2 && s[1] == 'B')
    {
        // The text is in upper case by now, so a B after the letter means flat: bb3 is note 10 +
        // 36 + 12 = 58.
        --semitone;
        restStart = 2;
    }

    const auto rest = s.substring (restStart);
    // A letter without an octave gives the fallback.
    if (rest.isEmpty() || ! (juce::CharacterFunctions::isDigit (rest[0]) || rest[0] == '-'))
        return fallback;
    for (int i = 1; i < rest.length(); ++i)
        if (! juce::CharacterFunctions::isDigit (rest[i]))
            return fallback;

    // At most a few digits can give a note in range; longer octaves are out of range anyway.
    if (rest.length() > 4)
        return fallback;
    // A lone minus counts as octave 0.
    const int octave = rest == "-" ? 0 : rest.getIntValue();
    const int note = semitone + 12 * octave + 12;
    if (note < 0 || note > 127)
        return fallback;
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}
} // namespace VondNoteEntry

void configureIndexedChoiceSlider (juce::Slider& slider, const juce::StringArray& labels, bool editable)
{
    slider.setNumDecimalPlacesToDisplay (0);
    // The labels are captured by value, so the slider does not depend on the caller's array.
    slider.textFromValueFunction = [labels] (double value)
    {
        if (labels.isEmpty() || ! std::isfinite (value))
            return labels.isEmpty() ? juce::String() : labels[0];
        // The value is limited before the cast because converting a double outside the int range
        // is undefined.
        const int index = juce::jlimit (0, labels.size() - 1, (int) std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, value)));
        return labels[index];
    };
    slider.valueFromTextFunction = [labels] (const juce::String& text)
    {
        const auto t = text.trim();
        // Labels win over indices: with labels 1, 2 and 4, typing 2 selects index 1. Text that
        // matches no label and holds no leading number selects index 0.
        for (int i = 0; i < labels.size(); ++i)
            if (labels[i].equalsIgnoreCase (t))
                return (double) i;
        return (double) juce::jlimit (0, juce::jmax (0, labels.size() - 1), VondValueText::readLeadingInteger (t));
    };
    slider.setTextBoxIsEditable (editable);
    slider.updateText();
}

void configureBeatRepeaterCaptureText (juce::Slider& slider)
{
    slider.textFromValueFunction = [] (double value)
    {
        if (! std::isfinite (value))
            value = 0.0;
        const int v = (int) std::nearbyint (juce::jlimit (-1.0e6, 16.0, value));
        if (v <= -3) return juce::String ("1/16");
        if (v == -2) return juce::String ("1/8");
        if (v == -1) return juce::String ("1/4");
        if (v == 0) return juce::String ("1/2");
        return juce::String (v);
    };
    slider.valueFromTextFunction = [] (const juce::String& text)
    {
        const auto t = text.trim();
        if (t == "1/16") return -3.0;
        if (t == "1/8") return -2.0;
        if (t == "1/4") return -1.0;
        if (t == "1/2" || t == "0.5") return 0.0;
        // Other text counts by its leading integer, so 0 and 1/32 both give 1, and 20 gives 16.
        return (double) juce::jlimit (1, 16, VondValueText::readLeadingInteger (t));
    };
    slider.updateText();
}

void configureBeatRepeaterCaptureSlider (juce::Slider& slider)
{
    slider.setNumDecimalPlacesToDisplay (0);
    configureBeatRepeaterCaptureText (slider);
    slider.setTextBoxIsEditable (true);
}
