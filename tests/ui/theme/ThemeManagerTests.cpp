/*
 * Exercises the shared theme manager through its settings file, its public settings and palettes,
 * and the calls its listeners receive. The fixture resets the process-wide state around a test; a
 * Holder then creates the manager, which reads the file while it is constructed, so a test that
 * needs particular file contents writes them first. Changes reach listeners directly or through a
 * short throttle, and reach the file through a longer delay or when the last Holder goes out of
 * scope. The throttle and the save delay need the message loop, so pump() decides when they can
 * fire.
 */
#include "ui/UiTestSupport.h"
#include "ui/theme/ThemeTestSupport.h"

#include <cmath>
#include <functional>
#include <vector>

namespace
{
using VondTheme::Manager;
using VondUiTest::pump;
using VondUiTest::ThemeTest;

using Holder = juce::SharedResourcePointer<Manager>;

// Keeps the order in which the attributes stand in the file, so a test can compare order as well
// as presence.
juce::StringArray attributeNames (const juce::XmlElement& xml)
{
    juce::StringArray names;
    for (int i = 0; i < xml.getNumAttributes(); ++i)
        names.add (xml.getAttributeName (i));
    return names;
}

// The attribute text goes in as it is, so callers supply valid XML with their own quotes. The
// second parameter exists for rows that need a different root tag.
juce::String settingsText (const juce::String& attributes, const juce::String& tag = "VondMurvUiSettings")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + tag + " " + attributes + "/>\n";
}

// Records each broadcast with its time and then runs an optional hook, which lets a test alter the
// listener list while a broadcast is still under way.
struct RecordingListener : Manager::Listener
{
    struct Call
    {
        double ms;
        bool coloursChanged;
    };
    std::vector<Call> calls;
    std::function<void()> during;

    void uiSettingsChanged (bool coloursChanged) override
    {
        // The call is recorded before the hook runs, so the hook already sees it in the list.
        calls.push_back ({ juce::Time::getMillisecondCounterHiRes(), coloursChanged });
        if (during)
            during();
    }
};
} // namespace

TEST_F (ThemeTest, FirstRunWritesTheDefaultsAndTheFactoryPalettes)
{
    // Creating the first holder is enough to write the file: nothing is pumped before it is read
    // back.
    const Holder manager;
    const auto xml = VondUiTest::readSettingsFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "VondMurvUiSettings");

    // The sequence matters here, since both lists are joined and compared as one string; the hue
    // check further down also relies on hueCyan being at index 5.
    const juce::StringArray expected {
        "hideLfoLiveOutput", "hideWanderLiveOutput", "staticLfoDisplays", "scalingMode", "colourPresetRecall",
        "hueCyan", "huePurple", "hueMagenta", "hueBackground",
        "brightCyan", "brightPurple", "brightMagenta", "brightBackground",
        "paletteLayoutR022", "factoryPalettesSeeded", "delayTimingCategories", "delayTimingByLength",
        "userPalette1", "userPaletteBright1", "userPalette2", "userPaletteBright2",
        "userPalette3", "userPaletteBright3", "userPalette4", "userPaletteBright4"
    };
    EXPECT_EQ (attributeNames (*xml).joinIntoString (" "), expected.joinIntoString (" "));

    // Palette hues are written with two decimals and palette gains with three, while a single gain
    // such as brightCyan is written as "1.0". These are text comparisons, so a change of format
    // fails them even if the numbers stay equal.
    EXPECT_EQ (xml->getStringAttribute ("userPalette1"), "230.00,228.31,229.50,230.00");
    EXPECT_EQ (xml->getStringAttribute ("userPaletteBright1"), "1.000,1.000,1.000,0.000");
    EXPECT_EQ (xml->getStringAttribute ("userPalette3"), "317.70,234.50,106.93,220.50");
    EXPECT_EQ (xml->getStringAttribute ("userPaletteBright3"), "1.000,1.000,1.000,0.480");
    EXPECT_EQ (xml->getStringAttribute ("brightCyan"), "1.0");
    EXPECT_EQ (xml->getIntAttribute ("factoryPalettesSeeded"), 1);
    EXPECT_EQ (xml->getIntAttribute ("delayTimingCategories"), 7);

    // Names 5 to 8 are the four hues in family order. The comparison is exact, so the written
    // decimals must read back to the same float as the default.
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ ((float) xml->getDoubleAttribute (attributeNames (*xml)[5 + f]), VondTheme::defaultHue (f)) << f;

    // Slots count from 1: the four factory palettes fill 1 to 4 and the remaining slots up to 16
    // start empty.
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_TRUE (manager->palettes[(size_t) slot].used) << slot;
    for (int slot = 5; slot <= 16; ++slot)
        EXPECT_FALSE (manager->palettes[(size_t) slot].used) << slot;
    // The first write must leave nothing outstanding, or an untouched manager would save again.
    EXPECT_FALSE (manager->isDirty());
}

