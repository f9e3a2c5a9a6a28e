/*
 * Tests the updates page against a local HTTP server that hands out prepared manifests. The page
 * shows what its service knows, and refresh() copies that state into the labels and buttons, so
 * the tests poll with a refresh until a check has ended. The last steps of the download test swap
 * PATH to catch the address that would be opened. Preferences go to a temporary file that is
 * deleted before each test.
 */
#include "ui/settings/SettingsTestSupport.h"

#include "update/LoopbackHttpServer.h"

#include <cstdlib>

using VondSettingsTest::click;
using VondTest::LoopbackHttpServer;

namespace
{
// The page on a service of its own that asks the loopback server; the processor's real service
// is never asked to check.
struct UpdatesPageTest : ::testing::Test
{
    void SetUp() override
    {
        LoopbackHttpServer::bypassProxies();
        // An opt-in saved by an earlier test would otherwise be loaded by the new service.
        prefs.deleteFile();

        VondUpdate::Service::Options options;
        options.manifestUrl = server.url();
        options.preferencesFile = prefs;
        options.allowLoopbackHttp = true;
        // Built once the options are complete, and before the page, which takes a reference to it.
        service = std::make_unique<VondUpdate::Service> (options);
        page = std::make_unique<VondMurvUpdatesPage> (*service);
        page->setBounds (0, 0, 1134, 594);
    }

    // A manifest with one stable entry. The version is part of the download address as well, so
    // the opened page can be traced to the reply.
    static std::string manifest (const std::string& version)
    {
        return "{\"schemaVersion\": 1, \"products\": {\"VondMurv\": [{\"channel\": \"stable\", \"version\": \"" + version
               + "\", \"downloadPage\": \"https://example.invalid/vondmurv-" + version + "\"}]}}";
    }

    bool checkAndWait()
    {
        click (page->checkButton);
        return VondUiTest::pumpUntil ([this]
        {
            page->refresh();
            // Both flags must be clear, as a request can be pending without a check running.
            // Refreshing in the same loop means the page already shows the result on return; false
            // means the 9 seconds ran out.
            return ! service->isChecking() && ! service->isRequestPending();
        }, 9000);
    }

    juce::File prefs = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("updates-page-test/VondMurv.json");
    LoopbackHttpServer server;
    std::unique_ptr<VondUpdate::Service> service;
    // Last in the list, so it is destroyed first, followed by the service it refers to and then
    // the server.
    std::unique_ptr<VondMurvUpdatesPage> page;
};
} // namespace

TEST_F (UpdatesPageTest, StartsWithTheServiceStateAndShowsACheckWhileItRuns)
{
    EXPECT_EQ (page->titleLabel.getText(), "VONDMURV UPDATES");
    EXPECT_EQ (page->versionLabel.getText(), "Installed version: 1.1.0");
    EXPECT_EQ (page->statusLabel.getText(), "No update check performed.");
    EXPECT_FALSE (page->autoCheckToggle.getToggleState());
    EXPECT_TRUE (page->checkButton.isEnabled());
    EXPECT_FALSE (page->downloadButton.isEnabled());
    EXPECT_EQ (page->checkButton.getBounds().getX(), 31);

    // 1.0.0 is older than the installed 1.1.0, so the check must end with nothing to download.
    server.setReply (LoopbackHttpServer::ok (manifest ("1.0.0"), 600));
    click (page->checkButton);
    // Read straight after the click, while the check is still running; the button is disabled so
    // that no second one can be started.
    EXPECT_EQ (page->statusLabel.getText(), "Checking for updates...");
    EXPECT_FALSE (page->checkButton.isEnabled());

    ASSERT_TRUE (VondUiTest::pumpUntil ([this] { page->refresh(); return page->checkButton.isEnabled(); }, 9000));
    EXPECT_EQ (page->statusLabel.getText(), "VondMurv is up to date (1.1.0).");
    EXPECT_FALSE (page->downloadButton.isEnabled());
}

TEST_F (UpdatesPageTest, DownloadStaysOfferedWhenTheOptInGoesOffAndOpensTheFoundPage)
{
    // 1.4.2 is newer than the installed 1.1.0, which is what enables DOWNLOAD.
    server.setReply (LoopbackHttpServer::ok (manifest ("1.4.2")));
    ASSERT_TRUE (checkAndWait());
    EXPECT_TRUE (page->downloadButton.isEnabled());

    click (page->autoCheckToggle);
    EXPECT_TRUE (service->isAutomaticallyChecking());
    auto json = juce::JSON::parse (prefs);
    // The fallback is the opposite of the expected value, so a missing property fails the check.
    // The test for switching off does the same with true.
    EXPECT_TRUE ((bool) json.getProperty ("automaticallyCheck", false));

    click (page->autoCheckToggle);
    EXPECT_FALSE (page->autoCheckToggle.getToggleState());
    json = juce::JSON::parse (prefs);
    EXPECT_TRUE (json.hasProperty ("automaticallyCheck"));
    EXPECT_FALSE ((bool) json.getProperty ("automaticallyCheck", true));
    // The find no longer counts as a manual one and the opt-in is off, yet the offer has to stay.
    EXPECT_FALSE (service->snapshot().foundByManualCheck);
    EXPECT_TRUE (page->downloadButton.isEnabled());

    // DOWNLOAD hands the address, as one argument, to the xdg-open found first on PATH.
    const juce::TemporaryFile stubFolder;
    // TemporaryFile only supplies an unused name; a folder is made there, which is why the test
    // deletes it with its contents at the end.
    const auto folder = stubFolder.getFile();
    ASSERT_TRUE (folder.createDirectory());
    const auto record = folder.getChildFile ("opened.txt");
    const auto stub = folder.getChildFile ("xdg-open");
    // The stub records the number of arguments and the first of them, so "1|" at the start proves
    // that the address arrived in one piece.
    ASSERT_TRUE (stub.replaceWithText ("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record.getFullPathName() + "'\n", false, false, "\n"));
    ASSERT_TRUE (stub.setExecutePermission (true));
    const juce::String oldPath (std::getenv ("PATH"));
    ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    click (page->downloadButton);
    const bool opened = VondUiTest::pumpUntil ([&record] { return record.getSize() > 0; }, 5000);
    ::setenv ("PATH", oldPath.toRawUTF8(), 1);
    // Asserted only once PATH is restored, because a failing ASSERT leaves the test at once and
    // would keep the stub in place for later tests.
    ASSERT_TRUE (opened);
    EXPECT_EQ (record.loadFileAsString(), "1|https://example.invalid/vondmurv-1.4.2");
    folder.deleteRecursively();
}

TEST_F (UpdatesPageTest, ANarrowPageLaysEveryChildOutWithNoWidth)
{
    // The margins take 56 px in all, so this width leaves exactly nothing and 57 leaves the title
    // a single pixel.
    page->setBounds (0, 0, 56, 594);
    for (auto* child : page->getChildren())
        EXPECT_EQ (child->getWidth(), 0) << child->getName();
    page->setBounds (0, 0, 57, 594);
    EXPECT_EQ (page->titleLabel.getWidth(), 1);
}
