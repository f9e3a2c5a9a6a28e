#pragma once

// The text functions the controls install on sliders: the number-and-suffix pair of the
// parameter sliders, note entry for frequencies, the indexed-choice pair and the capture-length
// pair. Pure functions of their input; message thread (they are installed on sliders).

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondValueText
{
// The value with that many decimals (0 or less: the shortest general form of at most six
// significant digits); above 0 decimals, trailing zeros go while the text does not end in ".0".
// The suffix follows unchanged.
juce::String formatValue (double value, int decimals, const juce::String& suffix);

// A decimal number read from the start of the text (blanks, sign, digits, point, exponent; the
// first other character ends it); no number, or one that is not finite, reads 0.
double readLeadingNumber (const juce::String& text);

// C's atoi without overflow: blanks, sign, digits; saturates at the int range; none gives 0.
int readLeadingInteger (const juce::String& text);
} // namespace VondValueText

namespace VondNoteEntry
{
// A note name (A4, Eb3, c#-1: letter, optional # or b, octave; MIDI notes 0..127) as its
// frequency in Hz, or a finite number as typed; anything else gives the fallback.
double frequencyFromText (const juce::String& text, double fallback);
} // namespace VondNoteEntry

// A slider over choice indices that shows the labels; typed text matches a label (any case) or
// reads as an index.
void configureIndexedChoiceSlider (juce::Slider& slider, const juce::StringArray& labels, bool editable);

// The capture length in beat units (-3..16): "1/16", "1/8", "1/4", "1/2", then whole beats.
void configureBeatRepeaterCaptureSlider (juce::Slider& slider);
void configureBeatRepeaterCaptureText (juce::Slider& slider);
