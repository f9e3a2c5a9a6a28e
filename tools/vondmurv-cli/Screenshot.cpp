// vondmurv-cli screenshot and ui-tree: the real editor on a real processor, laid out for one
// page at one size, drawn to a PNG or listed component by component. Nothing is shown on screen;
// the framework still needs a display connection (run under xvfb-run -a without one).

#include "Screenshot.h"

#include "CliFiles.h"
#include "Render.h"
#include "State.h"
#include "processor/PluginProcessor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/Transmissions.h"
#include "ui/theme/ColourRecallApply.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>
#include <variant>

namespace
{
// Long enough for the editor's start-up size re-applies (the last at 300 ms) and a recalled colour.
constexpr int settleMs = 400;
// An upper bound on each side of --size. A picture of 8192 by 8192 at four bytes a pixel takes 256
// MiB, so a much larger limit could exhaust memory. The refusal text in parseOptions spells the
// number out by hand and has to change with it.
constexpr int maxSide = 8192;

void openMain (VondMurvAudioProcessorEditor& editor) { editor.showPage (0); }
void openPresets (VondMurvAudioProcessorEditor& editor) { editor.openPresetBrowser(); }
void openUserPresets (VondMurvAudioProcessorEditor& editor)
{
    editor.openPresetBrowser();
    editor.presetLayer.setBrowserTab (PresetDialogLayer::BrowserTab::userTab);
}
void openPresetSave (VondMurvAudioProcessorEditor& editor) { editor.openPresetSaveDialog(); }
// Tab indices here follow the settings pages: 0 is the random profile with its sub-pages, 1 MIDI,
// 2 UI, 3 updates and 4 About. Reordering those tabs means changing the callers below.
void openSettingsTab (VondMurvAudioProcessorEditor& editor, int tab)
{
    editor.settingsLayer.showSettings();
    editor.settingsLayer.content->showTopPage (tab);
}
void openProfileSubPage (VondMurvAudioProcessorEditor& editor, int subPage)
{
    // Set before the tab is shown, so that showTopPage (0) already finds the wanted sub-page when
    // it runs.
    editor.settingsLayer.content->currentSubPage = subPage;
    openSettingsTab (editor, 0);
}
void openRandomMain (VondMurvAudioProcessorEditor& editor) { openProfileSubPage (editor, 0); }
void openRandomEffects (VondMurvAudioProcessorEditor& editor) { openProfileSubPage (editor, 1); }
void openRandomLfos (VondMurvAudioProcessorEditor& editor) { openProfileSubPage (editor, 2); }
void openRandomMatrix (VondMurvAudioProcessorEditor& editor) { openProfileSubPage (editor, 3); }
void openMidiSettings (VondMurvAudioProcessorEditor& editor) { openSettingsTab (editor, 1); }
void openUiSettings (VondMurvAudioProcessorEditor& editor) { openSettingsTab (editor, 2); }
void openUpdates (VondMurvAudioProcessorEditor& editor) { openSettingsTab (editor, 3); }
// The About page's quotations and slideshow order from fixed seeds, and the slideshow held at the
// start of its phase, so two pictures of it are the same.
void openAbout (VondMurvAudioProcessorEditor& editor)
{
    auto& about = editor.settingsLayer.content->aboutPage;
    // Seeds and clock go in before the tab is opened, so the page is never shown with its ordinary
    // ones first.
    about.setSeeds (32, 7);
    about.slideshow.clock = [] { return 0.0; };
    openSettingsTab (editor, 4);
}

// The viewer over the window. The web view is a window of its own that a drawing never shows,
// so an empty panel stands in for it; without an installed manual the viewer shows anyway rather
// than handing the fallback address to the desktop.
void openManual (VondMurvAudioProcessorEditor& editor)
{
    auto& viewer = editor.manualViewer;
    // Replaced before open() is called, since a web view made earlier would not be swapped for the
    // panel.
    viewer.makeWebView = [] { return std::make_unique<juce::Component>(); };
    if (viewer.findManual().existsAsFile())
        viewer.open();
    else
        viewer.setVisible (true);
}

// The first prompt, fully typed, on a clock that stands still.
void openTransmission (VondMurvAudioProcessorEditor& editor)
{
    auto& overlay = editor.transmissionOverlay;
    overlay.showTransmission();
    // These assignments follow showTransmission() so that they have the last word on the text and
    // the start time.
    overlay.text = VondTransmissions::messages[0];
    overlay.lastIndex = 0;
    overlay.startMs = 0.0;
    // The instant is derived from the length of the text: 60 characters give (60 / 30 + 0.05) *
    // 1000 = 2050 ms. The extra 0.05 s puts the clock just past the last character instead of
    // exactly on it.
    const double shownMs = (overlay.text.length() / 30.0 + 0.05) * 1000.0;
    // The lambda holds the time by value because the overlay keeps calling it after this function
    // has returned.
    overlay.clock = [shownMs] { return shownMs; };
    overlay.repaint();
}

// The hue sweep half way round, held there until the editor closes (which clears the shift).
void openSweep (VondMurvAudioProcessorEditor& editor)
{
    auto& sweep = editor.hueSweep;
    sweep.clock = [] { return 1300.0; };
    sweep.start();
    // With the start forced to 0 and the clock fixed at 1300, the elapsed time is 1300 ms however
    // long the set-up took. The direct timerCallback() applies that moment at once instead of
    // waiting for a timer.
    sweep.startMs = 0.0;
    sweep.timerCallback();
}

// 9 s of silence at 48 kHz in 512-sample blocks, the history ticking every 33 ms of audio, so the
// source traces show real output and come out the same on every run.
void processSilenceThroughHistory (VondMurvAudioProcessorEditor& editor)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto& processor = editor.processor;
    // The processor is told its rate and block size and then prepared before the first
    // processBlock, as a host would do it. The 512-sample buffer below must not outgrow the size
    // given here.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The cast drops the fraction: 9 * 48000 / 512 = 843.75 becomes 843 blocks, a little under 9
    // s.
    const auto blocks = (int) (9.0 * sampleRate / blockSize);
    const auto samplesPerTick = sampleRate * ModSourceHistory::tickMs / 1000.0;
    double nowMs = 0.0, sinceTick = 0.0;
    for (int b = 0; b < blocks; ++b)
    {
        // Cleared on every pass because processBlock writes its output into the same buffer, which
        // would otherwise be fed back as input.
        buffer.clear();
        processor.processBlock (buffer, midi);
        sinceTick += blockSize;
        // One test per block is enough because a block is shorter than a tick: 33 ms at 48 kHz is
        // 1584 samples. The first tick falls after block 4 (2048 samples), and the 464 left over
        // are carried on, so the ticks do not drift from the audio.
        if (sinceTick >= samplesPerTick)
        {
            sinceTick -= samplesPerTick;
            // Time is counted from the audio and not read from a real clock, which keeps the
            // traces independent of the machine's speed.
            nowMs += ModSourceHistory::tickMs;
            editor.modSourceHistory.tick (nowMs);
        }
    }
    editor.modSourceHistory.tick (nowMs + ModSourceHistory::tickMs);
}

