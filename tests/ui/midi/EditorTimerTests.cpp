// The editor's 50 ms poll: the moved-by-MIDI glow, the MURV knob's ring, the update notice, and
// the CC badge in a screenshot of the MAIN page.

#include "ui/midi/LearnRig.h"
#include "ui/UiTestSupport.h"

#include "parameters/ParameterIds.h"
#include "Screenshot.h"
#include "support/ProcessorHelpers.h"
#include "ui/theme/VondLookAndFeel.h"
#include "update/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using VondUiTest::LearnRig;

namespace
{
VondMidiCc::Slot direct (int cc, int target)
{
    VondMidiCc::Slot s;
    s.cc = cc;
    s.target = target;
    s.pickup = false;
    return s;
}

bool glows (juce::Component& c) { return c.getProperties().contains (VondProperty::midiGlowUntil); }

void show (juce::Component& c)
{
    c.addToDesktop (0);
    c.setVisible (true);
}
} // namespace

TEST (EditorPoll, AControlsFirstPollNeverGlowsALaterMoveDoes)
{
    LearnRig rig;
    auto& p = rig.processor;
    p.setMidiCcSlot (0, direct (10, rig.index (LearnRig::cutoffId)));
    p.setMidiCcSlot (1, direct (11, rig.index ("inputDb")));

    // Both parameters were moved before the editor first polled.
    rig.send ({ juce::MidiMessage::controllerEvent (1, 10, 20), juce::MidiMessage::controllerEvent (1, 11, 20) });
    show (*rig.editor);
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return rig.slider->slider.movedCountSeen && rig.editor->movedCountsPrimed; }, 3000));
    EXPECT_FALSE (glows (rig.slider->slider));
    EXPECT_FALSE (glows (rig.editor->inputKnob));

    rig.send ({ juce::MidiMessage::controllerEvent (1, 10, 90), juce::MidiMessage::controllerEvent (1, 11, 90) });
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return glows (rig.slider->slider) && glows (rig.editor->inputKnob); }, 3000));
    EXPECT_FALSE (glows (rig.editor->outputKnob));
    rig.editor->removeFromDesktop();
}

TEST (EditorPoll, AMatrixRowAimedAtTheMacroRingsTheMurvKnob)
{
    LearnRig rig;
    auto& p = rig.processor;
    using namespace VondParameters;
    VondTest::setPlain (p, modSource[0].get(), 1.0f);   // LFO 1
    VondTest::setPlain (p, modDestination[0].get(), 794.0f);
    VondTest::setPlain (p, modAmount[0].get(), 0.5f);
    VondTest::setPlain (p, modEnabled[0].get(), 1.0f);

    auto& properties = rig.editor->murvKnob.getProperties();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return (bool) properties.getWithDefault (VondProperty::modActive, false); }, 3000));
    EXPECT_NEAR ((double) properties[VondProperty::modDepth], 0.5, 1.0e-6);
    EXPECT_TRUE (properties.contains (VondProperty::modOffset));
}

namespace
{
// Update checks reach the loopback server directly, whatever proxy the machine names.
void bypassProxies()
{
    for (const auto* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        ::unsetenv (name);
    ::setenv ("no_proxy", "*", 1);
}

// The server announces version 1.2.0 with that download page; the options read it from there.
VondUpdate::Service::Options announceRelease (VondTest::LoopbackHttpServer& server, const std::string& page, const char* folder)
{
    server.setReply (VondTest::LoopbackHttpServer::ok (
        "{\"schemaVersion\": 1, \"products\": {\"VondMurv\": [{\"channel\": \"stable\", \"version\": \"1.2.0\", "
        "\"downloadPage\": \"" + page + "\"}]}}"));
    VondUpdate::Service::Options options;
    options.manifestUrl = server.url();
    options.preferencesFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (folder).getChildFile ("VondMurv.json");
    options.allowLoopbackHttp = true;
    return options;
}
} // namespace

TEST (EditorPoll, TheUpdateNoticeShowsOnlyForASafeFoundAddress)
{
    bypassProxies();

    const struct
    {
        const char* page;
        bool shown;
    } cases[] { { "https://example.invalid/vondmurv", true }, { "http://example.invalid/vondmurv", false },
                { "https://example.invalid/von dmurv", false } };
    for (const auto& c : cases)
    {
        VondTest::LoopbackHttpServer server;
        LearnRig rig (announceRelease (server, c.page, "editor-poll"));
        auto& service = rig.processor.updateService;

        service.requestCheck (true);
        ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return ! service.isRequestPending() && ! service.isChecking(); }, 9000))
            << c.page;
        // The next polls show it (a few ticks allowed for a loaded machine), or never do.
        EXPECT_EQ (VondUiTest::pumpUntil ([&] { return rig.editor->updateNotice.isVisible(); }, c.shown ? 1000 : 300), c.shown)
            << c.page;
    }
}

