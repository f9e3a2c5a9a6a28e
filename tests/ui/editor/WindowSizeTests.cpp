/*
 * Opens a real editor through EditorRig and pins how its window size is picked at start-up, fitted
 * to the scaling mode and saved. A size comes from the processor's stored width and height or else
 * from the size file, passes through the mode's fitting and becomes the editor's size; a later
 * resize goes back to both places once it has held still. The size file is state on disk shared by
 * the tests, which count on a new rig starting without one. Tests that resize the window first let
 * the start-up re-applies run out, because those would undo the change.
 */
#include "ui/editor/EditorRig.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

using VondUiTest::EditorRig;
using Mode = VondWindowSize::ScalingMode;
using P = juce::Point<int>;

namespace
{
P sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
P processorSize (const VondMurvAudioProcessor& p) { return { p.editorWidth.load(), p.editorHeight.load() }; }
juce::String sizeFileText() { return VondWindowSize::editorSizeFile().loadFileAsString(); }

// Lets the start-up re-applies (the last at 300 ms) run out.
void settle() { VondUiTest::pump (350); }
} // namespace

TEST (WindowSize, StartUpSizeComesFromTheProcessorThenTheFileThenTheDefault)
{
    // A null file leaves no file on disk, while "" writes an empty one. A stored size of 0 x 0 is
    // below the minimum and so counts as none.
    struct Case { Mode mode; const char* file; P stored; P opens; };
    // Compact derives the height as width x 760 / 1220: 1560 gives 971.8, so 972, and 1300 gives
    // 809.8, so 810. "abc x def" reads as 0 x 0, which is raised to the narrowest compact width,
    // 915, and so to 570.
    const Case cases[] = {
        { Mode::compact, nullptr, { 0, 0 }, { 1560, 972 } },            // height from the width
        { Mode::relaxed, nullptr, { 0, 0 }, { 1560, 940 } },
        { Mode::classic, nullptr, { 0, 0 }, { 1560, 940 } },
        { Mode::classic, "800 x 600", { 0, 0 }, { 1220, 760 } },
        { Mode::compact, "3000x2000", { 0, 0 }, { 2440, 1520 } },
        { Mode::compact, "abc x def", { 0, 0 }, { 915, 570 } },
        { Mode::classic, "1700, 1000\n", { 0, 0 }, { 1700, 1000 } },
        { Mode::classic, "1700", { 0, 0 }, { 1560, 940 } },              // one token: no file
        { Mode::classic, "", { 0, 0 }, { 1560, 940 } },
        { Mode::compact, "3000x2000", { 1300, 900 }, { 1300, 810 } },   // the processor's size wins
        { Mode::classic, "1700 x 1000", { 1000, 700 }, { 1700, 1000 } },// below the minimum: the file
    };
    for (const auto& c : cases)
    {
        EditorRig rig (c.mode);
        if (c.file != nullptr)
            VondWindowSize::editorSizeFile().replaceWithText (c.file);
        // Both sources have to be in place before open(), which picks the size.
        rig.processor->editorWidth = c.stored.x;
        rig.processor->editorHeight = c.stored.y;
        auto& e = rig.open();
        EXPECT_EQ (sizeOf (e), c.opens) << (c.file != nullptr ? c.file : "no file") << ", mode " << (int) c.mode;
        // The processor's lower limit is higher than compact's: a window of 915 x 570 is held
        // there as 1220 x 760.
        EXPECT_EQ (processorSize (*rig.processor), VondWindowSize::clampForProcessor (c.opens));
    }
}

TEST (WindowSize, AFolderInPlaceOfTheFileGivesTheDefault)
{
    EditorRig rig (Mode::relaxed);
    VondWindowSize::editorSizeFile().createDirectory();
    EXPECT_EQ (sizeOf (rig.open()), P (1560, 940));
    // Close before removing the folder: closing writes the committed size, and with the folder
    // gone that would leave a real file behind.
    rig.close();
    VondWindowSize::editorSizeFile().deleteRecursively();
}

TEST (WindowSize, TheStartUpSizeIsRestoredAfterAnEarlyResize)
{
    EditorRig rig (Mode::classic);
    auto& e = rig.open();
    e.setSize (1300, 800);   // as the wrapper may do right after creating the editor
    // The re-apply needs the message loop, so the size returns only while pumping.
    EXPECT_TRUE (VondUiTest::pumpUntil ([&e] { return sizeOf (e) == P (1560, 940); }, 1000));

    settle();
    e.setSize (1300, 800);   // later resizes are the user's and stay
    VondUiTest::pump (100);
    EXPECT_EQ (sizeOf (e), P (1300, 800));
}

TEST (WindowSize, AStableSizeIsCommittedOnce450msAfterTheLastChange)
{
    struct Case { Mode mode; P size; const char* file; P stored; };
    const Case cases[] = {
        { Mode::compact, { 1830, 1140 }, "1830 x 1140", { 1830, 1140 } },
        { Mode::compact, { 915, 570 }, "915 x 570", { 1220, 760 } },     // the file keeps it, the processor clamps
    };
    for (const auto& c : cases)
    {
        EditorRig rig (c.mode);
        auto& e = rig.open();
        // A re-apply still to come would put the start-up size back over the sizes set below.
        settle();
        ASSERT_FALSE (VondWindowSize::editorSizeFile().exists());

        e.setSize (1400, 872);
        VondUiTest::pump (200);
        // The second change restarts the wait, so the 200 ms already spent on 1400 x 872 do not
        // count towards the 450.
        e.setSize (c.size.x, c.size.y);
        e.commitPendingWindowSize();   // too young: nothing yet
        EXPECT_FALSE (VondWindowSize::editorSizeFile().exists());
        // Still compact's start-up size.
        EXPECT_EQ (processorSize (*rig.processor), P (1560, 972));

        EXPECT_TRUE (VondUiTest::pumpUntil ([] { return VondWindowSize::editorSizeFile().exists(); }, 1500));
        EXPECT_EQ (sizeFileText(), c.file);
        EXPECT_EQ (processorSize (*rig.processor), c.stored);

        // An editor made again in the same run opens at the processor's size.
        rig.close();
        // In the second case the file says 915 x 570 but the processor holds 1220 x 760, so the
        // new editor opens at 1220 x 760.
        EXPECT_EQ (sizeOf (rig.open()), VondWindowSize::fitToMode (c.mode, c.stored));
    }
}