// Tab 0 leaves the page on whichever tab it has. From 1 upwards it is the one-based number in the
// page name, so modulation:3 selects index 2.
template <int Tab>
void openModulation (VondMurvAudioProcessorEditor& editor)
{
    editor.showPage (1);
    if (Tab > 0)
        editor.lfoPage.tabs.setCurrentTabIndex (Tab - 1);
    processSilenceThroughHistory (editor);
}

// The MATRIX page on bank B (1 or 2), its tiles moving as on the LFOs page.
template <int B>
void openMatrix (VondMurvAudioProcessorEditor& editor)
{
    editor.showPage (2);
    // The tab is chosen before the audio runs, so the history ticks with the right bank already in
    // front.
    editor.matrixPage.tabs.setCurrentTabIndex (B - 1);
    processSilenceThroughHistory (editor);
}

// MAIN with slot N (1..10) selected and, when T is above 0, Deep Edit's tab T (1..3) picked.
template <int N, int T>
void openDeepEdit (VondMurvAudioProcessorEditor& editor)
{
    editor.showPage (0);
    // Slots and tabs count from 1 in page names and from 0 in the editor: deep-edit:4:2 selects
    // slot 3 and then tab 1. The slot comes first because the tab belongs to the selected slot's
    // editor.
    editor.effectRack.selectSlot (N - 1);
    if constexpr (T > 0)
        editor.deepEditor.selectTab (T - 1);
}

