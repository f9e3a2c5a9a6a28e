/*
 * Drives the randomisation profile pages through a real processor and settings layer. An edit goes
 * from a slider, dice button or preset selector into the processor's own profile, and the tests
 * read it back there. Rows, sections and profile arrays correspond by position, so row 3 of the
 * effect order section is entry 3 of the bias array. The last test follows an edit through the
 * delayed file write and into a newly built processor.
 */
#include "ui/settings/SettingsTestSupport.h"

namespace
{
using Mode = ProfileSliderRow::Mode;

// Member order matters: the layer is built on the processor, and both references bind to objects
// that already exist. Destruction runs the other way, so the layer goes before the processor it
// uses.
struct ProfilePageTest : ::testing::Test
{
    VondMurvAudioProcessor processor;
    RandomisationSettingsLayer layer { processor };
    VondMurvRandomisationSettingsContent& content = *layer.content;
    VondRandom::Profile& profile = processor.randomProfile;

    ProfilePageTest() { layer.setBounds (0, 0, 1220, 760); }

    // Finds a section by the exact text of its title label and returns the page's own object. An
    // unknown title throws with its name, so a renamed section fails the test with a readable
    // message.
    ProfileSection& section (ScrollableProfilePage& page, const juce::String& title)
    {
        for (auto& s : page.sections)
            if (s->titleLabel.getText() == title)
                return *s;
        throw std::runtime_error (("no section " + title).toStdString());
    }
};
} // namespace

TEST_F (ProfilePageTest, PagesHoldTheirSectionsAndRows)
{
    struct Case { ScrollableProfilePage* page; int sections; int rows; };
    const Case cases[] { { &content.mainProfilePage, 2, 46 }, { &content.effectsProfilePage, 3, 70 },
                         { &content.lfosProfilePage, 5, 45 }, { &content.matrixProfilePage, 4, 4 } };
    for (const auto& c : cases)
    {
        // A wrong section count ends the test here, before row totals that would mean little.
        ASSERT_EQ ((int) c.page->sections.size(), c.sections);
        int rows = 0;
        for (auto& s : c.page->sections)
        {
            rows += (int) s->rows.size();
            // A section is 94 pixels plus 34 for each row, so the 24 effect order rows need 910.
            EXPECT_EQ (s->getHeight(), 94 + 34 * (int) s->rows.size()) << s->titleLabel.getText();
        }
        EXPECT_EQ (rows, c.rows);
    }

    auto& order = section (content.effectsProfilePage, "EFFECT ORDER PROBABILITIES");
    EXPECT_EQ (order.rows.size(), 24u);
    EXPECT_EQ (order.rows.back()->label.getText(), "Multiband Panner");
    EXPECT_FALSE (order.helpLabel.getText().contains ("saved in user presets"));
    auto& presence = section (content.mainProfilePage, "EFFECT PRESENCE IN RANDOMISE ALL");
    EXPECT_EQ (presence.rows.front()->label.getText(), "Aperture Filter");
    EXPECT_EQ (presence.rows.back()->label.getText(), "Time Slicer");
    // Rows count from zero, so index 5 is the sixth LFO.
    EXPECT_EQ (section (content.lfosProfilePage, "SHUFFLE LFOs - LEFT CLICK AMOUNT").rows[5]->label.getText(), "LFO 6");
    EXPECT_EQ (section (content.lfosProfilePage, "RANDOMISE MODS - LEFT CLICK AMOUNT").rows.back()->label.getText(),
               "Step Sequencer 2");
    EXPECT_EQ (section (content.matrixProfilePage, "RANDOMISE PAGE - RIGHT CLICK AMOUNT").rows[0]->label.getText(), "Amount");
    // The second section starts ten pixels below the first.
    EXPECT_EQ (content.mainProfilePage.sections[1]->getY(), 94 + 34 * 23 + 10);
}

TEST (ProfileSliderRowLayout, LabelWidthFollowsTheRowWidth)
{
    float value = 0.5f;
    ProfileSliderRow row ("Row", value, Mode::amount);
    // The pairs fit a quarter of the row width held between 160 and 270: 600 would give 150 and is
    // raised to 160, 1000 gives 250, and 1200 would give 300 and is cut to 270. In a row of 100
    // the label stops at the row's own width.
    for (const auto [width, label] : std::initializer_list<std::pair<int, int>> { { 300, 160 }, { 600, 160 }, { 1000, 250 }, { 1200, 270 }, { 100, 100 } })
    {
        row.setSize (width, 34);
        EXPECT_EQ (row.label.getWidth(), label) << width;
    }
}

