/*
 * Decides how large the editor window may be and keeps its size in a small text file. limitsFor()
 * is the base: the minimum test, the fitting and the startup choice all take their ranges from it.
 * At startup a size read by readSizeFile() goes through startupSize(), which picks a candidate and
 * passes it to fitToMode(), so text from the file needs no range check while parsing.
 */
#include "ui/editor/WindowSize.h"

#include <cmath>
#include <limits>

namespace VondWindowSize
{
namespace
{
constexpr int processorMinWidth = 1220, processorMinHeight = 760;
constexpr int processorMaxWidth = 2200, processorMaxHeight = 1500;
constexpr juce::Point<int> defaultSize { 1560, 940 };
constexpr juce::int64 maxSizeFileBytes = 4096;

ModeLimits zoomLimits (int designWidth, int designHeight, double zoomMin, double zoomMax) noexcept
{
    return { designWidth, designHeight,
             (int) std::lround (designWidth * zoomMin), (int) std::lround (designHeight * zoomMin),
             (int) std::lround (designWidth * zoomMax), (int) std::lround (designHeight * zoomMax) };
}

// atoi without its overflow: leading white space, an optional sign, digits; no digits is 0.
int readInteger (const juce::String& token) noexcept
{
    auto p = token.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Capping at every digit keeps value at or below the int maximum, so the next
        // multiplication by 10 fits in 64 bits however long the digit run is.
        value = juce::jmin<juce::int64> (value * 10 + (p.getAndAdvance() - '0'), std::numeric_limits<int>::max());
    }
    return (int) (negative ? -value : value);
}
} // namespace

ScalingMode modeFromSetting (int scalingMode) noexcept
{
    return (ScalingMode) juce::jlimit (0, 2, scalingMode);
}

ModeLimits limitsFor (ScalingMode mode) noexcept
{
    switch (mode)
    {
        case ScalingMode::compact: return zoomLimits (1220, 760, 0.75, 2.0);
        case ScalingMode::relaxed: return zoomLimits (1560, 940, 0.6, 1.6);
        case ScalingMode::classic: break;
    }
    // The zero design size makes zooms() false, which lets fitToMode() clamp width and height
    // independently.
    return { 0, 0, processorMinWidth, processorMinHeight, processorMaxWidth, processorMaxHeight };
}

bool meetsMinimum (ScalingMode mode, juce::Point<int> size) noexcept
{
    const auto limits = limitsFor (mode);
    return size.x >= limits.minWidth && size.y >= limits.minHeight;
}

juce::Point<int> fitToMode (ScalingMode mode, juce::Point<int> size) noexcept
{
    const auto limits = limitsFor (mode);
    const int w = juce::jlimit (limits.minWidth, limits.maxWidth, size.x);
    if (! limits.zooms())
        return { w, juce::jlimit (limits.minHeight, limits.maxHeight, size.y) };

    // Nearest integer, halves to even (the default rounding mode).
    const auto derived = (int) std::nearbyint ((double) w * limits.designHeight / limits.designWidth);
    return { w, juce::jlimit (limits.minHeight, limits.maxHeight, derived) };
}

juce::Point<int> clampForProcessor (juce::Point<int> size) noexcept
{
    // These limits differ from the zoom modes' own: a compact window of 915 x 570 is valid there
    // but becomes 1220 x 760 here.
    return { juce::jlimit (processorMinWidth, processorMaxWidth, size.x),
             juce::jlimit (processorMinHeight, processorMaxHeight, size.y) };
}

std::optional<juce::Point<int>> parseSizeText (const juce::String& text)
{
    juce::StringArray tokens;
    tokens.addTokens (text, "x, \t\r\n", {});
    tokens.removeEmptyStrings (true);
    if (tokens.size() < 2)
        return std::nullopt;
    // Tokens without digits read as 0 and still yield a size, so callers must clamp the result as
    // startupSize() does.
    return juce::Point<int> { readInteger (tokens[0]), readInteger (tokens[1]) };
}

juce::String formatSizeText (juce::Point<int> size)
{
    return juce::String (size.x) + " x " + juce::String (size.y);
}

juce::Point<int> startupSize (ScalingMode mode, juce::Point<int> processorSize,
                              const std::optional<juce::Point<int>>& fileSize) noexcept
{
    const auto limits = limitsFor (mode);
    auto size = defaultSize;
    if (meetsMinimum (mode, processorSize))
        size = { juce::jmin (processorSize.x, limits.maxWidth), juce::jmin (processorSize.y, limits.maxHeight) };
    else if (fileSize.has_value())
        size = { juce::jlimit (limits.minWidth, limits.maxWidth, fileSize->x),
                 juce::jlimit (limits.minHeight, limits.maxHeight, fileSize->y) };
    // The default and the processor's size are fitted too. In compact mode 1560 x 940 opens at
    // 1560 x 972, and a processor size of 2000 x 1000 at 2000 x 1246: its height counts only in
    // the minimum test.
    return fitToMode (mode, size);
}

juce::File editorSizeFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VondMurv");
    folder.createDirectory();
    return folder.getChildFile ("editor-size.txt");
}

std::optional<juce::Point<int>> readSizeFile (const juce::File& file)
{
    // The size check comes before loading, so a large file is never read into memory.
    if (! file.existsAsFile() || file.getSize() > maxSizeFileBytes)
        return std::nullopt;
    return parseSizeText (file.loadFileAsString());
}

void writeSizeFile (const juce::File& file, juce::Point<int> size)
{
    // The text goes to a temporary file first and replaces the target only once fully written, so
    // a failed write leaves the previous size in place.
    juce::TemporaryFile temporary (file);
    if (temporary.getFile().replaceWithText (formatSizeText (size), false, false, nullptr))
        temporary.overwriteTargetFileWithTemporary();
}
} // namespace VondWindowSize