template <int N>
void addDeepEditPages (std::vector<ScreenshotPage>& pages)
{
    // ScreenshotPage keeps only a const char*, so these strings must outlive the table. Being
    // static, they do, and each N has its own array because each instantiation of the template is
    // a separate function. A local array would leave the names dangling.
    static const juce::String names[4] = { "deep-edit:" + juce::String (N), "deep-edit:" + juce::String (N) + ":1",
                                           "deep-edit:" + juce::String (N) + ":2", "deep-edit:" + juce::String (N) + ":3" };
    pages.push_back ({ names[0].toRawUTF8(), openDeepEdit<N, 0> });
    pages.push_back ({ names[1].toRawUTF8(), openDeepEdit<N, 1> });
    pages.push_back ({ names[2].toRawUTF8(), openDeepEdit<N, 2> });
    pages.push_back ({ names[3].toRawUTF8(), openDeepEdit<N, 3> });
}

// Expands to one call for each number in the sequence, from left to right. The sequence 0 to 9
// becomes slots 1 to 10 with four pages each, 40 entries in slot order.
template <int... N>
void addAllDeepEditPages (std::vector<ScreenshotPage>& pages, std::integer_sequence<int, N...>)
{
    (addDeepEditPages<N + 1> (pages), ...);
}

// The parsed command line. A default File means the flag was not given, an empty size keeps the
// editor's own, and page points into the static table of screenshotPages(), so it stays valid as
// the options are copied.
struct Options
{
    juce::File out;
    const ScreenshotPage* page = nullptr;
    std::optional<juce::Point<int>> size;
    juce::File state;
    std::vector<std::pair<juce::String, juce::String>> sets;
};

// Accepts exactly two runs of digits around one x. "1280x800" gives 1280 and 800; "1280" has an
// empty height, and "1280x800x2" leaves "800x2" as the height, so both are refused.
std::optional<juce::Point<int>> parseSize (const juce::String& text)
{
    const auto w = text.upToFirstOccurrenceOf ("x", false, false), h = text.fromFirstOccurrenceOf ("x", false, false);
    // Five digits at most keeps getIntValue() well inside an int. Something like 99999 passes here
    // and is caught by the range check below.
    if (w.isEmpty() || h.isEmpty() || ! w.containsOnly ("0123456789") || ! h.containsOnly ("0123456789")
        || w.length() > 5 || h.length() > 5)
        return std::nullopt;
    const juce::Point<int> size { w.getIntValue(), h.getIntValue() };
    if (size.x < 1 || size.y < 1 || size.x > maxSide || size.y > maxSide)
        return std::nullopt;
    return size;
}

// The options, or the reason they are refused.
std::variant<Options, juce::String> parseOptions (const std::vector<juce::String>& args, bool wantsOut)
{
    Options options;
    // Without --page the first entry of the table is used, so the order of the table also decides
    // the default.
    options.page = &screenshotPages().front();
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        // Each flag takes a value, so this check comes before the flag is recognised. An unknown
        // flag at the very end is therefore reported as missing its value.
        if (i + 1 >= args.size())
            return "missing value after " + flag;
        const auto value = args[++i];
        // For ui-tree wantsOut is false, and --out falls through to the unknown argument message.
        if (flag == "--out" && wantsOut)
            options.out = VondCli::argumentFile (value);
        else if (flag == "--page")
        {
            // Cleared first so that a null pointer after the loop means no name matched; otherwise
            // the default page would hide a misspelt one.
            options.page = nullptr;
            for (const auto& page : screenshotPages())
                if (value == page.name)
                    options.page = &page;
            if (options.page == nullptr)
                return "unknown page " + value;
        }
        else if (flag == "--size")
        {
            options.size = parseSize (value);
            if (! options.size)
                return "bad size " + value + " (expected WxH, 1 to 8192 each)";
        }
        else if (flag == "--state")
            options.state = VondCli::argumentFile (value);
        else if (flag == "--set")
        {
            if (! value.containsChar ('='))
                return "bad --set " + value + " (expected ID=VALUE)";
            // Split at the first equals sign only, so a value may contain more of them: "a=b=c"
            // gives the ID "a" and the value "b=c". Repeated --set flags add up in order, while
            // for the other flags the last one wins.
            options.sets.emplace_back (value.upToFirstOccurrenceOf ("=", false, false), value.fromFirstOccurrenceOf ("=", false, false));
        }
        else
            return "unknown argument " + flag;
    }
    if (wantsOut && options.out == juce::File())
        return juce::String ("--out FILE.png is required");
    return options;
}

// Keeps "editor-size.txt" as it was: the editor commits its size when it closes.
class SizeFileKeeper
{
public:
    // The initialisers run in the order the members are declared, and existed is worked out from
    // file, so file has to stay declared first.
    SizeFileKeeper() : file (VondMurvAudioProcessorEditor::editorSizeFile()), existed (file.existsAsFile())
    {
        if (existed)
            file.loadFileAsData (content);
    }

