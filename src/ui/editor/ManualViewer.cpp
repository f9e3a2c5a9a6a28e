/*
 * Resolves the installed manual to a file, turns its path into a file address, and shows it in an
 * embedded web view or through the desktop. open() asks findManual for the file, creates the view
 * through makeWebView if there is none, and navigates it; close() hides the viewer and destroys
 * the view. Both of the view's navigation hooks go through followInView, which splits links
 * between the view and the desktop.
 */
#include "ui/editor/ManualViewer.h"

#include "system/ExternalOpener.h"
#include "ui/theme/ColourModel.h"
#include "update/UpdateService.h"

namespace VondManual
{
juce::File findBundledHtml (const juce::File& executable)
{
    const auto folder = executable.getParentDirectory();
    // For the executable /opt/vm/bin/app the folders tried are /opt/vm/Resources,
    // /opt/vm/bin/app/Contents/Resources, /opt/vm/bin/Resources and /opt/vm/bin. The order decides
    // which copy wins when several exist.
    const juce::File candidates[] = {
        folder.getSiblingFile ("Resources").getChildFile (fileName),
        executable.getChildFile ("Contents").getChildFile ("Resources").getChildFile (fileName),
        folder.getChildFile ("Resources").getChildFile (fileName),
        folder.getChildFile (fileName),
    };
    for (const auto& candidate : candidates)
        if (candidate.existsAsFile())
            return candidate;
    return {};
}

juce::File findBundledHtml()
{
    return findBundledHtml (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

juce::String addressFor (const juce::String& fullPath)
{
    auto segments = juce::StringArray::fromTokens (fullPath.replaceCharacter ('\\', '/'), "/", {});
    for (int i = 0; i < segments.size(); ++i)
        if (i > 0 || ! segments[i].endsWithChar (':'))
            segments.set (i, juce::URL::addEscapeChars (segments[i], false, true));

    auto joined = segments.joinIntoString ("/");
    // A path such as /home/a.html gives an empty first segment and so a leading slash, which would
    // add a fourth slash to the prefix.
    while (joined.startsWithChar ('/'))
        joined = joined.substring (1);
    return "file:///" + joined;
}

bool isExternalLink (const juce::String& url)
{
    return url.startsWithIgnoreCase ("http://") || url.startsWithIgnoreCase ("https://")
        || url.startsWithIgnoreCase ("mailto:");
}

bool followInView (const juce::String& url)
{
    if (! isExternalLink (url))
        return true;
    VondSystem::openExternally (url);
    return false;
}

void openHtmlInDefaultBrowser (const juce::File& manual)
{
    // The address, never the bare path: the desktop opens it as a page whatever the file is.
    if (manual.existsAsFile() && VondSystem::openExternally (addressFor (manual.getFullPathName())))
        return;
    VondSystem::openExternally (VondUpdate::makerHomePageUrl);
}

void openHtmlInDefaultBrowser()
{
    openHtmlInDefaultBrowser (findBundledHtml());
}
} // namespace VondManual

//==============================================================================
ManualViewer::Browser::Browser() : juce::WebBrowserComponent (juce::WebBrowserComponent::Options {}) {}

bool ManualViewer::Browser::pageAboutToLoad (const juce::String& url)
{
    return VondManual::followInView (url);
}

// A new window never opens: outside links go to the desktop, anything else is dropped.
void ManualViewer::Browser::newWindowAttemptingToLoad (const juce::String& url)
{
    VondManual::followInView (url);
}

//==============================================================================
ManualViewer::ManualViewer()
{
    setVisible (false);
    setAlwaysOnTop (true);

    title.setName ("manualTitle");
    title.setText ("VONDMURV USER MANUAL", juce::dontSendNotification);
    title.setFont (juce::Font (15.0f, juce::Font::bold));
    VondTheme::setColour (title, juce::Label::textColourId, juce::Colour (0xff58cbfd));
    addAndMakeVisible (title);

    openInBrowserButton.setName ("manualOpenInBrowser");
    openInBrowserButton.setTooltip ("Open the manual in your default web browser.");
    // The file is looked up at each click, so a findManual replaced after construction takes
    // effect here too.
    openInBrowserButton.onClick = [this] { VondManual::openHtmlInDefaultBrowser (findManual()); };
    addAndMakeVisible (openInBrowserButton);

    closeButton.setName ("manualClose");
    closeButton.onClick = [this] { close(); };
    addAndMakeVisible (closeButton);
}

ManualViewer::~ManualViewer() = default;

void ManualViewer::open()
{
    const auto manual = findManual();
    if (! manual.existsAsFile())
    {
        VondManual::openHtmlInDefaultBrowser (manual);
        return;
    }

    if (browser == nullptr)
    {
        browser = makeWebView();
        browser->setName ("manualBrowser");
        addAndMakeVisible (*browser);
    }
    // makeWebView may supply a component that is not a web view; the cast then gives null and the
    // navigation is skipped while the rest of the opening goes on.
    if (auto* view = dynamic_cast<juce::WebBrowserComponent*> (browser.get()))
        view->goToURL (VondManual::addressFor (manual.getFullPathName()));

    setVisible (true);
    toFront (true);
    // A view created just now has no bounds yet, and showing the viewer does not lay it out when
    // its own size is unchanged.
    resized();
}

void ManualViewer::close()
{
    setVisible (false);
    browser.reset();
}

void ManualViewer::resized()
{
    const int w = getWidth(), h = getHeight();
    // Widths are taken from the right. At w = 600, CLOSE starts at 508, the open button covers 350
    // to 500 and the title gets the 340 left from x = 10. The jmax calls keep sizes from going
    // negative in a tiny window.
    const int bar = juce::jmin (h, 40);
    const int rowHeight = juce::jmax (bar - 12, 0);

    const int closeWidth = juce::jmin (juce::jmax (w - 20, 0), 82);
    const int closeX = w - 10 - closeWidth;
    closeButton.setBounds (closeX, 6, closeWidth, rowHeight);

    const int openRight = juce::jmax (closeX - 8, 10);
    const int openWidth = juce::jmin (juce::jmax (openRight - 10, 0), 150);
    openInBrowserButton.setBounds (openRight - openWidth, 6, openWidth, rowHeight);

    title.setBounds (10, 6, juce::jmax (openInBrowserButton.getX() - 10, 0), rowHeight);

    // The view starts one pixel below the bar, leaving row 40 free for the separator that paint()
    // draws.
    if (browser != nullptr)
        browser->setBounds (0, bar + 1, w, juce::jmax (h - bar - 1, 0));
}

void ManualViewer::paint (juce::Graphics& g)
{
    g.fillAll (VondTheme::themed (juce::Colour (0xff070b18), -1));
    if (getWidth() >= 1)
    {
        g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0x59));
        g.fillRect (0, 40, getWidth(), 1);
    }
}
