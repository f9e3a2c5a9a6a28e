#include "ui/common/OverwriteConfirmation.h"

#include <gtest/gtest.h>

// The dialog tests follow the button through the question; this follows the status line as well
// (an edit puts the folder back, but only over a question), and the files that do not count.
TEST (OverwriteConfirmation, AsksOnceForAnExistingFileAndAnEditPutsTheFolderBack)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("OverwriteQuestion");
    folder.deleteRecursively();
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("Take.vmmidimap");
    ASSERT_TRUE (existing.replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("Dir.vmmidimap").createDirectory());

    juce::TextButton button { "SAVE" };
    juce::Label status;
    VondUi::OverwriteConfirmation question { button, status };

    // A new name, a folder of that name and an empty target go straight on.
    for (const auto& target : { folder.getChildFile ("New.vmmidimap"), folder.getChildFile ("Dir.vmmidimap"), juce::File() })
    {
        EXPECT_FALSE (question.asksBefore (target)) << target.getFullPathName();
        EXPECT_FALSE (question);
    }

    // An edit without a question leaves a failure message standing.
    status.setText ("Could not save", juce::dontSendNotification);
    question.withdraw (folder);
    EXPECT_EQ (status.getText(), "Could not save");
    EXPECT_EQ (button.getButtonText(), "SAVE");

    EXPECT_TRUE (question.asksBefore (existing));
    EXPECT_TRUE (question);
    EXPECT_EQ (button.getButtonText(), "OVERWRITE");
    EXPECT_EQ (status.getText(), "CONFIRM OVERWRITE:  Take");
    EXPECT_TRUE (question.isArmedFor (folder.getChildFile ("TAKE.vmmidimap")));   // paths compared ignoring case
    EXPECT_FALSE (question.isArmedFor (folder.getChildFile ("New.vmmidimap")));
    EXPECT_FALSE (question.asksBefore (existing));   // the second SAVE goes on

    question.withdraw (folder);
    EXPECT_FALSE (question);
    EXPECT_EQ (button.getButtonText(), "SAVE");
    EXPECT_EQ (status.getText(), folder.getFullPathName());
    EXPECT_TRUE (question.asksBefore (existing));   // asks again after the edit

    question.reset();   // the dialog closes: the texts are its own business
    EXPECT_FALSE (question);
    EXPECT_FALSE (question.isArmedFor (existing));
    EXPECT_EQ (button.getButtonText(), "OVERWRITE");
    folder.deleteRecursively();
}
