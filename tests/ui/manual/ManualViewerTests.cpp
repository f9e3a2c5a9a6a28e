/*
 * Checks how the bundled manual is found, turned into a file address and shown over the editor,
 * and which addresses go to the desktop instead. The lookup starts from an executable's path and
 * yields a file, which the viewer either loads in its web view or hands over as an address. The
 * viewer tests replace findManual and makeWebView before opening, so a plain component takes the
 * web view's place. StubOpener takes the desktop's place and records what it is handed, so each
 * test that needs it creates it first. One lookup test reads the real build output and needs the
 * standalone application to be built.
 */
#include "ui/editor/EditorRig.h"
#include "ui/editor/ManualViewer.h"
#include "ui/UiTestSupport.h"
#include "support/StubOpener.h"
#include "update/UpdateService.h"

#include <gtest/gtest.h>


using VondTest::StubOpener;
using VondUiTest::EditorRig;

namespace
{
// A scratch folder for one test, removed afterwards.
struct Scratch
{
    // Clearing first keeps files left by an interrupted run from being found by the lookup.
    Scratch() { folder.deleteRecursively(); folder.createDirectory(); }
    ~Scratch() { folder.deleteRecursively(); }
    // The name is fixed, so two of these alive at once would delete each other's files.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vond-manual-tests");
};

juce::File writeManual (const juce::File& folder)
{
    // Creates missing parents too, so callers can pass a folder several levels deep.
    folder.createDirectory();
    const auto manual = folder.getChildFile (VondManual::fileName);
    manual.replaceWithText ("<html><body><a href=\"#top\">top</a></body></html>");
    return manual;
}
} // namespace

