/*
 * Runs the screenshot and component tree commands in-process and checks their exit codes, pictures
 * and listings. A screenshot test passes command-line arguments, reads the written PNG back and
 * looks at its size and at chosen pixels. The tree test works on an editor it opened itself and
 * looks lines up by component name. The output picture and the window size file have fixed places
 * on disk that the tests share, so each test has to leave them removed.
 */
#include "Screenshot.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/WindowSize.h"
#include "ui/theme/ColourModel.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Owns the picture's path and deletes the file on destruction, which also covers a test that an
// ASSERT leaves early.
struct Output
{
    ~Output() { file.deleteFile(); }
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-screenshot.png");
};

// Gives an invalid image when the file cannot be opened, so callers check isValid before trusting
// pixels. The stream is closed on return, which leaves the file free for the next write.
juce::Image readPng (const juce::File& file)
{
    juce::FileInputStream stream (file);
    return stream.openedOk() ? juce::PNGImageFormat().decodeImage (stream) : juce::Image();
}
} // namespace

TEST (ScreenshotCommand, DrawsEveryPageAtTheAskedSize)
{
    Output out;
    // A colour of 0 marks a case without an exact expectation; its probe is then checked for
    // darkness.
    struct Case { const char* page; const char* size; int w, h; juce::Point<int> probe; juce::uint32 colour; };
    const Case cases[] = {
        { "main", "1220x760", 1220, 760, { 600, 149 }, 0xff594ca1 },                   // the header's line
        { "presets", "1220x760", 1220, 760, { 600, 5 }, 0 },                           // dimmed by the layer
        { "presets:user", "1560x940", 1560, 940, { 600, 5 }, 0 },
        { "presets:save", "2440x1520", 2440, 1520, { 600, 5 }, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        ASSERT_EQ (screenshotCommand ({ "--out", out.file.getFullPathName(), "--page", c.page, "--size", c.size }), 0);
        const auto image = readPng (out.file);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.w);
        EXPECT_EQ (image.getHeight(), c.h);
        const auto pixel = image.getPixelAt (c.probe.x, c.probe.y);
        // The band's blue is 0x22, or 34. Under 74 % black about 26 % of it remains, near 9, which
        // is below the limit of 0x0c, or 12. Without the layer the probe would read 34 and fail.
        if (c.colour != 0)
            EXPECT_EQ (pixel.getARGB(), c.colour);
        else
            EXPECT_LE (pixel.getBlue(), 0x0c);   // 74 % black over the band's 0xff0a0e22
    }

    // Without --size the editor's own choice: compact 1560 x 972 on a first run.
    ASSERT_EQ (screenshotCommand ({ "--out", out.file.getFullPathName() }), 0);
    const auto image = readPng (out.file);
    EXPECT_EQ (image.getWidth(), 1560);
    EXPECT_EQ (image.getHeight(), 972);
    // Drawing a picture must not record a window size, or a later editor would open at the
    // screenshot's size.
    EXPECT_FALSE (VondWindowSize::editorSizeFile().exists());
}

// Each case breaks one argument: an unknown page, a malformed, zero or negative size, an
// unreadable or missing state, an unknown parameter, and no output path. Each must be refused
// before a picture is written.
TEST (ScreenshotCommand, BadArgumentsExitWith2AndWriteNothing)
{
    Output out;
    const auto state = out.file.getSiblingFile ("vond-not-a-state.vmpreset");
    state.replaceWithText ("nonsense");
    // Puts a known text in the size file, so that a refused command which rewrote or deleted it
    // would be noticed at the end.
    VondWindowSize::editorSizeFile().replaceWithText ("1700 x 1000");

    const std::vector<std::vector<juce::String>> cases {
        { "--out", out.file.getFullPathName(), "--page", "lfo" },
        { "--out", out.file.getFullPathName(), "--size", "1220" },
        { "--out", out.file.getFullPathName(), "--size", "0x760" },
        { "--out", out.file.getFullPathName(), "--size", "-1220x760" },
        { "--out", out.file.getFullPathName(), "--state", state.getFullPathName() },
        { "--out", out.file.getFullPathName(), "--state", state.getSiblingFile ("missing").getFullPathName() },
        { "--out", out.file.getFullPathName(), "--set", "noSuchParameter=1" },
        { "--page", "main" },
    };
    for (const auto& args : cases)
    {
        EXPECT_EQ (screenshotCommand (args), 2) << args.back();
        EXPECT_FALSE (out.file.exists()) << args.back();
    }
    EXPECT_EQ (uiTreeCommand ({ "--page", "nope" }), 2);
    EXPECT_EQ (VondWindowSize::editorSizeFile().loadFileAsString(), "1700 x 1000");

    // No EditorRig is used in this test, so it has to remove the size file itself.
    state.deleteFile();
    VondWindowSize::editorSizeFile().deleteFile();
}

