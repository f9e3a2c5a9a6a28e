#pragma once

// The overwrite question of a save dialog. Saving onto a file that exists asks first: the first
// SAVE arms the question (the button reads OVERWRITE, the status line "CONFIRM OVERWRITE:  " and
// the name), a second SAVE onto the same file goes on, and an edit of the name withdraws it (the
// button reads SAVE again and the status line shows the folder). Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace VondUi
{
class OverwriteConfirmation
{
public:
    // The dialog's SAVE button and status line; both outlive this object.
    OverwriteConfirmation (juce::Button& actionButton, juce::Label& statusLine) noexcept;

    // True while a question stands.
    explicit operator bool() const noexcept { return armed; }

    // Whether the standing question is about target (full paths compared ignoring case).
    bool isArmedFor (const juce::File& target) const;

    // Arms the question for target: the button and the status line ask.
    void ask (const juce::File& target);

    // The whole check for a dialog that looks at the file itself: when target exists as a file
    // and no question stands for it, asks and returns true (the save stops there).
    bool asksBefore (const juce::File& target);

    // An edit of the name: a standing question is withdrawn, the button reads SAVE and the
    // status line shows folder. Without a question nothing changes.
    void withdraw (const juce::File& folder);

    // Forgets the question and leaves the button and the status line alone (the dialog opens,
    // closes or has written).
    void reset();

private:
    juce::Button& button;
    juce::Label& status;
    bool armed = false;
    juce::String path;   // the full path the question is about
};
} // namespace VondUi
