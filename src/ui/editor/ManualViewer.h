#pragma once

// The user manual: finding the HTML file installed beside the program, opening it with the
// desktop, and the in-window viewer, a direct child of the editor over the zoomed root with a
// title bar (title, OPEN IN BROWSER, CLOSE) above an embedded web view. Links to web pages and
// mail addresses go to the desktop instead of the view. Message thread only.

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace VondManual
{
constexpr const char* fileName = "VondMurv-v1.1-User-Manual.html";

// The first existing file among, with D the executable's folder: D's sibling "Resources", the
// executable's "Contents/Resources" (a bundle), D's child "Resources", D itself; else no file.
juce::File findBundledHtml (const juce::File& executable);
juce::File findBundledHtml();

// The file:/// address of a path: every segment URL-escaped but a leading drive letter.
juce::String addressFor (const juce::String& fullPath);

// Whether the view hands an address to the desktop: http, https and mailto, in any case.
bool isExternalLink (const juce::String& url);

// What the web view does with an address it is about to load: true loads it in the view; an
// outside link goes to the desktop instead and gives false.
bool followInView (const juce::String& url);

// Opens the manual's address with the desktop; when there is no manual or the desktop's
// launcher cannot start, the maker's home page instead.
void openHtmlInDefaultBrowser (const juce::File& manual);
void openHtmlInDefaultBrowser();
} // namespace VondManual

class ManualViewer : public juce::Component
{
public:
    ManualViewer();
    ~ManualViewer() override;

    // Shows the manual in a web view (a new one after CLOSE); without a manual the desktop opens
    // the maker's home page and the viewer stays as it was.
    void open();
    void close();

    void resized() override;
    void paint (juce::Graphics&) override;

    class Browser : public juce::WebBrowserComponent
    {
    public:
        Browser();
        bool pageAboutToLoad (const juce::String& url) override;
        void newWindowAttemptingToLoad (const juce::String& url) override;
    };

    // Where the manual is looked for and what shows it; tests replace both (a process that is
    // not the application cannot start the framework's web view safely).
    std::function<juce::File()> findManual = [] { return VondManual::findBundledHtml(); };
    std::function<std::unique_ptr<juce::Component>()> makeWebView = [] { return std::make_unique<Browser>(); };

    std::unique_ptr<juce::Component> browser;
    juce::Label title;
    juce::TextButton openInBrowserButton { "OPEN IN BROWSER" }, closeButton { "CLOSE" };
};
