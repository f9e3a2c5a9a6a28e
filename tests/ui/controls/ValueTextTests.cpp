// The text functions of the controls and the help sentences: pure tables.

#include "ui/controls/HelpTexts.h"
#include "ui/controls/ParameterCombo.h"
#include "ui/controls/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// Differs from every number the rows can parse to, including the 0.0 of "H4" and the negative
// "-5", so a returned fallback cannot pass for a reading.
constexpr double fallback = -777.0;
}

TEST (NoteEntry, NoteNamesAndNumbersBecomeFrequencies)
{
    // Notes are equal-tempered from A4 = 440: C4 lies nine semitones lower, 440 x 2^(-9/12) =
    // 261.6256. Accidentals may cross the octave, so "Cb4" is B3 and "B#4" is C5. A lone minus
    // reads as octave 0, giving 27.5 for "A-", and the second B of "BB3" is a flat. G9 is the
    // highest note taken; "G#9", one semitone up, falls back. Text that is not a note is read as a
    // leading number, so "1.5K" gives 1.5.
    const struct
    {
        const char* text;
        double hz;
    } rows[] {
        { "A4", 440.0 }, { "a4", 440.0 }, { "A04", 440.0 }, { " A4 ", 440.0 }, { "C4", 261.6256 }, { "C-1", 8.1758 },
        { "A-1", 13.75 }, { "A-", 27.5 }, { "G9", 12543.854 }, { "F#9", 11839.8215 }, { "A#4", 466.1638 },
        { "Bb3", 233.0819 }, { "BB3", 233.0819 }, { "Eb4", 311.127 }, { "Cb4", 246.9417 }, { "E#4", 349.2282 },
        { "B#4", 523.2511 }, { "B4", 493.8833 }, { "440", 440.0 }, { "1E3", 1000.0 }, { "1.5K", 1.5 }, { "H4", 0.0 },
        { "-5", -5.0 },
        // Not a note and not a finite number: the fallback.
        { "G#9", fallback }, { "C10", fallback }, { "A", fallback }, { "BB", fallback }, { "B#", fallback },
        { "A 4", fallback }, { "A+4", fallback }, { "A4 Hz", fallback }, { "", fallback }, { "   ", fallback },
        { "INF", fallback }, { "nan", fallback }, { "1e999", fallback }, { "C99999999999", fallback },
    };
    for (const auto& row : rows)
    {
        const double got = VondNoteEntry::frequencyFromText (row.text, fallback);
        // The slack is 0.1 % for larger values, far less than the 6 % between semitones, and 0.001
        // around zero.
        EXPECT_NEAR (got, row.hz, 1.0e-3 * std::max (1.0, std::abs (row.hz))) << '"' << row.text << '"';
    }
}