// Each row gives one settings file and the state a new manager must reach from it. Rows that set
// factoryPalettesSeeded to 1 keep the factory palettes out, so their slots show just what the file
// holds.
TEST_F (ThemeTest, SettingsFilesAreReadWithClampsAndMigrations)
{
    struct Row
    {
        const char* what;
        juce::String file;
        std::function<void (const Manager&)> check;
    };
    const std::vector<Row> rows {
        { "out-of-range values are clamped",
          settingsText ("scalingMode=\"5\" delayTimingCategories=\"0\" brightBackground=\"3\" brightCyan=\"0.1\" hueMagenta=\"400\" factoryPalettesSeeded=\"1\""),
          [] (const Manager& m)
          {
              // Modes above the range fall to the highest, 5 to 2, and a category count of 0 rises
              // to 1.
              EXPECT_EQ (m.settings.scalingMode, 2);
              EXPECT_EQ (m.settings.delayTimingCategories, 1);
              // Family 3, the background, may go up to a gain of 2.0; the other limit seen here is
              // the lower one, where 0.1 becomes 0.5.
              EXPECT_EQ (m.settings.bright[3], 2.0f);
              EXPECT_EQ (m.settings.bright[0], 0.5f);
              EXPECT_EQ (m.settings.hue[2], 360.0f);
              // huePurple is not in this file, so it keeps its default while its neighbour is
              // clamped.
              EXPECT_EQ (m.settings.hue[1], VondTheme::defaultHue (1));
          } },
        { "categories above 7 and text without digits",
          settingsText ("delayTimingCategories=\"9\" scalingMode=\"x\" hueCyan=\"blue\" colourPresetRecall=\"yes\" factoryPalettesSeeded=\"1\""),
          [] (const Manager& m)
          {
              EXPECT_EQ (m.settings.delayTimingCategories, 7);
              // Text without digits reads as 0 and does not fall back to the default, so hueCyan
              // "blue" gives 0 degrees. The non-finite row below behaves differently.
              EXPECT_EQ (m.settings.scalingMode, 0);
              EXPECT_EQ (m.settings.hue[0], 0.0f);
              EXPECT_TRUE (m.settings.colourPresetRecall);
          } },
        { "a lower-case root tag is accepted",
          settingsText ("scalingMode=\"1\" factoryPalettesSeeded=\"1\"", "vondmurvuisettings"),
          [] (const Manager& m) { EXPECT_EQ (m.settings.scalingMode, 1); } },
        { "another root tag leaves the defaults and seeds",
          settingsText ("scalingMode=\"1\"", "SomethingElse"),
          [] (const Manager& m)
          {
              // Under a foreign root tag the scalingMode of 1 is ignored, and with no seeded mark
              // accepted either, the factory palettes are filled in.
              EXPECT_EQ (m.settings.scalingMode, 0);
              EXPECT_TRUE (m.palettes[1].used);
          } },
        { "palette strings: blanks dropped, three values empty, values clamped",
          settingsText ("factoryPalettesSeeded=\"1\" userPalette5=\"10, 20, , 30, 40\" userPalette6=\"10,20,30\" "
                        "userPalette7=\"400,-5,20,30\" userPaletteBright7=\"0.2, 1.7, 1, 2.5\" userPaletteBright5=\"1,1\""),
          [] (const Manager& m)
          {
              // Slot 5 lists five items, one of them blank. Dropping the blank leaves 10, 20, 30,
              // 40, so the slot is used and its last hue is 40. Its brightness string has just two
              // values, which does not make the slot empty.
              EXPECT_TRUE (m.palettes[5].used);
              EXPECT_EQ (m.palettes[5].hue[3], 40.0f);
              EXPECT_EQ (m.palettes[5].bright[0], 1.0f);
              // Three hues are too few for four families, so the slot counts as empty.
              EXPECT_FALSE (m.palettes[6].used);
              // Hues are limited to 0..360, so 400 becomes 360 and -5 becomes 0. Gains run from
              // 0.5 to 1.5, except the background's, which ends at 2.0: 0.2, 1.7, 1, 2.5 turn into
              // 0.5, 1.5, 1, 2.
              EXPECT_EQ (m.palettes[7].hue, (std::array<float, 4> { 360.0f, 0.0f, 20.0f, 30.0f }));
              EXPECT_EQ (m.palettes[7].bright, (std::array<float, 4> { 0.5f, 1.5f, 1.0f, 2.0f }));
              // The seeded mark is set and the file has no first palette, so slot 1 must stay
              // empty.
              EXPECT_FALSE (m.palettes[1].used);
          } },
        { "the older layout moves into slots 1 to 12",
          [] {
              juce::String attributes;
              // Older names count from 0. For i = 3 this adds palette3="3,103,200,300", which must
              // arrive in slot 4; the sum is formed before it is streamed.
              for (int i = 0; i < 12; ++i)
                  attributes << "palette" << i << "=\"" << i << "," << i + 100 << ",200,300\" ";
              return settingsText (attributes + "factoryPalettesSeeded=\"1\"");
          }(),
          [] (const Manager& m)
          {
              for (int slot = 1; slot <= 12; ++slot)
              {
                  EXPECT_TRUE (m.palettes[(size_t) slot].used) << slot;
                  EXPECT_EQ (m.palettes[(size_t) slot].hue[0], (float) (slot - 1)) << slot;
                  // The older strings carry no gains, so these become 1.
                  EXPECT_EQ (m.palettes[(size_t) slot].bright[3], 1.0f) << slot;
              }
              EXPECT_FALSE (m.palettes[13].used);
          } },
        { "a user slot is kept while the factory palettes are seeded",
          settingsText ("userPalette2=\"1,2,3,4\""),
          [] (const Manager& m)
          {
              // This file has no seeded mark, so seeding runs, but it may fill just the empty
              // slots. Slot n takes factory entry n - 1, which is why slot 3 is compared with
              // index 2.
              EXPECT_EQ (m.palettes[2].hue, (std::array<float, 4> { 1.0f, 2.0f, 3.0f, 4.0f }));
              EXPECT_EQ (m.palettes[1].hue, VondTheme::factoryPalettes()[0].hue);
              EXPECT_EQ (m.palettes[3].hue, VondTheme::factoryPalettes()[2].hue);
              EXPECT_EQ (m.palettes[4].hue, VondTheme::factoryPalettes()[3].hue);
          } },
        { "numbers that are not finite count as absent",
          settingsText ("factoryPalettesSeeded=\"1\" hueCyan=\"nan\" huePurple=\"inf\" brightCyan=\"-inf\" brightBackground=\"NaN\" "
                        "userPalette1=\"1,nan,3,4\" userPalette2=\"1,2,3,4\" userPaletteBright2=\"1,inf,1,1\""),
          [] (const Manager& m)
          {
              // "nan" and "inf" lead to the default, unlike "blue" above, which reads as 0.
              EXPECT_EQ (m.settings.hue[0], VondTheme::defaultHue (0));
              EXPECT_EQ (m.settings.hue[1], VondTheme::defaultHue (1));
              EXPECT_EQ (m.settings.bright[0], 1.0f);
              EXPECT_EQ (m.settings.bright[3], 1.0f);
              // One non-finite hue empties the whole palette, whereas a non-finite gain in slot 2
              // becomes 1 and the slot stays used.
              EXPECT_FALSE (m.palettes[1].used);
              EXPECT_TRUE (m.palettes[2].used);
              EXPECT_EQ (m.palettes[2].bright[1], 1.0f);
          } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        // The reset deletes the settings file, so it has to come before the write, and both before
        // the holder that reads the file. The holder of the previous row is gone by now, so each
        // row gets a new manager.
        VondUiTest::resetTheme();
        VondUiTest::writeSettingsFile (row.file);
        const Holder manager;
        row.check (*manager);
        for (float hue : manager->settings.hue)
            EXPECT_TRUE (std::isfinite (hue));
    }
}

TEST_F (ThemeTest, OlderLayoutIsWrittenBackInTheCurrentOne)
{
    VondUiTest::writeSettingsFile (settingsText ("palette0=\"1,2,3,4\" palette11=\"5,6,7,8\" factoryPalettesSeeded=\"1\""));
    {
        const Holder manager;
        // Gives the manager a change to save; the end of this scope then writes the file without
        // waiting for the delay.
        manager->setDelayTimingView (3, false);
    }
    const auto xml = VondUiTest::readSettingsFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("userPalette1"), "1.00,2.00,3.00,4.00");
    EXPECT_EQ (xml->getStringAttribute ("userPalette12"), "5.00,6.00,7.00,8.00");
    // The marker and the new names replace the old ones: palette0 is now userPalette1 and
    // palette11 is userPalette12. Slots that are empty, such as 2, get no attribute.
    EXPECT_EQ (xml->getIntAttribute ("paletteLayoutR022"), 1);
    EXPECT_FALSE (xml->hasAttribute ("palette0"));
    EXPECT_FALSE (xml->hasAttribute ("userPalette2"));
}

