/*
 * Checks the settings window as a layer over the editor: the size and place of its panel, the
 * layout inside it, switching pages, and opening and closing. Most tests put the layer on a
 * processor of their own, without an editor, and look for buttons by their text. The last one goes
 * through an editor rig, opens the window from the logo and then replaces the editor, to separate
 * what dies with the window from what the processor keeps.
 */
#include "ui/editor/EditorRig.h"
#include "ui/settings/SettingsTestSupport.h"

using VondSettingsTest::button;
using VondSettingsTest::click;

namespace
{
struct SettingsWindowTest : ::testing::Test
{
    VondMurvAudioProcessor processor;
    // Declared after the processor it is built on, so it is also destroyed first.
    RandomisationSettingsLayer layer { processor };
};

using Box = juce::Rectangle<int>;
} // namespace

TEST (SettingsPanel, ClampsAndCentresOnTheLayer)
{
    struct Case { int w, h; Box panel; };
    // Each side is the layer's less 50, kept within 760 to 1180 and 620 to 900, then centred. For
    // 1000 x 400 that gives 950 wide at x = 25, and 620 high at y = (400 - 620) / 2 = -110.
    const Case cases[] {
        { 600, 500, { -80, -60, 760, 620 } },     // below both clamps: overhangs every edge equally
        { 810, 670, { 25, 25, 760, 620 } },
        { 1220, 760, { 25, 25, 1170, 710 } },     // the default compact editor
        { 1230, 950, { 25, 25, 1180, 900 } },
        { 1600, 1200, { 210, 150, 1180, 900 } },  // above both clamps
        { 1000, 400, { 25, -110, 950, 620 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RandomisationSettingsLayer::panelFor (c.w, c.h), c.panel) << c.w << " x " << c.h;
}

TEST_F (SettingsWindowTest, ContentLayoutAtTheSmallestDefaultAndLargestPanel)
{
    auto& content = *layer.content;
    struct Case
    {
        int w, h;
        int titleWidth, tabWidth, saveWidth, defaultsWidth, comboWidth;
        Box profilePage, page;
    };
    // The layer sizes lead to panels of 760 x 620, 1170 x 710 and 1180 x 900. The pages leave 18
    // px at each side and 14 at the bottom: 760 - 36 = 724 and 620 - 102 - 14 = 504. The profile
    // page starts lower, at 145, to leave room for the command row.
    const Case cases[] {
        { 600, 500, 210, 120, 90, 90, 42, { 18, 145, 724, 461 }, { 18, 102, 724, 504 } },
        { 1220, 760, 292, 150, 140, 104, 210, { 18, 145, 1134, 551 }, { 18, 102, 1134, 594 } },
        { 1400, 1000, 295, 150, 140, 104, 210, { 18, 145, 1144, 741 }, { 18, 102, 1144, 784 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        layer.setBounds (0, 0, c.w, c.h);
        EXPECT_EQ (content.getBounds(), layer.panelBounds);
        EXPECT_EQ (content.titleLabel.getBounds(), Box (18, 14, c.titleWidth, 40));
        // A tab is drawn 2 px inside its cell on each side, hence x = 18 + 2 and a width 4 less
        // than the cell.
        EXPECT_EQ (content.topTabs[0].getBounds(), Box (20, 56, c.tabWidth - 4, 38));
        // HELP takes the fifth cell of the row, so the last tab moves on to the sixth. With cells
        // of 120 px they start at 500 and 620.
        EXPECT_EQ (content.helpButton.getX(), 18 + 4 * c.tabWidth + 2);
        EXPECT_EQ (content.topTabs[4].getX(), 18 + 5 * c.tabWidth + 2);
        // Measured from the right edge: on the 760 panel a cell of 82 starts at 660 and the button
        // at 662.
        EXPECT_EQ (content.closeButton.getBounds(), Box (content.getWidth() - 18 - 82 + 2, 16, 78, 36));
        EXPECT_EQ (content.subTabs[3].getBounds(), Box (18 + 300 + 2, 104, 96, 34));
        EXPECT_EQ (content.saveButton.getBounds(), Box (18 + 412 + 2, 104, c.saveWidth - 4, 34));
        EXPECT_EQ (content.defaultsButton.getWidth(), c.defaultsWidth - 4);
        EXPECT_EQ (content.randomisationPresetCombo.getWidth(), c.comboWidth - 4);
        EXPECT_EQ (content.mainProfilePage.getBounds(), c.profilePage);
        for (auto* page : std::initializer_list<juce::Component*> { &content.uiPage, &content.updatesPage, &content.aboutPage, &content.midiPage })
            EXPECT_EQ (page->getBounds(), c.page);
        // Inside the window the profile dialog is a child of the content, not of the UI page, so
        // it covers the tabs too. On a page of its own it covers just that page.
        EXPECT_EQ (content.uiPage.profileDialog->getBounds(), content.getLocalBounds());
        EXPECT_EQ (content.uiPage.profileDialog->getParentComponent(), &content);
    }
}

TEST_F (SettingsWindowTest, TabsShowTheirPageAndOnlyTheProfileTabShowsTheCommandRow)
{
    auto& content = *layer.content;
    // Index 0 has no single page: RANDOMISATION is made of four sub-pages, so its entry is null
    // and mainProfilePage is checked separately.
    const std::array<juce::Component*, 5> pages { nullptr, &content.midiPage, &content.uiPage, &content.updatesPage, &content.aboutPage };
    struct Case { int requested, shown; };
    // The last two cases ask for pages out of range, which are clamped: -3 shows the first page
    // and 9 the last.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 1 }, Case { 2, 2 }, Case { 3, 3 }, Case { 4, 4 }, Case { -3, 0 }, Case { 9, 4 } })
    {
        SCOPED_TRACE (c.requested);
        content.showTopPage (c.requested);
        EXPECT_EQ (content.currentTopPage, c.shown);
        for (int k = 0; k < 5; ++k)
        {
            EXPECT_EQ (content.topTabs[(size_t) k].getToggleState(), k == c.shown);
            if (pages[(size_t) k] != nullptr)
            {
                EXPECT_EQ (pages[(size_t) k]->isVisible(), k == c.shown);
            }
        }
        for (auto* control : std::initializer_list<juce::Component*> { &content.subTabs[0], &content.saveButton, &content.loadButton,
                                                                       &content.defaultsButton, &content.randomisationPresetCombo })
            EXPECT_EQ (control->isVisible(), c.shown == 0);
        EXPECT_EQ (content.mainProfilePage.isVisible(), c.shown == 0);
        EXPECT_TRUE (content.titleLabel.isVisible() && content.helpButton.isVisible() && content.closeButton.isVisible());
    }

    // A sub-tab always lands on RANDOMISATION, with its page alone.
    content.showTopPage (3);
    // The sub-tabs are hidden while UPDATES is shown. The click still arrives, because button()
    // searches by text without asking for visibility and triggers the button directly.
    click (button (content, "LFOs"));
    EXPECT_EQ (content.currentTopPage, 0);
    EXPECT_EQ (content.currentSubPage, 2);
    EXPECT_TRUE (content.lfosProfilePage.isVisible());
    EXPECT_FALSE (content.mainProfilePage.isVisible() || content.effectsProfilePage.isVisible() || content.matrixProfilePage.isVisible());
    EXPECT_TRUE (content.subTabs[2].getToggleState());
    EXPECT_FALSE (content.subTabs[0].getToggleState());
}

TEST_F (SettingsWindowTest, CloseHelpReopenAndTheVeil)
{
    layer.setBounds (0, 0, 1220, 760);
    EXPECT_FALSE (layer.isVisible());

    // HELP with no manual viewer does nothing; with one it calls it and the window stays open.
    layer.showSettings();
    click (button (*layer.content, "HELP"));
    int manualOpened = 0;
    layer.onOpenManual = [&manualOpened] { ++manualOpened; };
    click (button (*layer.content, "HELP"));
    EXPECT_EQ (manualOpened, 1);
    EXPECT_TRUE (layer.isVisible());

    // Leaves tab 3 selected, so that the reopening below can show that the layer remembers it.
    click (button (*layer.content, "UPDATES"));
    click (button (*layer.content, "CLOSE"));
    EXPECT_FALSE (layer.isVisible());

    layer.showSettings();
    EXPECT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.content->currentTopPage, 3);
    EXPECT_TRUE (layer.content->updatesPage.isVisible());

    // A click on the veil lands on the layer itself and changes nothing.
    const juce::Point<int> veil (5, 5);
    // At 1220 x 760 the panel starts at (25, 25), so (5, 5) lies on the veil around it.
    EXPECT_FALSE (layer.panelBounds.contains (veil));
    EXPECT_EQ (layer.getComponentAt (veil), &layer);
    // From here on this event hides the click() helper within the test.
    const auto click = VondSettingsTest::mouseEvent (layer, veil.toFloat(), VondSettingsTest::leftButton);
    layer.mouseDown (click);
    layer.mouseUp (click);
    EXPECT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.content->currentTopPage, 3);

    // Every opening draws a new set of quotations, whatever tab is shown.
    const auto before = layer.content->aboutPage.quotesEditor.getText();
    // UPDATES is still the current tab, so the quotations change while their page is hidden.
    layer.showSettings();
    EXPECT_NE (layer.content->aboutPage.quotesEditor.getText(), before);
    // Opening, closing and changing tabs must leave nothing in the user's undo history.
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (SettingsOverTheEditor, TheLogoOpensItAndSliderModesOutliveTheEditor)
{
    VondUiTest::EditorRig rig (VondWindowSize::ScalingMode::compact);
    auto& editor = rig.open();
    // The rig's theme manager is the shared one, so colours left by other tests are cleared before
    // the sliders are used.
    VondSettingsTest::resetTheme (*rig.theme);
    // The press alone opens the window; no release is sent.
    editor.logoArea.mouseDown (VondUiTest::mouseAt (editor.logoArea, { 40.0f, 40.0f }, VondUiTest::leftButton));
    auto& layer = editor.settingsLayer;
    ASSERT_TRUE (layer.isVisible());
    EXPECT_EQ (layer.content->currentTopPage, 0);
    EXPECT_EQ (layer.content->getBounds(), RandomisationSettingsLayer::panelFor (layer.getWidth(), layer.getHeight()));

    click (button (*layer.content, "UI"));
    auto& magenta = *layer.content->uiPage.hueSliders[2];
    magenta.mouseDown (VondUiTest::mouseAt (magenta, { 20.0f, 10.0f }, VondUiTest::rightButton));
    // The mode is written to the processor, as 1 for brightness, and not just kept in the slider.
    // That is what lets it outlive the editor.
    EXPECT_EQ (rig.processor->hueSliderModes[2], 1);
    click (button (*layer.content, "CLOSE"));
    EXPECT_FALSE (layer.isVisible());

    // A new editor of the same instance starts on RANDOMISATION, with the magenta slider still
    // showing brightness.
    auto& again = rig.open();
    // References taken above belong to the first editor, so the rest of the test goes through the
    // new one.
    again.settingsLayer.showSettings();
    // The chosen tab is state of the window content, which was on UI before. It starts again at 0,
    // unlike the slider mode.
    EXPECT_EQ (again.settingsLayer.content->currentTopPage, 0);
    again.settingsLayer.content->showTopPage (2);
    EXPECT_TRUE (again.settingsLayer.content->uiPage.hueSliders[2]->brightnessMode);
    EXPECT_FALSE (again.settingsLayer.content->uiPage.hueSliders[0]->brightnessMode);
    EXPECT_FALSE (rig.processor->undoManager.canUndo());
}