// INIT forgets a version found by CHECK (and so hides its notice), and a check still running
// when INIT came cannot bring it back.
TEST (EditorPoll, InitClearsAManuallyFoundVersionAndItsNotice)
{
    bypassProxies();
    VondTest::LoopbackHttpServer server;
    LearnRig rig (announceRelease (server, "https://example.invalid/vondmurv", "editor-init"));
    auto& service = rig.processor.updateService;

    service.requestCheck (true);
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return ! service.isRequestPending() && ! service.isChecking(); }, 9000));
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return rig.editor->updateNotice.isVisible(); }, 1000));
    ASSERT_TRUE (service.snapshot().foundByManualCheck);

    rig.editor->initAll();
    EXPECT_FALSE (service.snapshot().foundByManualCheck);
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return ! rig.editor->updateNotice.isVisible(); }, 1000));

    // A check started before INIT finishes after it: its find is not kept.
    service.requestCheck (true);
    rig.editor->initAll();
    ASSERT_TRUE (VondUiTest::pumpUntil ([&] { return ! service.isRequestPending() && ! service.isChecking(); }, 9000));
    VondUiTest::pump (200);
    EXPECT_FALSE (service.snapshot().foundByManualCheck);
    EXPECT_FALSE (rig.editor->updateNotice.isVisible());
}

TEST (EditorScreenshot, MainShowsTheBadgeOfAControllerMappedToMurv)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("murv-badge");
    folder.createDirectory();
    const auto stateFile = folder.getChildFile ("mapped.vmstate"), plainFile = folder.getChildFile ("plain.vmstate");

    // Where the knob sits in the window drawn at its default size.
    juce::Rectangle<int> knobArea;
    {
        LearnRig rig;
        auto& knob = rig.editor->murvKnob;
        const auto layout = knob.getLookAndFeel().getSliderLayout (knob);
        knobArea = rig.editor->getLocalArea (&knob, layout.sliderBounds);

        juce::MemoryBlock plain;
        rig.processor.writeState (plain);
        ASSERT_TRUE (plainFile.replaceWithData (plain.getData(), plain.getSize()));
        rig.processor.setMidiCcSlot (0, direct (7, rig.index ("murv")));
        juce::MemoryBlock mapped;
        rig.processor.writeState (mapped);
        ASSERT_TRUE (stateFile.replaceWithData (mapped.getData(), mapped.getSize()));
    }
    ASSERT_FALSE (knobArea.isEmpty());

    // The badge is drawn in the accent magenta at the knob area's top right.
    const auto badgePixels = [&] (const juce::File& state)
    {
        const auto png = folder.getChildFile ("main.png");
        png.deleteFile();
        EXPECT_EQ (screenshotCommand ({ "--out", png.getFullPathName(), "--page", "main", "--state", state.getFullPathName() }), 0);
        const auto image = juce::ImageFileFormat::loadFrom (png);
        int count = 0;
        const auto corner = knobArea.withTrimmedLeft (knobArea.getWidth() / 2).withHeight (16);
        for (int y = corner.getY(); y < corner.getBottom(); ++y)
            for (int x = corner.getX(); x < corner.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 180 && c.getGreen() < 130 && c.getBlue() > 140)
                    ++count;
        return count;
    };
    EXPECT_GT (badgePixels (stateFile), 10);
    EXPECT_EQ (badgePixels (plainFile), 0);
    folder.deleteRecursively();
}