TEST_F (ThemeTest, ChangesAreSavedAfterTheLastOfABurstAndWhenTheLastHolderLetsGo)
{
    const Holder manager;
    // Taken after the manager exists, so it already contains the first-run defaults.
    const auto original = Manager::settingsFile().loadFileAsString();

    // The changes come about 30 ms apart, the last one near 270 ms. The check after the further
    // 200 ms pump falls near 500 ms from the first change but only about 230 ms from the last.
    for (int i = 0; i < 10; ++i)
    {
        manager->setFamilyHue (0, 100.0f + (float) i);
        pump (30);
    }
    // Well over 400 ms after the first change, but not after the last one.
    pump (200);
    // The file is still untouched, which shows that each change restarts the delay.
    EXPECT_EQ (Manager::settingsFile().loadFileAsString(), original);
    EXPECT_TRUE (manager->isSavePending());

    // 109.0 is the value of the tenth change, 100 + 9; the values before it are never expected in
    // the file.
    EXPECT_TRUE (VondUiTest::pumpUntil ([] { return Manager::settingsFile().loadFileAsString().contains ("hueCyan=\"109.0\""); }, 2000));
    EXPECT_FALSE (manager->isDirty());
}

TEST_F (ThemeTest, TheLastHolderSavesAPendingChangeAtOnce)
{
    {
        const Holder manager;
        // Nothing is pumped in this scope, so the delay timer cannot run and the file can change
        // only through the holder's destruction.
        manager->setFamilyBrightness (3, 1.75f);
        // Storing copies the current settings, including the gain set on the line before, so the
        // gains of slot 9 end in 1.750.
        manager->storePalette (9);
    }
    const auto xml = VondUiTest::readSettingsFile();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("brightBackground"), "1.75");
    EXPECT_EQ (xml->getStringAttribute ("userPaletteBright9"), "1.000,1.000,1.000,1.750");

    // The next manager reads the file again.
    const Holder again;
    EXPECT_EQ (again->settings.bright[3], 1.75f);
    EXPECT_TRUE (again->palettes[9].used);
}

