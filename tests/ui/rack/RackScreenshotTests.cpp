// The screenshot command's MAIN pages of the rack and Deep Edit: deep-edit:N selects slot N and
// deep-edit:N:T also Deep Edit's tab T, in the real editor.

#include "Screenshot.h"
#include "ui/editor/EditorRig.h"

#include <gtest/gtest.h>

namespace
{
// Compares whole names and returns a pointer into the list, so that list has to outlive the call.
// Null means that no page has that exact name.
const ScreenshotPage* pageNamed (const juce::String& name)
{
    for (const auto& page : screenshotPages())
        if (name == page.name)
            return &page;
    return nullptr;
}
} // namespace

TEST (DeepEditScreenshotPages, SelectTheSlotAndTheTab)
{
    VondUiTest::EditorRig rig (VondWindowSize::ScalingMode::compact);
    auto& e = rig.open();
    struct Case { const char* page; int slot, tab; };
    // Page names count slots and tabs from 1, the editor from 0: "deep-edit:9:2" is slot 8 and tab
    // 1. Without a tab the first one is expected.
    for (const auto c : { Case { "deep-edit:1", 0, 0 }, Case { "deep-edit:10", 9, 0 }, Case { "deep-edit:9:2", 8, 1 },
                          Case { "deep-edit:10:3", 9, 2 } })
    {
        const auto* page = pageNamed (c.page);
        // Stops the test here, because the next line calls through the pointer.
        ASSERT_NE (page, nullptr) << c.page;
        page->open (e);
        EXPECT_EQ (e.getCurrentPage(), 0) << c.page;
        EXPECT_EQ (e.effectRack.getSelectedSlot(), c.slot) << c.page;
        EXPECT_TRUE (e.effectRack.card (c.slot).isSelected()) << c.page;
        EXPECT_EQ (e.deepEditor.getSlot(), c.slot) << c.page;
        EXPECT_EQ (e.deepEditor.getCurrentTab(), c.tab) << c.page;
    }
    // The names on either side of the ten slots must not exist.
    EXPECT_EQ (pageNamed ("deep-edit:11"), nullptr);
    EXPECT_EQ (pageNamed ("deep-edit:0"), nullptr);
}

TEST (DeepEditScreenshotPages, DrawASlotSetOnTheCommandLine)
{
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-deep-edit.png");
    // The command has to finish its file before it returns 0, since the picture is read back at
    // once.
    ASSERT_EQ (screenshotCommand ({ "--out", out.getFullPathName(), "--page", "deep-edit:1", "--set", "slot01Type=18", "--size", "1220x760" }), 0);
    juce::FileInputStream stream (out);
    ASSERT_TRUE (stream.openedOk());
    const auto image = juce::PNGImageFormat().decodeImage (stream);
    // A picture that fails to decode has width 0, so this check catches that too.
    EXPECT_EQ (image.getWidth(), 1220);
    EXPECT_EQ (image.getHeight(), 760);
    out.deleteFile();
}