TEST (ManualAddress, EscapesEverySegmentButADriveLetter)
{
    struct Case { const char* path; const char* address; };
    // Each segment is escaped by itself, so the slashes between them survive and backslashes
    // become slashes. A bare # or ? would start a fragment or a query, hence %23 and %3F.
    // Characters outside ASCII are escaped per UTF-8 byte: \xc3\xa9 becomes %C3%A9. Brackets and $
    // stay as they are.
    const Case cases[] = {
        { "/home/user/VondMurv-v1.1-User-Manual.html", "file:///home/user/VondMurv-v1.1-User-Manual.html" },
        { "/home/my music/m.html", "file:///home/my%20music/m.html" },
        { "/home/Ren\xc3\xa9/m.html", "file:///home/Ren%C3%A9/m.html" },
        { "/home/~x/m.html", "file:///home/%7Ex/m.html" },
        { "/opt/a (b)/$(id)/m.html", "file:///opt/a%20(b)/$(id)/m.html" },
        { "/a#b/c?d/m.html", "file:///a%23b/c%3Fd/m.html" },
        { "C:\\Program Files\\VondMurv\\m.html", "file:///C:/Program%20Files/VondMurv/m.html" },
        { "", "file:///" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VondManual::addressFor (juce::String::fromUTF8 (c.path)), c.address) << c.path;
}

TEST (ManualLinks, OnlyWebAndMailAddressesLeaveTheView)
{
    struct Case { const char* url; bool external; };
    // The scheme is matched without regard to case but as a whole: "httpx" is not "http".
    // Everything else, the empty address included, stays in the view.
    const Case cases[] = {
        { "https://ostrevane.audio/", true }, { "HTTP://example.invalid", true }, { "MailTo:a@b.invalid", true },
        { "file:///opt/VondMurv/Resources/m.html#presets", false }, { "javascript:alert(1)", false },
        { "ftp://example.invalid", false }, { "httpx://a", false }, { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VondManual::isExternalLink (c.url), c.external) << c.url;
}

TEST (ManualLookup, TakesTheFirstCandidateThatIsAFile)
{
    const Scratch scratch;
    // The extra "app" level gives bin a sibling Resources folder that lies inside the scratch
    // folder.
    const auto bin = scratch.folder.getChildFile ("app").getChildFile ("bin");
    const auto executable = bin.getChildFile ("VondMurv");
    bin.createDirectory();
    executable.replaceWithText ("");

    EXPECT_EQ (VondManual::findBundledHtml (executable), juce::File());

    // The candidates appear from the lowest rank up, and the earlier ones stay in place, so each
    // new result shows that the higher rank wins. The trailing numbers are the ranks.
    const auto beside = writeManual (bin);                                                          // 4
    EXPECT_EQ (VondManual::findBundledHtml (executable), beside);
    const auto inResources = writeManual (bin.getChildFile ("Resources"));                          // 3
    EXPECT_EQ (VondManual::findBundledHtml (executable), inResources);
    const auto sibling = bin.getSiblingFile ("Resources").getChildFile (VondManual::fileName);     // 1, a folder
    // A folder bearing the manual's name must be passed over, so existing is not enough.
    sibling.createDirectory();
    EXPECT_EQ (VondManual::findBundledHtml (executable), inResources);
    // Frees the path, as the next step writes a real file there.
    sibling.deleteRecursively();
    const auto first = writeManual (bin.getSiblingFile ("Resources"));
    EXPECT_EQ (VondManual::findBundledHtml (executable), first);
}

TEST (ManualLookup, TheBuildInstallsTheManualOfThisVersionBesideTheApplication)
{
    const juce::File standalone (VOND_STANDALONE_EXECUTABLE);
    const auto manual = VondManual::findBundledHtml (standalone);
    ASSERT_TRUE (manual.existsAsFile()) << standalone.getFullPathName();
    EXPECT_EQ (manual, standalone.getSiblingFile ("Resources").getChildFile (VondManual::fileName));

    // Only the first two parts of the version enter the file name, so a change in the third part
    // alone keeps the name.
    const auto version = juce::StringArray::fromTokens (VondUpdate::installedVersion, ".", {});
    EXPECT_EQ (juce::String (VondManual::fileName), "VondMurv-v" + version[0] + "." + version[1] + "-User-Manual.html");

    const auto page = manual.loadFileAsString();
    // The page must hold each kind of link the viewer sorts: anchors it follows itself, and web
    // and mail addresses it hands out.
    EXPECT_TRUE (page.contains ("href=\"#")) << "in-page anchors";
    EXPECT_TRUE (page.contains ("href=\"https://"));
    EXPECT_TRUE (page.contains ("href=\"mailto:"));
    EXPECT_FALSE (page.containsIgnoreCase ("<script"));
}

TEST (ManualViewer, WithoutAManualTheDesktopGetsTheHomePageAndTheViewerStaysHidden)
{
    const StubOpener stub;
    EditorRig rig;
    auto& editor = rig.open();
    // An empty File is what the lookup returns when no candidate fits.
    editor.manualViewer.findManual = [] { return juce::File(); };
    editor.manualViewer.makeWebView = [] { return std::make_unique<juce::Component>(); };

    editor.helpButton->onRightClick();
    EXPECT_EQ (stub.arguments(), juce::StringArray (VondUpdate::makerHomePageUrl));
    EXPECT_FALSE (editor.manualViewer.isVisible());
    EXPECT_TRUE (editor.manualViewer.browser == nullptr);
}

TEST (ManualViewer, CoversTheEditorAndCloseFreesTheWebViewThatReopeningBuildsAgain)
{
    const StubOpener stub;
    const auto manual = writeManual (stub.folder.getChildFile ("Resources"));
    EditorRig rig;
    auto& editor = rig.open();
    auto& viewer = editor.manualViewer;
    viewer.findManual = [manual] { return manual; };
    int viewsMade = 0;
    viewer.makeWebView = [&viewsMade] { ++viewsMade; return std::make_unique<juce::Component>(); };

    // Settings is one way in; the right click on the help button further down is the other. Both
    // must lead to the same viewer.
    editor.settingsLayer.onOpenManual();
    ASSERT_TRUE (viewer.isVisible());
    ASSERT_TRUE (viewer.browser != nullptr);
    EXPECT_EQ (viewer.getParentComponent(), &editor);
    EXPECT_EQ (viewer.getBounds(), editor.getLocalBounds());

    const int w = viewer.getWidth(), h = viewer.getHeight();
    // The bar is laid out from the right: CLOSE ends 10 px from the edge, the browser button ends
    // at w - 100, 8 px before it, and the title fills what is left, from 10 to w - 250. The page
    // starts at y 41, below the buttons' lower edge at 34.
    EXPECT_EQ (viewer.closeButton.getBounds(), juce::Rectangle<int> (w - 92, 6, 82, 28));
    EXPECT_EQ (viewer.openInBrowserButton.getBounds(), juce::Rectangle<int> (w - 250, 6, 150, 28));
    EXPECT_EQ (viewer.title.getBounds(), juce::Rectangle<int> (10, 6, w - 260, 28));
    EXPECT_EQ (viewer.browser->getBounds(), juce::Rectangle<int> (0, 41, w, h - 41));
    EXPECT_EQ (viewer.title.getText(), "VONDMURV USER MANUAL");

    viewer.closeButton.onClick();
    EXPECT_FALSE (viewer.isVisible());
    EXPECT_TRUE (viewer.browser == nullptr);

    editor.helpButton->onRightClick();
    EXPECT_TRUE (viewer.isVisible());
    ASSERT_TRUE (viewer.browser != nullptr);
    // A second view was built, not the first one shown again.
    EXPECT_EQ (viewsMade, 2);
    EXPECT_FALSE (stub.record.exists());   // opened inside the window, nothing handed out
}

TEST (ManualViewer, OpenInBrowserHandsOverOneAddressThatNoShellOrLauncherRuns)
{
    const StubOpener stub;
    // An executable manual in a folder whose name would run a program in a shell.
    const auto folder = stub.folder.getChildFile ("$(vondmarker)").getChildFile ("Resources");
    const auto manual = writeManual (folder);
    // Written without byte order mark and with plain \n line ends, as the system recognises a
    // script only when #! are its very first bytes.
    manual.replaceWithText ("#!/bin/sh\nvondmarker\n", false, false, "\n");
    manual.setExecutePermission (true);

    ManualViewer viewer;
    viewer.findManual = [manual] { return manual; };
    viewer.makeWebView = [] { return std::make_unique<juce::Component>(); };
    viewer.open();
    viewer.openInBrowserButton.onClick();

    const auto arguments = stub.arguments();
    ASSERT_EQ (arguments.size(), 1);
    // The address still contains $(vondmarker), since $ and brackets are not escaped, so it has to
    // travel as a single argument that no shell expands.
    EXPECT_EQ (arguments[0], VondManual::addressFor (manual.getFullPathName()));
    EXPECT_TRUE (arguments[0].startsWith ("file:///")) << arguments[0];
    // Gives a program started by mistake time to leave its marker.
    VondUiTest::pump (300);
    EXPECT_FALSE (stub.marker.exists());
}

TEST (ManualViewer, LinksLeavingTheManualGoToTheDesktopAndTheViewStays)
{
    const StubOpener stub;
    // True lets the view load the address itself; false means it went to the desktop and the view
    // keeps its page.
    EXPECT_TRUE (VondManual::followInView ("file:///opt/m.html#presets"));
    EXPECT_TRUE (VondManual::followInView ("javascript:alert(1)"));   // the view's own business
    // Checked before the mail link below, which does create the record.
    EXPECT_FALSE (stub.record.exists());
    EXPECT_FALSE (VondManual::followInView ("mailto:support@ostrevane.audio"));
    EXPECT_EQ (stub.arguments(), juce::StringArray ("mailto:support@ostrevane.audio"));
}