TEST (ProfileSliderRowText, BothDirectionsOfBothModes)
{
    struct ToText { double value; Mode mode; const char* text; };
    // Bias text puts the sign into words and shows the size as a whole percentage. Rounding
    // decides what is neutral: 0.004 is 0.4%, rounds to 0 and reads NEUTRAL, while 0.006 rounds to
    // 1 and reads END 1%.
    const ToText toText[] { { 0.12, Mode::amount, "12%" }, { 1.0, Mode::amount, "100%" }, { -0.25, Mode::bias, "START 25%" },
                            { 0.004, Mode::bias, "NEUTRAL" }, { 0.006, Mode::bias, "END 1%" }, { 0.0, Mode::bias, "NEUTRAL" } };
    for (const auto& c : toText)
        EXPECT_EQ (ProfileSliderRow::textForValue (c.value, c.mode), c.text) << c.value;

    struct ToValue { const char* text; Mode mode; double value; };
    // START makes the result negative whatever sign follows, so "START -40" is not negated twice,
    // and the words match in either case. Results are clamped to the mode's range: 250 towards the
    // start ends at -1, an amount of 150 at 1 and an amount of -5 at 0. Text without a number
    // gives 0.
    const ToValue toValue[] { { "end 40", Mode::bias, 0.4 },      { "START -40", Mode::bias, -0.4 }, { "-40", Mode::bias, -0.4 },
                              { "abc", Mode::bias, 0.0 },         { "start 30", Mode::bias, -0.3 },  { "NEUTRAL", Mode::bias, 0.0 },
                              { "START 250", Mode::bias, -1.0 },  { "150", Mode::amount, 1.0 },      { "-5", Mode::amount, 0.0 },
                              { " 12.5% ", Mode::amount, 0.125 }, { "", Mode::amount, 0.0 } };
    // The tight tolerance shows that typed fractions survive: 12.5% must give 0.125, not a whole
    // percentage.
    for (const auto& c : toValue)
        EXPECT_NEAR (ProfileSliderRow::valueForText (c.text, c.mode), c.value, 1e-9) << c.text;
}

