/*
 * Connects the update page's controls to the update service and lays them out in one column. A
 * click passes its request to the service, and refresh() then reads the service back, so a control
 * shows what the service holds and not what was clicked. The timer runs the same refresh(), which
 * is how the outcome of a check reaches the labels without a callback from the service.
 */
#include "ui/settings/UpdatesPage.h"

#include "ui/theme/ColourModel.h"

#include <algorithm>

VondMurvUpdatesPage::VondMurvUpdatesPage (VondUpdate::Service& updateService) : service (updateService)
{
    titleLabel.setText ("VONDMURV UPDATES", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (17.0f, juce::Font::bold));
    VondTheme::setColour (titleLabel, juce::Label::textColourId, juce::Colour (0xff58cbfd));

    infoLabel.setText ("Updates are optional. VondMurv works fully offline. Automatic checks run at most monthly; no software is downloaded or installed automatically.",
                       juce::dontSendNotification);
    infoLabel.setFont (juce::Font (13.5f));
    infoLabel.setJustificationType (juce::Justification::centredLeft);
    VondTheme::setColour (infoLabel, juce::Label::textColourId, juce::Colour (0xccffffff));

    versionLabel.setText ("Installed version: " + juce::String (VondUpdate::installedVersion), juce::dontSendNotification);
    VondTheme::setColour (versionLabel, juce::Label::textColourId, juce::Colour (0xd6ffffff));
    VondTheme::setColour (statusLabel, juce::Label::textColourId, juce::Colour (0xd6ffffff));

    autoCheckToggle.setTooltip ("Opt in to an automatic check approximately once each month. Failed checks can retry after a day. This setting applies to VondMurv, not to presets.");
    checkButton.setTooltip ("Check the official HTTPS update manifest now. No downloads or installations are performed.");
    downloadButton.setTooltip ("Opens the HTTPS download page specified by the official update manifest.");

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &infoLabel, &versionLabel, &statusLabel,
                                                                 &autoCheckToggle, &checkButton, &downloadButton })
        addAndMakeVisible (child);

    autoCheckToggle.onClick = [this]
    {
        // The click has already flipped the toggle when this runs, so the state read here is the
        // new one.
        service.setAutomaticallyCheck (autoCheckToggle.getToggleState());
        refresh();
    };
    checkButton.onClick = [this]
    {
        service.requestCheck (true);
        // Refreshing at once lets a pending request grey the button without waiting up to 500 ms
        // for the next tick.
        refresh();
    };
    downloadButton.onClick = [this] { service.openDownloadPage(); };

    startTimer (500);
    refresh();
}

VondMurvUpdatesPage::~VondMurvUpdatesPage()
{
    // The timer base outlives the labels during destruction, so ticks end here while the members
    // still exist.
    stopTimer();
}

void VondMurvUpdatesPage::refresh()
{
    // One copy supplies the status, address and version, so the three belong to the same moment.
    const auto state = service.snapshot();
    // A notification here would run onClick and write the value just read back to the service.
    autoCheckToggle.setToggleState (service.isAutomaticallyChecking(), juce::dontSendNotification);
    statusLabel.setText (state.status, juce::dontSendNotification);
    // A request waiting for the worker counts as a check: the button never offers a second one.
    checkButton.setEnabled (! service.isChecking() && ! service.isRequestPending());
    // Both conditions must hold: an address that passes the HTTPS test but has no version beside
    // it leaves the button grey.
    downloadButton.setEnabled (VondUpdate::isValidHttpsAddress (state.downloadUrl) && state.latestVersion.isNotEmpty());
}

void VondMurvUpdatesPage::timerCallback()
{
    // The timer keeps running while the page is hidden, so a page shown again catches up within
    // one tick.
    if (isShowing())
        refresh();
}

void VondMurvUpdatesPage::resized()
{
    const int contentWidth = std::max (getWidth() - 56, 0);
    juce::Rectangle<int> area (28, 18, contentWidth, std::max (getHeight() - 36, 0));

    titleLabel.setBounds (area.removeFromTop (35));
    infoLabel.setBounds (area.removeFromTop (55));
    area.removeFromTop (15);
    versionLabel.setBounds (area.removeFromTop (30));
    autoCheckToggle.setBounds (area.removeFromTop (38).withWidth (std::min (contentWidth, 360)));
    area.removeFromTop (14);

    // Each button gets a cell of at most 190 pixels with a 3 pixel margin. A page 400 wide has 344
    // for content: cells of 190 and 154, buttons of 184 and 148. With under 7 pixels left, the
    // second cell is 6 and its button has width 0, never a negative one.
    const auto row = area.removeFromTop (40);
    const int first = std::min (contentWidth, 190);
    const int second = contentWidth - first < 7 ? 6 : std::min (contentWidth - first, 190);
    const auto place = [&row] (juce::Button& button, int x, int cellWidth)
    {
        button.setBounds (x + 3, row.getY() + 3, std::max (cellWidth - 6, 0), std::max (row.getHeight() - 6, 0));
    };
    place (checkButton, row.getX(), first);
    place (downloadButton, row.getX() + first, second);

    area.removeFromTop (8);
    statusLabel.setBounds (area.removeFromTop (55));
}
