/*
 * Checks that a processor's saved state carries the theme colours when recall is on, and that
 * loading such a state applies them. The helpers write a state, decode it to XML and read or
 * replace its colour attribute. Settings live in one Manager shared by all holders. Loaded colours
 * arrive through the message loop, so the tests pump it before looking at the settings or the
 * file.
 */
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/theme/ColourRecallApply.h"
#include "ui/theme/ThemeTestSupport.h"

namespace
{
using VondTheme::Manager;
using VondUiTest::ThemeTest;
using Holder = juce::SharedResourcePointer<Manager>;

// The two fallback texts keep failures apart: a state without the colour attribute, and one that
// did not decode at all.
juce::String stateColourText (VondMurvAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.writeState (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    return xml != nullptr ? xml->getStringAttribute ("uiColourHues", "(none)") : "(unreadable)";
}

// A state of the processor carrying the given colour text.
juce::MemoryBlock stateWithColours (VondMurvAudioProcessor& processor, const juce::String& colours)
{
    juce::MemoryBlock blob;
    processor.writeState (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    // Starts from a real state and replaces one attribute, so the rest stays loadable.
    xml->setAttribute ("uiColourHues", colours);
    return VondTest::wrapState (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
}

// Edits the one Manager that all living holders share, so a holder made elsewhere sees the change
// too.
void setRecall (bool on)
{
    const Holder manager;
    manager->settings.colourPresetRecall = on;
    manager->commit (false);
}

class ColourRecallTest : public ThemeTest
{
protected:
    void SetUp() override
    {
        ThemeTest::SetUp();
        // Runs after the base set-up and before the test body creates a processor.
        VondTheme::registerColourRecall();
    }
};
} // namespace

TEST_F (ColourRecallTest, StatesCarryTheColoursOnlyWithRecallOn)
{
    const Holder manager;
    VondMurvAudioProcessor processor;
    manager->setColours ({ 100.0f, 200.0f, 300.0f, 50.0f }, { 1.2f, 1.0f, 1.0f, 0.5f });
    // Recall has not been switched on in this test, so even changed colours leave no attribute
    // behind.
    EXPECT_EQ (stateColourText (processor), "(none)");

    manager->settings.colourPresetRecall = true;
    manager->commit (false);
    // Four hues with two decimals come first, then four brightnesses with three, both in family
    // order.
    EXPECT_EQ (stateColourText (processor), "100.00,200.00,300.00,50.00,1.200,1.000,1.000,0.500");

    manager->setColours ({ 100.0f, 200.0f, 300.0f, 50.0f }, { 1.0f, 1.0f, 1.0f, 1.0f });
    // When each brightness is 1 that half is left out, and the text ends after the hues.
    EXPECT_EQ (stateColourText (processor), "100.00,200.00,300.00,50.00");
}

TEST_F (ColourRecallTest, ALoadedStateAppliesItsColoursWithNoWindowOpen)
{
    setRecall (true);
    VondMurvAudioProcessor processor;
    const auto blob = stateWithColours (processor, "10,20,30,40,0.1,1.7,1,2");
    processor.undoManager.clearUndoHistory();

    ASSERT_TRUE (processor.loadStateBlob (blob.getData(), (int) blob.getSize()));
    // Drops whatever the load itself recorded, so the undo checks below see only what applying the
    // colours adds.
    processor.undoManager.clearUndoHistory();
    // Polls the file, because the colours are applied and saved some time after the load returns.
    ASSERT_TRUE (VondUiTest::pumpUntil ([]
    {
        const auto xml = VondUiTest::readSettingsFile();
        return xml != nullptr && xml->getStringAttribute ("hueCyan") == "10.0";
    }, 2000));

    const auto xml = VondUiTest::readSettingsFile();
    EXPECT_EQ (xml->getStringAttribute ("hueBackground"), "40.0");
    EXPECT_EQ (xml->getStringAttribute ("brightCyan"), "0.5");        // clamped to the accents' range
    // 1.7 is cut to 1.5 for an accent, while the background may keep 2.0.
    EXPECT_EQ (xml->getStringAttribute ("brightPurple"), "1.5");
    EXPECT_EQ (xml->getStringAttribute ("brightBackground"), "2.0");
    // The running theme has changed as well, not just the file.
    EXPECT_NE (VondTheme::familyOffset (0), 0.0f);

    // Applying colours is no edit of the sound.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0);
}

TEST_F (ColourRecallTest, TheLastOfSeveralLoadsWins)
{
    setRecall (true);
    VondMurvAudioProcessor processor;
    // There is no pumping between the loads, so older colours may still be waiting when newer ones
    // arrive.
    for (const auto* colours : { "11,21,31,41", "12,22,32,42", "13,23,33,43" })
    {
        const auto blob = stateWithColours (processor, colours);
        ASSERT_TRUE (processor.loadStateBlob (blob.getData(), (int) blob.getSize()));
    }
    VondUiTest::pump (100);

    const Holder manager;
    EXPECT_EQ (manager->settings.hue, (std::array<float, 4> { 13.0f, 23.0f, 33.0f, 43.0f }));
}

TEST_F (ColourRecallTest, ColoursInAStateAreIgnoredWithRecallOff)
{
    setRecall (false);
    // Read after recall is set, so the comparison covers the load alone.
    const auto before = Manager::settingsFile().loadFileAsString();
    VondMurvAudioProcessor processor;
    const auto blob = stateWithColours (processor, "10,20,30,40");
    ASSERT_TRUE (processor.loadStateBlob (blob.getData(), (int) blob.getSize()));
    VondUiTest::pump (100);
    EXPECT_EQ (Manager::settingsFile().loadFileAsString(), before);
}

TEST_F (ColourRecallTest, ThemeActionsAddNoUndoStep)
{
    VondMurvAudioProcessor processor;
    processor.undoManager.clearUndoHistory();
    {
        // Goes through the manager's actions in one go; none of them may reach the processor's
        // undo history.
        const Holder manager;
        manager->setColours ({ 1.0f, 2.0f, 3.0f, 4.0f }, { 1.0f, 1.0f, 1.0f, 1.0f });
        manager->randomiseVisible ({ false, true, false, true }, false);
        manager->storePalette (5);
        manager->applyPalette (1);
        manager->setDelayTimingView (5, false);
    }
    // Lets deferred work run, since an undo step could also be added late.
    VondUiTest::pump (50);
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (processor.undoManager.getNumActionsInCurrentTransaction(), 0);
}