TEST_F (ProfilePageTest, TypedTextWritesTheProfileAndClearsTheSelector)
{
    // Puts the selector on a named preset first, so that the clearing checked below is a real
    // change.
    content.restoreDefaultProfile();
    EXPECT_EQ (content.randomisationPresetCombo.getText(), "Factory");
    auto& row = *section (content.effectsProfilePage, "EFFECT ORDER PROBABILITIES").rows[3];
    // Uses the slider's own text parser, as typing would. The synchronous notification means the
    // profile is already written when the next line reads it.
    row.slider.setValue (row.slider.getValueFromText ("start 30"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (profile.orderBias[3], -0.3f);
    // In a JUCE combo box, ID 0 means nothing is selected, and the placeholder text shows instead.
    EXPECT_EQ (content.randomisationPresetCombo.getSelectedId(), 0);
    EXPECT_EQ (content.randomisationPresetCombo.getTextWhenNothingSelected(), "RANDOMISATION PRESET");
}

TEST_F (ProfilePageTest, SectionDiceChangesOnlyItsOwnValues)
{
    content.randomisationPresetCombo.setSelectedId (4, juce::sendNotificationSync);
    // This is a copy, although profile is a reference, so later edits do not reach it.
    const auto before = profile;
    auto& dice = section (content.matrixProfilePage, "RANDOMISE PAGE - LEFT CLICK AMOUNT");
    // The click is posted to the message queue, so nothing has changed until the loop is pumped.
    dice.diceButton->triggerClick();
    VondUiTest::pump (15);
    // Only the field the dice may change is taken over from the result. Comparing whole profiles
    // then catches a change to any other field.
    auto expected = before;
    expected.matrixRandomLeft = profile.matrixRandomLeft;
    EXPECT_EQ (profile, expected);
    EXPECT_NE (profile.matrixRandomLeft, before.matrixRandomLeft);
    EXPECT_NEAR (dice.rows[0]->slider.getValue(), (double) profile.matrixRandomLeft, 0.0006);
    EXPECT_EQ (content.randomisationPresetCombo.getSelectedId(), 0);

    // A bias section draws over the whole -1..1 range.
    section (content.effectsProfilePage, "EFFECT ORDER PROBABILITIES").randomiseRows();
    // With 24 even draws over -1..1, the chance that none is negative is 1 in 2^24, so a failure
    // points to a draw from 0..1.
    const bool anyNegative = std::any_of (profile.orderBias.begin(), profile.orderBias.end(), [] (float v) { return v < 0.0f; });
    EXPECT_TRUE (anyNegative);
    // The upper end is excluded, the lower one allowed.
    for (float v : profile.orderBias)
        EXPECT_TRUE (v >= -1.0f && v < 1.0f);
}

TEST_F (ProfilePageTest, PresetLevelsAndDefaults)
{
    // A level preset must leave the biases alone, so this value is checked again after Medium is
    // chosen.
    profile.orderBias[2] = -0.6f;
    content.randomisationPresetCombo.setSelectedId (4, juce::sendNotificationSync);   // Medium
    EXPECT_FLOAT_EQ (profile.allAmount[0], 0.5f);
    // Entry 23 does not take the level: it reads 0 while entry 0 reads 0.5.
    EXPECT_FLOAT_EQ (profile.allAmount[23], 0.0f);
    EXPECT_FLOAT_EQ (profile.deepRight[23], 0.0f);
    for (float v : profile.modsLeft)
        EXPECT_FLOAT_EQ (v, 0.5f);
    EXPECT_FLOAT_EQ (profile.matrixScrambleRight, 0.5f);
    EXPECT_FLOAT_EQ (profile.orderBias[2], -0.6f);
    EXPECT_EQ (content.randomisationPresetCombo.getText(), "Medium");
    EXPECT_DOUBLE_EQ (content.mainProfilePage.sections[0]->rows[0]->slider.getValue(), 0.5);

    // Each choice replaces the level left by the one before, without a reset in between.
    for (const auto [id, level] : std::initializer_list<std::pair<int, float>> { { 2, 0.05f }, { 3, 0.15f }, { 5, 0.77f }, { 6, 1.0f } })
    {
        content.randomisationPresetCombo.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (profile.shuffleRight[4], level) << id;
        EXPECT_FLOAT_EQ (profile.allPresence[22], level) << id;
    }

    content.randomisationPresetCombo.setSelectedId (1, juce::sendNotificationSync);   // Factory
    // Factory must restore the whole profile, including the bias of -0.6 that the levels left in
    // place.
    EXPECT_EQ (profile, VondRandom::Profile {});

    // Written past the sliders, so the restore cannot rely on having seen the edit.
    profile.allAmount[1] = 0.2f;
    content.restoreDefaultProfile();
    EXPECT_EQ (profile, VondRandom::Profile {});
    EXPECT_EQ (content.randomisationPresetCombo.getText(), "Factory");
    // Copying the state first flushes pending parameter values into the tree. An undo step that
    // only this flush would record is therefore present before the check.
    processor.apvts.copyState();
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (ProfileFile, AnEditIsWrittenAfterThePauseAndReadByTheNextProcessor)
{
    const auto file = VondRandom::currentProfileFile();
    // Removes a file left by an earlier run, so its absence after the edit proves that the write
    // is still waiting.
    file.deleteFile();
    {
        VondMurvAudioProcessor processor;
        RandomisationSettingsLayer layer { processor };
        auto& row = *layer.content->mainProfilePage.sections[1]->rows[4];
        row.slider.setValue (0.321, juce::sendNotificationSync);
        EXPECT_TRUE (processor.profileWriter.isPending());
        EXPECT_FALSE (file.existsAsFile());
        // Waits past the pause, with 300 ms to spare for the timer and the message loop.
        VondUiTest::pump (VondRandom::ProfileWriter::debounceMs + 300);
        EXPECT_FALSE (processor.profileWriter.isPending());
        ASSERT_TRUE (file.existsAsFile());
        // Built while the first processor is still alive, so the value can only have come through
        // the file.
        VondMurvAudioProcessor next;
        EXPECT_FLOAT_EQ (next.randomProfile.allPresence[4], 0.321f);

        // A write still pending at destruction happens then.
        layer.content->restoreDefaultProfile();
    }
    // No messages were pumped after the restore, so finding defaults instead of the saved 0.321
    // shows that destroying the first processor wrote them.
    VondMurvAudioProcessor after;
    EXPECT_EQ (after.randomProfile, VondRandom::Profile {});
}
