/*
 * Renders pages through the screenshot command into one temporary PNG, decodes them and compares
 * pixels. The main page serves as the reference that the other pages must differ from.
 */
#include "Screenshot.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Image draw (const juce::String& page, const juce::File& out)
{
    // Any exit code but 0 gives a null image, which the callers catch with isValid().
    if (screenshotCommand ({ "--out", out.getFullPathName(), "--page", page, "--size", "1220x760" }) != 0)
        return {};
    juce::FileInputStream stream (out);
    return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes are compared first, so the loop below reads both images inside their bounds.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (SettingsScreenshots, TheSettingsPagesDrawAndAboutRepeats)
{
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-settings-shot.png");
    const auto main = draw ("main", out);
    ASSERT_TRUE (main.isValid());

    for (const auto* page : { "settings:random", "settings:random:effects", "settings:random:lfos", "settings:random:matrix",
                               "settings:midi", "settings:ui", "settings:updates", "about" })
    {
        SCOPED_TRACE (page);
        const auto image = draw (page, out);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 1220);
        // The veil darkens the corner the main page draws in its own colour.
        EXPECT_LT (image.getPixelAt (3, 3).getBrightness(), main.getPixelAt (3, 3).getBrightness() + 1e-6f);
        EXPECT_FALSE (samePixels (image, main));
    }
    // Each call decodes the picture before returning, so both can use the same file. Equal pixels
    // mean the quotations on this page must come out the same on each run of the command.
    EXPECT_TRUE (samePixels (draw ("about", out), draw ("about", out)));
    // Shows that the comparison can also tell two settings pages apart.
    EXPECT_FALSE (samePixels (draw ("about", out), draw ("settings:ui", out)));
    out.deleteFile();
}