TEST_F (ThemeTest, ColourBroadcastsAreThrottledAndTheLastIsKept)
{
    const Holder manager;
    RecordingListener listener;
    manager->listeners.add (&listener);
    // Lets any earlier throttle interval run out, so the first change below can be delivered at
    // once.
    pump (40);

    // Five changes 5 ms apart; the loop is not pumped meanwhile, so the spacing is exact.
    for (int i = 0; i < 5; ++i)
    {
        manager->setFamilyHue (1, 200.0f + (float) i);
        // Waits without running the message loop, so the throttle's timer cannot fire between the
        // changes.
        const auto until = juce::Time::getMillisecondCounterHiRes() + 5.0;
        while (juce::Time::getMillisecondCounterHiRes() < until)
            juce::Thread::yield();
    }
    pump (80);

    // Five changes give two calls: one at once for 200, and a later one that covers 201 to 204.
    // The setting itself already holds the last value.
    ASSERT_EQ (listener.calls.size(), 2u);
    EXPECT_TRUE (listener.calls[0].coloursChanged);
    EXPECT_TRUE (listener.calls[1].coloursChanged);
    EXPECT_GE (listener.calls[1].ms - listener.calls[0].ms, 24.0);
    EXPECT_EQ (manager->settings.hue[1], 204.0f);

    // A change of another setting delivers at once and carries the waiting colour change.
    listener.calls.clear();
    pump (40);
    manager->setFamilyHue (1, 210.0f);
    manager->setFamilyHue (1, 211.0f);
    // The first of the two changes goes out directly and the second is held back, so one call is
    // expected here.
    ASSERT_EQ (listener.calls.size(), 1u);
    manager->setDelayTimingView (2, true);
    ASSERT_EQ (listener.calls.size(), 2u);
    // A timing change alone reports false; it is true here because the held colour change travels
    // with it.
    EXPECT_TRUE (listener.calls[1].coloursChanged);
    // Long enough for the held broadcast to fire if it were still waiting; a third call would mean
    // it was delivered twice.
    pump (60);
    EXPECT_EQ (listener.calls.size(), 2u);

    // The listener is a local destroyed before the manager, so it must leave the list first.
    manager->listeners.remove (&listener);
}