TEST (UiTreeCommand, ListsTheVisibleComponentsWithWindowCoordinates)
{
    VondUiTest::EditorRig rig (VondWindowSize::ScalingMode::compact);
    auto& e = rig.open();
    e.setSize (2440, 1520);   // twice the design size
    // Tabs separate the columns and newlines the rows, so the listing must turn both into spaces
    // or this tooltip would shift its own row.
    e.saveButton.setTooltip ("two\tlines\nhere");

    juce::StringArray lines;
    lines.addLines (describeComponentTree (e));
    lines.removeEmptyStrings();
    EXPECT_EQ (lines[0], "depth\tclass\tname\tx\ty\tw\th\ttext\ttooltip\tenabled\ttoggled");
    EXPECT_TRUE (lines[1].startsWith ("0\tVondMurvAudioProcessorEditor\t\t0\t0\t2440\t1520\t"));

    // Finds the first row whose third column is the given name and returns its columns, or an
    // empty array when no row matches. It refers to lines rather than copying it, so after the
    // listing is refreshed below it searches the new one.
    const auto line = [&lines] (const juce::String& name)
    {
        for (const auto& l : lines)
            if (l.upToFirstOccurrenceOf ("\t", false, false).isNotEmpty()
                && juce::StringArray::fromTokens (l, "\t", {})[2] == name)
                return juce::StringArray::fromTokens (l, "\t", {});
        return juce::StringArray();
    };

    const auto main = line ("mainButton");
    ASSERT_EQ (main.size(), 11);
    // The bounds are window coordinates at twice the design size: 628, 34, 128 and 104 stand for
    // 314, 17, 64 and 52 in the design. The last two columns are enabled and toggled.
    EXPECT_EQ (main.joinIntoString ("|"), "2|juce::TextButton|mainButton|628|34|128|104|MAIN|" + e.mainButton.getTooltip() + "|1|1");
    EXPECT_EQ (line ("saveButton")[8], "two lines here");
    EXPECT_EQ (line ("inputKnob")[7], "0.0 dB");
    // A component that has no toggle state gets a dash, which keeps it apart from a button that is
    // off and shows 0.
    EXPECT_EQ (line ("murvCaption")[10], "-");
    EXPECT_EQ (line ("lfoButton")[10], "0");
    EXPECT_TRUE (line ("presetLayer").isEmpty());   // hidden: not listed
    EXPECT_TRUE (line ("lfoPage").isEmpty());

    // Opens the save dialog through the command's own page table, so the listing is checked on the
    // same view that a screenshot of that page draws.
    for (const auto& page : screenshotPages())
        if (juce::String (page.name) == "presets:save")
            page.open (e);
    lines.clear();
    lines.addLines (describeComponentTree (e));
    EXPECT_EQ (line ("presetLayer")[1], "PresetDialogLayer");
    EXPECT_EQ (line ("presetLayer")[5], "2440");
    EXPECT_EQ (line ("nameEditor")[7], "VondMurv Preset");
    EXPECT_EQ (line ("actionButton")[7], "SAVE");
    // The save page does not show the preset list, and hidden components are left out.
    EXPECT_TRUE (line ("VondMurvPresetList").isEmpty());
}

TEST (ScreenshotCommand, DrawsTheManualTheTypedPromptAndTheHalfWaySweep)
{
    Output out;
    // Each page is written over the same file, but the decoded image is returned, so earlier
    // pictures stay usable for the comparison.
    const auto draw = [&out] (const char* page)
    {
        EXPECT_EQ (screenshotCommand ({ "--out", out.file.getFullPathName(), "--page", page, "--size", "1220x760" }), 0) << page;
        return readPng (out.file);
    };
    // Compares every second pixel in both directions. At 1220 x 760 that is 610 x 380, or 231800
    // samples, so 50000 differences are a little over a fifth of the picture and 500 about 0.2 %.
    const auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); y += 2)
            for (int x = 0; x < a.getWidth(); x += 2)
                count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
        return count;
    };

    const auto main = draw ("main");
    const auto manual = draw ("manual");
    ASSERT_TRUE (manual.isValid());
    EXPECT_EQ (manual.getPixelAt (600, 20).getARGB(), 0xff070b18u);   // the viewer's title bar
    EXPECT_GT (differs (main, draw ("transmission")), 500);
    EXPECT_GT (differs (main, draw ("sweep")), 50000);                // every colour turned
    VondUiTest::pump (50);
    // The shift belongs to the theme and not to one editor, so drawing the sweep page must put it
    // back to zero for whatever is drawn next.
    EXPECT_EQ (VondTheme::transientShift(), 0.0f);
}
