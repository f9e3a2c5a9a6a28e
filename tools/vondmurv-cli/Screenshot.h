#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VondMurvAudioProcessorEditor;

// vondmurv-cli screenshot --out FILE.png [--page NAME] [--size WxH] [--state FILE] [--set ID=VALUE]...
//     draws the real editor window, laid out for the page, into a PNG (no window is shown)
// vondmurv-cli ui-tree [--page NAME] [--size WxH] [--state FILE] [--set ID=VALUE]...
//     prints every visible component of that window, one tab-separated line each
// Both return the process exit code: 0, or 2 with one line on stderr and no file written.
int screenshotCommand (const std::vector<juce::String>& args);
int uiTreeCommand (const std::vector<juce::String>& args);

// The pages both commands open, by name, in the order the usage text lists them.
struct ScreenshotPage
{
    const char* name;
    void (*open) (VondMurvAudioProcessorEditor&);
};
const std::vector<ScreenshotPage>& screenshotPages();

// The ui-tree listing of a laid-out editor: a header line, then one line per visible component.
juce::String describeComponentTree (juce::Component& top);
