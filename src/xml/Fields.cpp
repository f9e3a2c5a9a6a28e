/*
 * Turns text and stored values into numbers and switches without throwing, giving nothing when a
 * value does not fit. Text goes through one trimming step and then std::from_chars, which ignores
 * the locale. The readers of stored values branch on the type held and send strings to the text
 * parsers; the switch reader builds on the integer reader.
 */
#include "xml/Fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace VondXml
{
namespace
{
// The trimmed text with one leading '+' removed; std::from_chars takes no '+'.
std::string numberBody (const juce::String& text)
{
    auto body = text.trim().toStdString();
    // "+-3" keeps its plus, so from_chars refuses it instead of reading -3.
    if (body.size() > 1 && body[0] == '+' && body[1] != '-' && body[1] != '+')
        body.erase (0, 1);
    return body;
}
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    const auto body = numberBody (text);
    const auto* end = body.data() + body.size();
    double value = 0.0;
    const auto result = std::from_chars (body.data(), end, value, std::chars_format::general);
    // from_chars stops at the first character it cannot use, so "1.2.3" ends early and fails the
    // end test. It does accept "inf" and "nan", hence the finite test.
    if (body.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<juce::int64> parseInteger (const juce::String& text)
{
    const auto body = numberBody (text);
    const auto* end = body.data() + body.size();
    long long value = 0;
    const auto result = std::from_chars (body.data(), end, value);
    // Tested before the range: on overflow from_chars still passes over all the digits, so an
    // overlong number with trailing letters is refused, not saturated.
    if (body.empty() || result.ptr != end)
        return std::nullopt;
    if (result.ec == std::errc::result_out_of_range)
        return body[0] == '-' ? std::numeric_limits<juce::int64>::lowest() : std::numeric_limits<juce::int64>::max();
    if (result.ec != std::errc())
        return std::nullopt;
    return (juce::int64) value;
}

std::optional<double> readNumber (const juce::var& value)
{
    if (value.isString())
        return parseNumber (value.toString());
    if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
    {
        const auto number = static_cast<double> (value);
        if (std::isfinite (number))
            return number;
    }
    return std::nullopt;
}

std::optional<int> readInteger (const juce::var& value, int lowest, int highest)
{
    std::optional<juce::int64> integer;
    if (value.isString())
        integer = parseInteger (value.toString());
    else if (value.isInt() || value.isInt64() || value.isBool())
        integer = static_cast<juce::int64> (value);
    else if (value.isDouble())
    {
        const auto number = static_cast<double> (value);
        if (! std::isfinite (number) || number != std::trunc (number))
            return std::nullopt;
        // Clamped as a double first, because converting 1e300 straight to int is undefined.
        return (int) juce::jlimit ((double) lowest, (double) highest, number);
    }

    if (! integer)
        return std::nullopt;
    return (int) juce::jlimit ((juce::int64) lowest, (juce::int64) highest, *integer);
}
std::optional<bool> readBool (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("false"))
            return text.equalsIgnoreCase ("true");
    }
    // The clamp keeps zero distinct: 7 becomes 1 and -5 becomes -1, both on.
    if (const auto number = readInteger (value, -1, 1))
        return *number != 0;
    return std::nullopt;
}
} // namespace VondXml
