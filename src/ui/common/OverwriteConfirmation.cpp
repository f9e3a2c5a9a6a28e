/*
 * Tracks one pending overwrite question as a flag and a path, and mirrors it in the dialog's
 * button and status line.
 */
#include "ui/common/OverwriteConfirmation.h"

namespace VondUi
{
OverwriteConfirmation::OverwriteConfirmation (juce::Button& actionButton, juce::Label& statusLine) noexcept
    : button (actionButton), status (statusLine)
{
}

bool OverwriteConfirmation::isArmedFor (const juce::File& target) const
{
    return armed && target.getFullPathName().equalsIgnoreCase (path);
}

void OverwriteConfirmation::ask (const juce::File& target)
{
    armed = true;
    path = target.getFullPathName();
    button.setButtonText ("OVERWRITE");
    status.setText ("CONFIRM OVERWRITE:  " + target.getFileNameWithoutExtension(), juce::dontSendNotification);
}

bool OverwriteConfirmation::asksBefore (const juce::File& target)
{
    // A question armed for one file does not cover another: changing the target to a second
    // existing file asks again.
    if (target.getFullPathName().isEmpty() || ! target.existsAsFile() || isArmedFor (target))
        return false;
    ask (target);
    return true;
}

void OverwriteConfirmation::withdraw (const juce::File& folder)
{
    if (! armed)
        return;
    // Clears the flag first, so further edits return early and leave the status line alone.
    reset();
    button.setButtonText ("SAVE");
    status.setText (folder.getFullPathName(), juce::dontSendNotification);
}

void OverwriteConfirmation::reset()
{
    armed = false;
    path.clear();
}
} // namespace VondUi
