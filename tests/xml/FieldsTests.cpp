// Strict field readers: a field reads only when its whole text is one number.

#include "xml/Fields.h"

#include <gtest/gtest.h>

#include <limits>

// Each text goes through both parsers, since the integer reader is the narrower one: "0.5" and
// "1e9" read as numbers but give no integer.
TEST (Fields, NumbersReadOnlyWhenTheWholeTextIsOneFiniteNumber)
{
    struct Case { const char* text; std::optional<double> number; std::optional<juce::int64> integer; };
    // Outer spaces and a single sign are accepted, while a second sign, a second point or trailing
    // characters refuse the whole text. A double overflow such as "1e400" gives nothing, but an
    // integer beyond 64 bits saturates at the nearest limit.
    const Case cases[] {
        { "0.5", 0.5, std::nullopt },
        { " -3 ", -3.0, -3 },
        { "+2", 2.0, 2 },
        { "1e-05", 1.0e-5, std::nullopt },
        { "12", 12.0, 12 },
        { "--3", std::nullopt, std::nullopt },
        { "+-3", std::nullopt, std::nullopt },
        { "1.2.3", std::nullopt, std::nullopt },
        { "1e5e5", std::nullopt, std::nullopt },
        { "3-", std::nullopt, std::nullopt },
        { "9x", std::nullopt, std::nullopt },
        { "1e9", 1.0e9, std::nullopt },
        { "nan", std::nullopt, std::nullopt },
        { "inf", std::nullopt, std::nullopt },
        { "1e400", std::nullopt, std::nullopt },
        { "0x10", std::nullopt, std::nullopt },
        { "", std::nullopt, std::nullopt },
        { "4294967295", 4294967295.0, 4294967295 },
        { "99999999999999999999", 1.0e20, std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999", -1.0e20, std::numeric_limits<juce::int64>::lowest() },
    };
    for (const auto& c : cases)
    {
        // Comparing optionals keeps a refused text distinct from one that reads as zero.
        EXPECT_EQ (VondXml::parseNumber (c.text), c.number) << "'" << c.text << "'";
        EXPECT_EQ (VondXml::parseInteger (c.text), c.integer) << "'" << c.text << "'";
    }
}

// Out-of-range integers clamp to the limits passed in, here 0 to 23; values that are not whole
// numbers give nothing instead of being rounded.
TEST (Fields, StoredIntegersClampAndOtherKindsDoNotRead)
{
    struct Case { const char* name; juce::var value; std::optional<int> expected; };
    // The large values catch narrowing before the clamp: cut to 32 bits, 4294967295 would become
    // -1 and clamp to 0, and 1 << 40 would become 0, where 23 is expected.
    const Case cases[] {
        { "text", "7", 7 },
        { "text above", "4294967295", 23 },
        { "text below", "-5", 0 },
        { "exponent text", "1e9", std::nullopt },
        { "nan text", "nan", std::nullopt },
        { "int", 30, 23 },
        { "int64", (juce::int64) 1 << 40, 23 },
        { "whole double", 3.0, 3 },
        { "fraction", 3.5, std::nullopt },
        { "nan", std::numeric_limits<double>::quiet_NaN(), std::nullopt },
        { "void", juce::var(), std::nullopt },
        { "array", juce::Array<juce::var> { 1 }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VondXml::readInteger (c.value, 0, 23), c.expected) << c.name;

    EXPECT_EQ (VondXml::readNumber ("0.25"), 0.25);
    EXPECT_EQ (VondXml::readNumber (2), 2.0);
    // An infinity already stored as a double is refused too, not just one spelled as text.
    EXPECT_EQ (VondXml::readNumber (std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ (VondXml::readNumber ("0.3x"), std::nullopt);

    EXPECT_EQ (VondXml::readBool ("True"), true);
    EXPECT_EQ (VondXml::readBool ("0"), false);
    // Any nonzero integer counts as true, negative or stored as text included.
    EXPECT_EQ (VondXml::readBool (7), true);
    EXPECT_EQ (VondXml::readBool ("-3"), true);
    // Exponent text is refused here just as it is for integers.
    EXPECT_EQ (VondXml::readBool ("1e9"), std::nullopt);
    EXPECT_EQ (VondXml::readBool ("yes"), std::nullopt);
}