    // Has to run after the editor has been destroyed, since that is when the size is written. If
    // there was no file before, the one the editor left is removed.
    ~SizeFileKeeper()
    {
        if (existed)
            file.replaceWithData (content.getData(), content.getSize());
        else
            file.deleteFile();
    }

private:
    juce::File file;
    bool existed;
    juce::MemoryBlock content;
};

// Builds the processor and the editor for the options and calls use with the laid-out editor.
// Returns the exit code; use returns its own.
template <typename Use>
int withEditor (const char* command, const Options& options, Use&& use)
{
    // Handed on to use as well, so that errors found while drawing have the same form and exit
    // code as those found during set-up.
    const auto fail = [command] (const juce::String& message)
    {
        std::fprintf (stderr, "vondmurv-cli %s: %s\n", command, message.toRawUTF8());
        return 2;
    };

    try
    {
        // Checked before the processor and editor are built, so a bad output path is reported
        // early. ui-tree has no output file and skips this.
        if (options.out != juce::File())
            VondCli::checkOutputPath (options.out);

        // Declared before the processor and the editor because locals are destroyed in reverse
        // order: the editor closes and writes its size first, and only then does the keeper put
        // the old file back.
        const SizeFileKeeper keeper;
        VondMurvAudioProcessor processor;
        VondTheme::registerColourRecall();

        if (options.state != juce::File())
        {
            if (const auto error = loadCommandLineState (processor, options.state); error.isNotEmpty())
                return fail (error);
        }
        // Applied after the state document, so a --set overrides the value that the document holds
        // for the same ID.
        if (const auto error = applyCommandLineSets (processor, options.sets, command); error.isNotEmpty())
            return fail (error);

        // createEditor() hands ownership to the caller. As this pointer is declared after the
        // processor, the editor is destroyed while its processor still exists.
        std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
        auto* editor = dynamic_cast<VondMurvAudioProcessorEditor*> (created.get());
        if (editor == nullptr)
            return fail ("the processor made no editor");

        // Runs the message loop so that timers and asynchronous updates really happen. The size is
        // set only afterwards, because the editor's start-up re-applies would undo it, and the
        // page opens last, on the final layout.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (settleMs);
        if (options.size)
            editor->setSize (options.size->x, options.size->y);
        options.page->open (*editor);
        // A short second run delivers the updates that opening the page has queued, before the
        // editor is drawn or listed.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return use (*editor, fail);
    }
    catch (const VondCli::Failure& failure)
    {
        return fail (failure.message);
    }
}

// typeid on a reference gives the component's actual class and not juce::Component. The demangled
// text is allocated with malloc, hence std::free as the deleter; if demangling fails the raw name
// is listed instead.
juce::String demangledClassName (const juce::Component& component)
{
    const char* mangled = typeid (component).name();
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled != nullptr ? juce::String (demangled.get()) : juce::String (mangled);
}

// Tabs and line breaks separate the columns and rows of the listing, so inside a text each becomes
// one space: a two-line button text stays within its field.
juce::String field (juce::String text)
{
    return text.replaceCharacters ("\t\r\n", "   ");
}

// Tries the standard widget types in turn and returns the text of the first that matches. A slider
// gives its value as it formats it for display, and other components give an empty column.
juce::String componentText (juce::Component& c)
{
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return button->getButtonText();
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText();
    if (auto* combo = dynamic_cast<juce::ComboBox*> (&c))
        return combo->getText();
    if (auto* editor = dynamic_cast<juce::TextEditor*> (&c))
        return editor->getText();
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return slider->getTextFromValue (slider->getValue());
    return {};
}

// Writes the component and then its children, each a level deeper. Visibility is tested on
// children only, so the top component is listed even when it is not showing, and a hidden child
// leaves out everything beneath it.
void describe (juce::Component& top, juce::Component& c, int depth, juce::String& out)
{
    const auto area = top.getLocalArea (&c, c.getLocalBounds().toFloat());
    // Both edges are rounded and the size is taken between them, so neighbours that share an edge
    // still meet. With x = 10.4 and a width of 20.3 the edges become 10 and 31, giving 21 where
    // rounding the width alone would give 20.
    const auto x = juce::roundToInt (area.getX()), y = juce::roundToInt (area.getY());
    const auto w = juce::roundToInt (area.getRight()) - x, h = juce::roundToInt (area.getBottom()) - y;
    auto* tooltipClient = dynamic_cast<juce::TooltipClient*> (&c);
    auto* button = dynamic_cast<juce::Button*> (&c);

    // The eleven columns must keep the order of the header in describeComponentTree(). An unnamed
    // component shows its component ID, a "-" marks something that is not a button, and enabled is
    // 0 too when a parent is disabled.
    juce::StringArray fields { juce::String (depth), demangledClassName (c),
                               field (c.getName().isNotEmpty() ? c.getName() : c.getComponentID()),
                               juce::String (x), juce::String (y), juce::String (w), juce::String (h),
                               field (componentText (c)), field (tooltipClient != nullptr ? tooltipClient->getTooltip() : juce::String()),
                               c.isEnabled() ? "1" : "0", button != nullptr ? (button->getToggleState() ? "1" : "0") : "-" };
    out << fields.joinIntoString ("\t") << "\n";

    for (auto* child : c.getChildren())
        if (child->isVisible())
            describe (top, *child, depth + 1, out);
}
} // namespace