TEST (SliderText, ParameterValuesShowDecimalsAndSuffix)
{
    // Trailing zeros go, but one decimal stays when decimals are asked for: 3.0 with two gives
    // "3.0", while 440 with none has no point. Six significant digits are kept, so 1234567 turns
    // to exponent form.
    const struct
    {
        double value;
        int decimals;
        const char* suffix;
        const char* text;
    } rows[] {
        { 3.0, 2, "", "3.0" }, { 10.0, 1, "", "10.0" }, { 440.0, 0, "", "440" }, { 2.5, 2, " Hz", "2.5 Hz" },
        { 2.0, 2, " Hz", "2.0 Hz" }, { 1.25, 2, " Hz", "1.25 Hz" }, { 1234567.0, 0, "", "1.23457e+06" },
        { 0.125, -3, " s", "0.125 s" }, { -4.5, 3, " dB", "-4.5 dB" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (VondValueText::formatValue (row.value, row.decimals, row.suffix), row.text) << row.value;

    // Leading spaces are skipped, the exponent is read and the rest is dropped: "  -3.5e1x" is
    // -3.5 x 10 = -35. Text without a finite number gives 0.
    const struct
    {
        const char* text;
        double value;
    } typed[] { { "12 Hz", 12.0 }, { "  -3.5e1x", -35.0 }, { "Hz", 0.0 }, { "", 0.0 }, { "nan", 0.0 },
                { "inf", 0.0 }, { "1e999", 0.0 } };
    for (const auto& row : typed)
        EXPECT_EQ (VondValueText::readLeadingNumber (row.text), row.value) << '"' << row.text << '"';
}

TEST (SliderText, IndexedChoicesAndCaptureLengths)
{
    juce::StringArray labels;
    // Index 7 alone has a label that looks like a number, to test which reading wins.
    for (int i = 0; i < 24; ++i)
        labels.add (i == 7 ? juce::String ("1/8T") : "L" + juce::String (i));

    juce::Slider choice;
    choice.setRange (0.0, 23.0, 1.0);
    configureIndexedChoiceSlider (choice, labels, false);
    EXPECT_FALSE (choice.isTextBoxEditable());
    // The label is matched first and without regard to case; read as a number, this text would
    // start with 1.
    EXPECT_EQ (choice.getValueFromText ("1/8t"), 7.0);
    // Matches no label, so it is taken as an index and held to the last one, 23.
    EXPECT_EQ (choice.getValueFromText ("30"), 23.0);
    EXPECT_EQ (choice.getValueFromText ("-4"), 0.0);
    // 23.5 rounds to the even 24, which is then held to 23.
    EXPECT_EQ (choice.getTextFromValue (23.5), "L23");
    EXPECT_EQ (choice.getTextFromValue (6.5), "L6");   // halves round to even
    EXPECT_EQ (choice.getTextFromValue (-2.0), "L0");

    // Positions 1 to 16 stand for themselves, and -3 to 0 stand for 1/16, 1/8, 1/4 and 1/2. Values
    // are rounded and held to the range before they are turned into text: 16.4 shows "16" and -5
    // shows "1/16".
    juce::Slider capture;
    capture.setRange (-3.0, 16.0, 1.0);
    configureBeatRepeaterCaptureSlider (capture);
    EXPECT_TRUE (capture.isTextBoxEditable());
    const struct
    {
        double value;
        const char* text;
    } shown[] { { 16.4, "16" }, { 17.0, "16" }, { -5.0, "1/16" }, { -2.0, "1/8" }, { -1.0, "1/4" }, { 0.0, "1/2" },
                { 0.5, "1/2" }, { 3.0, "3" } };
    for (const auto& row : shown)
        EXPECT_EQ (capture.getTextFromValue (row.value), row.text) << row.value;

    // Typed text means a length, not a slider position: "-3" gives 1 and not the position of 1/16,
    // while "0.5" finds position 0, the half. Unknown fractions and words also give 1.
    const struct
    {
        const char* text;
        double value;
    } typed[] { { "-3", 1.0 }, { "20", 16.0 }, { "1/3", 1.0 }, { "beats", 1.0 }, { "1/16", -3.0 }, { "1/8", -2.0 },
                { "1/4", -1.0 }, { "1/2", 0.0 }, { "0.5", 0.0 }, { " 4 ", 4.0 } };
    for (const auto& row : typed)
        EXPECT_EQ (capture.getValueFromText (row.text), row.value) << '"' << row.text << '"';
}

TEST (DivisionSort, LengthsInBeats)
{
    // A quarter counts as 1 beat and a bar as 4. T takes two thirds and D one and a half: "1/8T"
    // is 0.5 x 2/3 = 0.333333 and "2 BARS D" is 8 x 1.5 = 12. A trailing point is not a dotted
    // mark, so "1/16." stays 0.25. Text without a usable length gives 1.0e12, which puts it after
    // every real division when sorting.
    const struct
    {
        const char* text;
        double beats;
    } rows[] {
        { "1/128", 0.03125 }, { "1/64T", 0.041667 }, { "1/64", 0.0625 }, { "1/32T", 0.083333 }, { "1/64D", 0.09375 },
        { "1/32", 0.125 }, { "1/16T", 0.166667 }, { "1/32D", 0.1875 }, { "1/16", 0.25 }, { "1/8T", 0.333333 },
        { "1/16D", 0.375 }, { "1/8", 0.5 }, { "1/4T", 0.666667 }, { "1/8D", 0.75 }, { "1/4", 1.0 }, { "1/2T", 1.333333 },
        { "1/4D", 1.5 }, { "1/2", 2.0 }, { "1/1T", 2.666667 }, { "1/2D", 3.0 }, { "1/1", 4.0 }, { "1 BAR", 4.0 },
        { "2 BARS T", 5.333333 }, { "1/1D", 6.0 }, { "2 BARS", 8.0 }, { "2 BARS D", 12.0 }, { "4 BARS", 16.0 },
        { "1/16.", 0.25 }, { " 1/8t ", 0.333333 }, { "FREE", 1.0e12 }, { "0/4", 1.0e12 }, { "1/0", 1.0e12 },
    };
    for (const auto& row : rows)
        EXPECT_NEAR (musicalDivisionBeats (row.text), row.beats, 1.0e-5 * std::max (1.0, row.beats)) << row.text;
}

TEST (HelpTexts, CaptionsFindTheirSentence)
{
    // Lookup ignores case and outer spaces but not inner ones: "DECEL/ACCEL" misses the row that
    // "Decel / Accel" finds. A miss builds a general sentence from the caption in upper and then
    // lower case, even for an empty caption.
    const struct
    {
        const char* caption;
        const char* startsWith;
    } rows[] {
        { " pre-delay ", "Pre-Delay " },
        { "Mix", "Mix sets the balance between the dry input and processed effect signal." },
        { "LOW-MID X-OVER", "Low-Mid X-Over sets the 24 dB/octave crossover" },
        { "MID-HIGH X-OVER", "Mid-High X-Over " },
        { "Decel / Accel", "Decel / Accel bends Time Slicer progression" },
        { "Foo Bar", "FOO BAR controls the foo bar setting for this processor." },
        { "", " controls the  setting for this processor." },
        { "DECEL/ACCEL", "DECEL/ACCEL controls the decel/accel setting for this processor." },
        { "MIX  LEVEL", "MIX  LEVEL controls the mix  level setting" },
    };
    for (const auto& row : rows)
        EXPECT_TRUE (parameterExplanation (row.caption).startsWith (row.startsWith))
            << '"' << row.caption << "\" gave: " << parameterExplanation (row.caption);
}

TEST (HelpTexts, EveryRowIsAUniqueKeyWithItsOwnSentence)
{
    const auto& table = parameterHelpTable();
    // A fixed count, so adding or removing a help row means changing this number as well.
    ASSERT_EQ (table.size(), 116u);

    std::set<juce::String> keys;
    for (const auto& [key, sentence] : table)
    {
        const juce::String k (key);
        // The sentences are wrapped as UTF-8 because juce::String expects plain ASCII from a bare
        // char pointer.
        const auto s = juce::String (juce::CharPointer_UTF8 (sentence));
        const auto explained = parameterExplanation (k);
        EXPECT_TRUE (keys.insert (k).second) << "repeated key " << k;
        // Going through the lookup proves that each row can be reached by its own key, and not
        // just that it is in the table.
        EXPECT_EQ (explained, s) << k;
        EXPECT_TRUE (s.endsWithChar ('.')) << k;
        // These words belong to the general sentence, so a row containing them would look like a
        // failed lookup.
        EXPECT_FALSE (s.contains ("setting for this processor")) << k;
        // The sentence names its caption first ("In STEP mode Gate Length ..." names it later).
        const auto words = s.startsWith ("In STEP mode ") ? s.fromFirstOccurrenceOf ("mode ", false, false) : s;
        EXPECT_TRUE (words.startsWithIgnoreCase (k)) << k << ": " << s;
    }
}