TEST_F (ThemeTest, UnchangedColoursNeitherBroadcastNorSave)
{
    const Holder manager;
    RecordingListener listener;
    manager->listeners.add (&listener);

    auto hues = manager->settings.hue;
    auto gains = manager->settings.bright;
    // Differences of 0.00005 are too small to count as a change.
    hues[0] += 0.00005f;
    gains[3] = 1.00005f;
    manager->setColours (hues, gains);
    // Non-finite values leave the present colour alone, and family 4 lies past the last index, 3.
    // The checks after these calls cover all of them together.
    manager->setColours ({ NAN, INFINITY, -INFINITY, NAN }, { NAN, NAN, INFINITY, NAN });
    manager->setFamilyHue (2, NAN);
    manager->setFamilyBrightness (0, INFINITY);
    manager->setFamilyHue (4, 100.0f);

    EXPECT_TRUE (listener.calls.empty());
    EXPECT_FALSE (manager->isSavePending());
    EXPECT_FALSE (manager->isDirty());
    for (size_t f = 0; f < 4; ++f)
        EXPECT_TRUE (std::isfinite (manager->settings.hue[f]) && std::isfinite (manager->settings.bright[f]));

    // A real change reaches listeners in the order they were added; one removed on the way is skipped.
    RecordingListener second, third;
    std::vector<int> order;
    // The first listener removes the third during the broadcast, before its turn comes.
    listener.during = [&] { order.push_back (1); manager->listeners.remove (&third); };
    second.during = [&] { order.push_back (2); };
    third.during = [&] { order.push_back (3); };
    manager->listeners.add (&second);
    manager->listeners.add (&third);
    // Already in the list since the start of the test. Adding it again neither calls it twice nor
    // moves it behind the second, as the expected order 1, 2 shows.
    manager->listeners.add (&listener);
    manager->setFamilyHue (2, 100.0f);
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
    manager->listeners.remove (&listener);
    manager->listeners.remove (&second);
}

TEST_F (ThemeTest, DelayTimingViewIsClampedAndOnlyAChangeCommits)
{
    const Holder manager;
    RecordingListener listener;
    manager->listeners.add (&listener);

    // 0 is limited to 1, which differs from the default of 7, so this is a real change and gives
    // one call.
    manager->setDelayTimingView (0, true);
    EXPECT_EQ (manager->settings.delayTimingCategories, 1);
    ASSERT_EQ (listener.calls.size(), 1u);
    EXPECT_FALSE (listener.calls[0].coloursChanged);

    // Longer than the save delay, so a pending save seen afterwards can come only from the next
    // call.
    pump (500);
    ASSERT_FALSE (manager->isSavePending());
    // -3 is limited to 1, the value already set. The comparison must therefore use the limited
    // value, or this would broadcast and save again.
    manager->setDelayTimingView (-3, true);
    EXPECT_EQ (listener.calls.size(), 1u);
    EXPECT_FALSE (manager->isSavePending());
    manager->listeners.remove (&listener);
}