const std::vector<ScreenshotPage>& screenshotPages()
{
    // Built on first use and constant from then on, which lets Options keep a pointer to an entry.
    static const std::vector<ScreenshotPage> pages = []
    {
        std::vector<ScreenshotPage> table {
            { "main", openMain },
            { "presets", openPresets },
            { "presets:user", openUserPresets },
            { "presets:save", openPresetSave },
            { "settings:random", openRandomMain },
            { "settings:random:effects", openRandomEffects },
            { "settings:random:lfos", openRandomLfos },
            { "settings:random:matrix", openRandomMatrix },
            { "settings:midi", openMidiSettings },
            { "settings:ui", openUiSettings },
            { "settings:updates", openUpdates },
            { "about", openAbout },
            { "modulation", openModulation<0> },
            { "modulation:1", openModulation<1> },
            { "modulation:2", openModulation<2> },
            { "modulation:3", openModulation<3> },
            { "modulation:4", openModulation<4> },
            { "modulation:5", openModulation<5> },
            { "modulation:6", openModulation<6> },
            { "modulation:7", openModulation<7> },
            { "modulation:8", openModulation<8> },
            { "modulation:9", openModulation<9> },
            { "modulation:10", openModulation<10> },
            { "modulation:11", openModulation<11> },
            { "matrix", openMatrix<1> },
            { "matrix:2", openMatrix<2> },
            { "manual", openManual },
            { "transmission", openTransmission },
            { "sweep", openSweep },
        };
        // The Deep Edit pages are generated and come after the 29 written out above, making 69.
        addAllDeepEditPages (table, std::make_integer_sequence<int, 10>());
        return table;
    }();
    return pages;
}

juce::String describeComponentTree (juce::Component& top)
{
    juce::String out ("depth\tclass\tname\tx\ty\tw\th\ttext\ttooltip\tenabled\ttoggled\n");
    // The component serves as its own reference, so its row has depth 0 and position 0, 0 and the
    // other rows are measured from its top left corner.
    describe (top, top, 0, out);
    return out;
}

int screenshotCommand (const std::vector<juce::String>& args)
{
    const auto parsed = parseOptions (args, true);
    if (const auto* error = std::get_if<juce::String> (&parsed))
    {
        std::fprintf (stderr, "vondmurv-cli screenshot: %s\n", error->toRawUTF8());
        return 2;
    }
    const auto& options = std::get<Options> (parsed);
    return withEditor ("screenshot", options, [&options] (VondMurvAudioProcessorEditor& editor, auto&& fail)
    {
        // At scale 1 one unit of layout is one pixel, so the PNG has the size of the editor.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        // The PNG is encoded in memory first, so a failure to encode leaves the output file
        // untouched.
        juce::MemoryOutputStream png;
        if (! juce::PNGImageFormat().writeImageToStream (image, png))
            return fail ("cannot write " + options.out.getFullPathName());
        VondCli::writeOutputFile (options.out, png.getMemoryBlock());
        return 0;
    });
}

int uiTreeCommand (const std::vector<juce::String>& args)
{
    const auto parsed = parseOptions (args, false);
    if (const auto* error = std::get_if<juce::String> (&parsed))
    {
        std::fprintf (stderr, "vondmurv-cli ui-tree: %s\n", error->toRawUTF8());
        return 2;
    }
    return withEditor ("ui-tree", std::get<Options> (parsed), [] (VondMurvAudioProcessorEditor& editor, auto&&)
    {
        // The listing is completed as one string before anything is printed, so set-up errors
        // leave stdout empty.
        std::fputs (describeComponentTree (editor).toRawUTF8(), stdout);
        return 0;
    });
}