TEST (WindowSize, ASizeThatChangedBackOrNoLongerMatchesIsNotCommitted)
{
    EditorRig rig (Mode::classic);
    auto& e = rig.open();
    settle();

    e.setSize (1700, 1000);
    e.setSize (1560, 940);   // back to the committed size: nothing pending
    // Longer than the 450 ms wait, so a pending size would have been written by now.
    VondUiTest::pump (600);
    EXPECT_FALSE (VondWindowSize::editorSizeFile().exists());

    e.setSize (1700, 1000);
    // JUCE applies no constrainer in a plain setBounds, so the window really becomes this small.
    e.setBounds (0, 0, 1200, 700);   // below the minimum: the pending size stays, but no longer matches
    VondUiTest::pump (600);
    EXPECT_FALSE (VondWindowSize::editorSizeFile().exists());
    EXPECT_EQ (processorSize (*rig.processor), P (1560, 940));
}

TEST (WindowSize, ClosingTheEditorWritesTheCommittedSize)
{
    EditorRig rig (Mode::classic);
    auto& e = rig.open();
    settle();
    e.setSize (1900, 1100);   // still pending when the editor closes: not committed
    rig.close();
    // The start-up size counts as committed even though no resize ever confirmed it.
    EXPECT_EQ (sizeFileText(), "1560 x 940");
    EXPECT_EQ (processorSize (*rig.processor), P (1560, 940));
}

TEST (WindowSize, AModeChangeThroughTheThemeManagerRefitsTheWindow)
{
    EditorRig rig (Mode::classic);
    auto& e = rig.open();
    settle();
    e.setSize (2000, 1000);

    rig.theme->settings.scalingMode = (int) Mode::compact;
    rig.theme->commit (false);
    // Nothing is pumped after commit, so the refit has to happen within the call.
    EXPECT_EQ (e.getActiveScalingMode(), Mode::compact);
    EXPECT_EQ (sizeOf (e), P (2000, 1246));   // round (2000 x 760 / 1220)
    // Compact keeps the layout at its design size whatever the window measures; classic, below,
    // lays out at the window's own size with no transform.
    EXPECT_EQ (e.root.getBounds(), juce::Rectangle<int> (0, 0, 1220, 760));
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), 1220.0 / 760.0, 1.0e-9);
    EXPECT_EQ (e.getConstrainer()->getMinimumWidth(), 915);

    // Back to classic at a size that already fits: only the layout changes.
    rig.theme->settings.scalingMode = (int) Mode::classic;
    rig.theme->commit (false);
    EXPECT_EQ (sizeOf (e), P (2000, 1246));
    EXPECT_TRUE (e.root.getTransform().isIdentity());
    EXPECT_EQ (e.root.getBounds(), juce::Rectangle<int> (0, 0, 2000, 1246));
    // Zero is JUCE's value for no fixed ratio.
    EXPECT_EQ (e.getConstrainer()->getFixedAspectRatio(), 0.0);
}

TEST (WindowSize, SizeFileTextReadsLikeTheWrittenForm)
{
    struct Case { const char* text; std::optional<P> size; };
    // Only a lower-case x separates, so in "1560 X 940" the second token is "X" and reads as 0.
    // Tokens after the second are ignored, and a number too large for int stops at its maximum.
    // Fewer than two tokens give no size at all, which differs from 0 x 0.
    const Case cases[] = {
        { "1560 x 940", P (1560, 940) }, { "1560x940", P (1560, 940) }, { "1560, 940", P (1560, 940) },
        { "\t1560\r\n940 77", P (1560, 940) }, { "-5 x +7", P (-5, 7) }, { "12ab x 3", P (12, 3) },
        { "abc x def", P (0, 0) }, { "1560 X 940", P (1560, 0) }, { "940", std::nullopt }, { "", std::nullopt },
        { "99999999999 x 5", P (std::numeric_limits<int>::max(), 5) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VondWindowSize::parseSizeText (c.text), c.size) << c.text;
    EXPECT_EQ (VondWindowSize::formatSizeText ({ 1560, 940 }), "1560 x 940");
}

TEST (WindowSize, FittingClampsTheWidthAndDerivesTheHeightHalvesToEven)
{
    struct Case { Mode mode; P asked; P fitted; };
    // Compact and relaxed ignore the asked height: 9000 is cut to 2496, and 2496 x 940 / 1560 is
    // 1504. Classic clamps each side on its own, so 800 x 5000 becomes 1220 x 1500.
    const Case cases[] = {
        { Mode::compact, { 2000, 400 }, { 2000, 1246 } },
        { Mode::compact, { 100, 5000 }, { 915, 570 } },
        { Mode::relaxed, { 975, 0 }, { 975, 588 } },      // 587.5 rounds up to even
        { Mode::relaxed, { 1053, 0 }, { 1053, 634 } },    // 634.5 rounds down to even
        { Mode::relaxed, { 9000, 0 }, { 2496, 1504 } },
        { Mode::classic, { 800, 5000 }, { 1220, 1500 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VondWindowSize::fitToMode (c.mode, c.asked), c.fitted) << c.asked.toString();
}