TEST_F (ThemeTest, RandomColoursKeepTheirRelationsAndModes)
{
    const Holder manager;
    const auto distance = [] (float from, float to)
    {
        // fmod keeps the sign of its first argument, hence the correction below: from 350 to 30
        // gives -320, which becomes 40.
        float d = std::fmod (to - from, 360.0f);
        return d < 0.0f ? d + 360.0f : d;   // 0..360 going up from "from"
    };

    for (int round = 0; round < 40; ++round)
    {
        // A copy, because the settings are changed in place.
        const auto gainsBefore = manager->settings.bright;
        manager->randomiseVisible ({ false, false, false, false }, false);
        const auto& hue = manager->settings.hue;
        const float up = distance (hue[0], hue[1]);
        // Colours may be laid out up or down the wheel. Purple lies at most 140 from cyan, so the
        // shorter way round gives the direction, and magenta is then measured the same way. With
        // hues 100, 20 and 260, the way up to purple is 280, so the layout runs down: purple is 80
        // away and magenta 360 - 160 = 200.
        const bool upwards = up <= 180.0f;
        const float purple = upwards ? up : 360.0f - up;
        const float magentaUp = distance (hue[0], hue[2]);
        const float magenta = upwards ? magentaUp : 360.0f - magentaUp;
        // The small margin absorbs float rounding when hues wrap at 360.
        EXPECT_GE (purple, 50.0f - 1.0e-3f);
        EXPECT_LE (purple, 140.0f + 1.0e-3f);
        EXPECT_GE (magenta, 165.0f - 1.0e-3f);
        EXPECT_LE (magenta, 255.0f + 1.0e-3f);
        EXPECT_EQ (manager->settings.bright, gainsBefore);
    }

    for (int round = 0; round < 40; ++round)
    {
        const auto huesBefore = manager->settings.hue;
        // Kept apart from the other gains, because the brightness mode must leave the background
        // as it was.
        const auto backgroundGain = manager->settings.bright[3];
        manager->randomiseVisible ({ true, true, true, true }, true);
        EXPECT_EQ (manager->settings.hue, huesBefore);
        for (size_t f = 0; f < 3; ++f)
        {
            EXPECT_GE (manager->settings.bright[f], 0.5f);
            EXPECT_LE (manager->settings.bright[f], 1.5f);
        }
        EXPECT_EQ (manager->settings.bright[3], backgroundGain);
    }
}

TEST_F (ThemeTest, PalettesStoreClearAndApply)
{
    const Holder manager;
    manager->applyPalette (2);
    EXPECT_EQ (manager->settings.hue, VondTheme::factoryPalettes()[1].hue);
    // The offset is a fraction of a full turn and is wrapped to be positive: a difference of -90
    // degrees would give -0.25 + 1 = 0.75.
    EXPECT_NEAR (VondTheme::familyOffset (0), (116.03f - VondTheme::defaultHue (0)) / 360.0f + 1.0f, 1.0e-5f);

    manager->clearPalette (2);
    EXPECT_FALSE (manager->palettes[2].used);
    // Differs from the stored palette, so applying the cleared slot would show if it still had an
    // effect.
    manager->setFamilyHue (0, 10.0f);
    manager->applyPalette (2);    // empty: nothing happens
    EXPECT_EQ (manager->settings.hue[0], 10.0f);

    manager->storePalette (16);
    EXPECT_TRUE (manager->palettes[16].used);
    EXPECT_EQ (manager->palettes[16].hue[0], 10.0f);
    // 16 is the last slot. 17 and 0 must be ignored, even though the array has an element 0.
    manager->storePalette (17);
    manager->storePalette (0);
    EXPECT_FALSE (manager->palettes[0].used);
}
