/*
 * Builds the plugin window and links its controls to the processor. Nearly everything sits in
 * root, which resized() lays out at the window size or, in a zooming mode, at a fixed design size
 * that is then scaled; manualViewer stays outside root and covers the window unscaled. User
 * actions run through the callbacks set in installCallbacks, while a timer polls the processor and
 * compares its state with the values last shown. New window sizes are noted in resized(),
 * committed by the timer once they have settled, and saved a last time in the destructor.
 */
#include "ui/editor/PluginEditor.h"

#include "files/UserFolders.h"
#include "processor/PluginProcessor.h"
#include "ui/common/DelayedCall.h"
#include "ui/editor/EditorLayout.h"
#include "ui/theme/ColourModel.h"

#include <VondMurvBinaryData.h>

namespace
{
const juce::Colour captionColour { 0xffc6cae1 };
const juce::Colour captionActiveColour { 0xff58cbfd };

// Twenty polls a second: this is the longest normal wait before a change made outside the editor
// shows up in it.
constexpr int editorTimerPeriodMs = 50;
// A new size must stay unchanged for this long before it is saved, so dragging the window edge
// does not write the size file at every step.
constexpr juce::uint32 sizeCommitDelayMs = 450;
constexpr int helpTooltipDelayMs = 650;
constexpr int persistentTooltipDelayMs = 500;

const char* const logoTooltip = "Click the VondMurv logo (left or right) to open Settings.";
const char* const updateTooltip = "A new VondMurv version is available. Click to open the download location from the Ostrevane update manifest.";
const char* const murvTooltip = "MURV is the global macro that can move any parameter assigned with a small MURV button. Use the small MURV buttons in Deep Edit to assign destinations. Right-click for MIDI Learn (or to cancel / unlearn) and to clear all MURV assignments.";
const char* const inputTooltip = "Input sets the gain feeding the reorderable effect chain. Right-click toggles the input feed on/off so frozen delay/reverb tails can continue without new input.";
const char* const limitTooltip = "Limit sets the strength of VondMurv's final safety limiter. LIMIT 0 is true bypass/unity gain; the non-linear range reaches a -12 dB safety ceiling, and old presets are translated so their limiter ceiling is preserved. Right-click locks or unlocks it against ALL randomisation.";
const char* const outputTooltip = "Output sets the final gain before the safety limiter. Right-click toggles final output mute/bypass while the internal DSP continues running.";
const char* const mainTooltip = "MAIN shows the reorderable effect rack and the selected effect's Deep Edit controls. Click to open the MAIN page.";
const char* const lfoTooltip = "LFOs opens the six LFOs, Displace, Affect, Alter and two Step Sequencers. Left-click opens the page; right-click randomises only the nine internal LFO/Wander sources while preserving timing mode and polarity, with Step Sequencers excluded.";
const char* const matrixTooltip = "MATRIX opens the 32-slot modulation routing matrix. Left-click opens the page; right-click randomises Matrix routes, destinations and amounts, while Velocity, MIDI Note, Mod Wheel, Random Per Hit, Continuous Random and Envelope are never introduced by randomisation.";
const char* const saveTooltip = "SAVE stores the complete VondMurv sound and routing state as an .vmpreset file. Click to open the preset save dialog.";
const char* const loadTooltip = "LOAD opens the VondMurv preset browser. FACTORY contains embedded presets and USER contains saved .vmpreset files; single-click auditions a preset before loading.";
const char* const initTooltip = "INIT restores parameters to their designed default state. Left-click performs a full plugin init; right-click resets only the currently selected effect to its defaults.";
const char* const undoTooltip = "Undo reverses exactly one previous VondMurv edit. Left-click performs one Undo; right-click performs one Redo.";
const char* const orderTooltip = "RND ORDER changes only the serial order of unlocked effect blocks. Click to generate a new eligible order.";
const char* const paramTooltip = "RND PARAMS changes parameters of unlocked effects while preserving order, bypass and freeze states. Harshness-prone processors use bounded, weighted ranges so random values do not pile up at their safety limits.";
const char* const allTooltip = "RND ALL performs broad VondMurv randomisation across the rack and modulation system. Left-click randomises within the current ten effect types; right-click STRUCTURAL ALL may replace unlocked processors using Settings probability weights without creating new duplicate types, while locked duplicates remain and the limiter resets to its safe default unless locked.";
const char* const panicTooltip = "PANIC clears regenerative delay, reverb, resonator and ratchet state immediately. Click when you need to terminate runaway or lingering DSP state.";
// The manual is an HTML file installed beside the program.
const char* const helpTooltip = "HELP controls whether contextual tooltips are displayed throughout VondMurv. Click to enable or disable Help; right-click opens the VondMurv user manual (also available from Settings > HELP; click the VondMurv logo to open Settings). The HTML manual is installed beside the VondMurv program.";

// An id the state does not know reads as off. The stored value is a float, so a switch counts as
// on from 0.5 upwards.
bool rawIsOn (juce::AudioProcessorValueTreeState& state, const char* id)
{
    const auto* value = state.getRawParameterValue (id);
    return value != nullptr && value->load() >= 0.5f;
}

void setUpCaption (juce::Label& caption, const juce::String& name, const juce::String& text)
{
    caption.setName (name);
    caption.setText (text, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (11.5f, juce::Font::bold));
    // Clicks on a caption pass through to whatever lies beneath it.
    caption.setInterceptsMouseClicks (false, false);
    VondTheme::setColour (caption, juce::Label::textColourId, captionColour);
}

std::unique_ptr<SvgIconButton> makeDiceButton (const char* name, const char* caption)
{
    auto button = std::make_unique<SvgIconButton> (name, VondMurvBinaryData::dice_2_svg, VondMurvBinaryData::dice_2_svgSize,
                                                   caption, true);
    button->getProperties().set (VondProperty::centredIcon, true);
    return button;
}
} // namespace

VondMurvAudioProcessorEditor::VondMurvAudioProcessorEditor (VondMurvAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      murvKnob (p),
      presetLayer (p),
      settingsLayer (p),
      effectRack (p.apvts, p),
      deepEditor (p.apvts, p),
      modSourceHistory (p),
      lfoPage (p.apvts, p, modSourceHistory),
      matrixPage (p.apvts, p, modSourceHistory)
{
    // The colours are filled in before the look-and-feel is handed to the children, so none of
    // them picks up a look without the theme.
    lookAndFeel.applyThemeColours();

    // The look-and-feel for every child, an opaque editor.
    setLookAndFeel (&lookAndFeel);
    // An opaque component must cover its whole area when painting; the fill in paint() keeps that
    // promise.
    setOpaque (true);

    logo = juce::ImageCache::getFromMemory (VondMurvBinaryData::vondmurv_cosmic_logo_png,
                                            VondMurvBinaryData::vondmurv_cosmic_logo_pngSize);

    // Must come before the lists and installCallbacks below: it creates the undo, dice and help
    // buttons, whose pointers are null until then.
    setUpHeader();
    addAndMakeVisible (logoArea);
    addChildComponent (updateNotice);

    for (juce::Component* button : std::initializer_list<juce::Component*> { &mainButton, &lfoButton, &matrixButton,
                                     &saveButton, &loadButton, &initButton,
                                     &panicButton, helpButton.get(),
                                     undoButton.get(), randomOrderButton.get(),
                                     randomParamButton.get(), randomAllButton.get() })
        addAndMakeVisible (button);
    installCallbacks();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &murvCaption, &inputCaption, &limitCaption,
                                &outputCaption, &murvKnob, &inputKnob,
                                &limitKnob, &outputKnob, &effectRack,
                                &deepEditor, &lfoPage, &matrixPage })
        addAndMakeVisible (c);

    midiNotice.setName ("midiNotice");
    midiNotice.setJustificationType (juce::Justification::centred);
    midiNotice.setInterceptsMouseClicks (false, false);
    VondTheme::setColour (midiNotice, juce::Label::backgroundColourId, juce::Colour (0xee0b0b10));
    VondTheme::setColour (midiNotice, juce::Label::textColourId, juce::Colour (0xffff70dc));
    VondTheme::setColour (midiNotice, juce::Label::outlineColourId, juce::Colour (0xffff3fd0));
    midiNotice.setFont (juce::Font (12.0f, juce::Font::bold));
    addChildComponent (midiNotice);
    transmissionOverlay.setName ("transmissionOverlay");
    addChildComponent (transmissionOverlay);
    presetLayer.setName ("presetLayer");
    settingsLayer.setName ("settingsLayer");
    manualViewer.setName ("manualViewer");
    // Child order is stacking order, so these layers, added last, open over the pages, the notice
    // and the overlay. They start hidden and keep this order when they move into root.
    addChildComponent (presetLayer);
    addChildComponent (settingsLayer);
    addChildComponent (manualViewer);

    settingsLayer.onOpenManual = [this] { manualViewer.open(); };
    // From here on a theme broadcast can reach this editor; the destructor takes the registration
    // back.
    theme->listeners.add (this);
    presetLayer.onStateLoaded = [this] { refreshAfterStateChange(); };
    effectRack.onSlotSelected = [this] (int slot) { deepEditor.setSlot (slot); };

    // The stored slot is limited to the rack's indices 0 to 9. onSlotSelected is set before this
    // call, so a selection reported from here finds deepEditor connected.
    effectRack.selectSlot (juce::jlimit (0, 9, processor.selectedSlot.load()));

    // Every new editor opens on MAIN.
    currentPage = 0;
    // These steps match what showPage (0) does, written out for the first display.
    effectRack.setVisible (true);
    deepEditor.setVisible (true);
    lfoPage.setVisible (false);
    matrixPage.setVisible (false);
    mainButton.setToggleState (true, juce::dontSendNotification);
    lfoButton.setToggleState (false, juce::dontSendNotification);
    matrixButton.setToggleState (false, juce::dontSendNotification);
    resized();
    repaint();

    helpTooltipWindow.reset();

    // Everything but the manual viewer into the zoomed root, order kept.
    for (auto* child : juce::Array<juce::Component*> (getChildren()))
        if (child != &manualViewer)
            root.addChildComponent (child);   // keeps each child's visibility
    // The loop above runs over a copy of the child list because giving a child to root removes it
    // from the editor's own list during the walk.
    root.setName ("root");
    // Root paints through paintHeader, so the header background is scaled by the same transform as
    // the controls on it.
    root.paintFunction = [this] (juce::Graphics& g) { paintHeader (g); };
    root.setVisible (true);
    // Index 0 puts root at the back, beneath manualViewer, which was left out of the move.
    addChildComponent (root, 0);

    // Must be known before applyStartupSize, which takes the limits and the fitted size from this
    // mode.
    activeScalingMode = VondWindowSize::modeFromSetting (theme->settings.scalingMode);

    // Created after the children have moved, so it stays a child of the editor itself and is not
    // scaled with root.
    persistentTooltipWindow = std::make_unique<PersistentTooltipWindow> (this, persistentTooltipDelayMs);
    persistentTooltipWindow->setName ("persistentTooltipWindow");
    persistentTooltipWindow->isSuppressed = [this] { return hasHelpTooltipWindow(); };

    // Besides setting the captions, these two calls record the shown states that timerCallback
    // later compares against.
    updateLimiterLockVisual();
    updateGlobalBypassVisuals();

    applyStartupSize();

    // Last: the timer.
    startTimer (editorTimerPeriodMs);
}

VondMurvAudioProcessorEditor::~VondMurvAudioProcessorEditor()
{
    // Ends a learn that is still waiting for a controller, since the window that shows its
    // progress is going away.
    processor.cancelMidiLearn();
    // Done early, so a theme broadcast cannot call into an editor that is partly taken down.
    theme->listeners.remove (this);

    // The last commit: the committed size, else the current one, when it meets the minimum.
    juce::Point<int> candidate { committedWidth, committedHeight };
    // The committed size comes first because it has already settled. It can fall below the minimum
    // after a change of scaling mode; the current size is then tried, and if that fails too
    // nothing is written.
    if (! VondWindowSize::meetsMinimum (activeScalingMode, candidate))
        candidate = { getWidth(), getHeight() };
    if (VondWindowSize::meetsMinimum (activeScalingMode, candidate))
        commitWindowSize (candidate);

    // No tick may run once the members it reads start to go.
    stopTimer();
    helpTooltipWindow.reset();
    // The attachments refer to both the knobs and the parameter state, so they are released while
    // both still exist, whatever the order of the members.
    murvAttachment.reset();
    inputAttachment.reset();
    limitAttachment.reset();
    outputAttachment.reset();
    // The look-and-feel is a member of this class, and JUCE requires that no component still uses
    // it when it is destroyed.
    setLookAndFeel (nullptr);
}

//==============================================================================
void VondMurvAudioProcessorEditor::setUpHeader()
{
    logoArea.setName ("logoArea");
    logoArea.setTooltip (logoTooltip);
    // This mark lets the persistent tooltip window show the logo's tip while help is off.
    logoArea.getProperties().set (VondProperty::alwaysTooltip, true);

    updateNotice.setName ("updateNotice");
    updateNotice.setTooltip (updateTooltip);

    setUpCaption (murvCaption, "murvCaption", "MURV");
    setUpCaption (inputCaption, "inputCaption", "INPUT");
    setUpCaption (limitCaption, "limitCaption", "LIMIT");
    setUpCaption (outputCaption, "outputCaption", "OUTPUT");

    murvKnob.setName ("murvKnob");
    inputKnob.setName ("inputKnob");
    limitKnob.setName ("limitKnob");
    outputKnob.setName ("outputKnob");

    // The attachment replaces the knob's text function, so the texts are set after attaching.
    murvAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "murv", murvKnob);
    inputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "inputDb", inputKnob);
    limitAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "limiterAmount", limitKnob);
    outputAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.apvts, "outputDb", outputKnob);
    setUpKnob (inputKnob, " dB", 1);
    setUpKnob (murvKnob, {}, 3);
    setUpKnob (limitKnob, {}, 2);
    setUpKnob (outputKnob, " dB", 1);
    murvKnob.bindMidiLearn ("murv");

    murvKnob.setTooltip (murvTooltip);
    inputKnob.setTooltip (inputTooltip);
    limitKnob.setTooltip (limitTooltip);
    outputKnob.setTooltip (outputTooltip);

    mainButton.setName ("mainButton");
    lfoButton.setName ("lfoButton");
    matrixButton.setName ("matrixButton");
    saveButton.setName ("saveButton");
    loadButton.setName ("loadButton");
    initButton.setName ("initButton");
    panicButton.setName ("panicButton");

    undoButton = std::make_unique<SvgIconButton> ("Undo", VondMurvBinaryData::undo_left_square_svg,
                                                  VondMurvBinaryData::undo_left_square_svgSize, juce::String(), true);
    undoButton->setOnIcon (VondMurvBinaryData::undo_right_round_square_svg, VondMurvBinaryData::undo_right_round_square_svgSize);
    undoButton->setIconOnly (true);
    undoButton->setIconScale (0.82f);
    undoButton->setName ("undoButton");

    randomOrderButton = makeDiceButton ("Randomise Order", "ORDER");
    randomParamButton = makeDiceButton ("Randomise Parameters", "PARAM");
    randomAllButton = makeDiceButton ("Randomise Everything", "ALL");
    randomOrderButton->setName ("randomOrderButton");
    randomParamButton->setName ("randomParamButton");
    randomAllButton->setName ("randomAllButton");

    helpButton = std::make_unique<SvgIconButton> ("Help", VondMurvBinaryData::help_question_active_svg,
                                                  VondMurvBinaryData::help_question_active_svgSize, juce::String(), true);
    helpButton->setOnIcon (VondMurvBinaryData::help_question_normal_svg, VondMurvBinaryData::help_question_normal_svgSize);
    helpButton->setIconOnly (true);
    helpButton->setIconScale (0.8f);
    helpButton->getProperties().set (VondProperty::helpIcon, true);
    helpButton->setClickingTogglesState (true);
    helpButton->setName ("helpButton");

    mainButton.setTooltip (mainTooltip);
    lfoButton.setTooltip (lfoTooltip);
    matrixButton.setTooltip (matrixTooltip);
    saveButton.setTooltip (saveTooltip);
    loadButton.setTooltip (loadTooltip);
    initButton.setTooltip (initTooltip);
    undoButton->setTooltip (undoTooltip);
    randomOrderButton->setTooltip (orderTooltip);
    randomParamButton->setTooltip (paramTooltip);
    randomAllButton->setTooltip (allTooltip);
    panicButton.setTooltip (panicTooltip);
    helpButton->setTooltip (helpTooltip);
}

void VondMurvAudioProcessorEditor::setUpKnob (juce::Slider& knob, const juce::String& suffix, int decimals)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock: 1.25 pi is 225 degrees, lower left, and 2.75 pi is
    // 495 degrees, lower right, which makes a 270 degree sweep. The last argument stops a drag at
    // the ends instead of letting it wrap.
    knob.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 68, 18);
    knob.setTextBoxIsEditable (true);
    knob.setTextValueSuffix (suffix);
    // With two decimals 0.5 reads "0.50"; the slider appends the suffix itself, so it is not added
    // here.
    knob.textFromValueFunction = [decimals] (double value) { return juce::String (value, decimals); };
    // Assigning the function does not refresh the text box, which would otherwise keep the old
    // format until the value changes.
    knob.updateText();
}

void VondMurvAudioProcessorEditor::installCallbacks()
{
    logoArea.onLeftClick = [this] { settingsLayer.showSettings(); };
    logoArea.onRightClick = [this] { settingsLayer.showSettings(); };
    logoArea.onHotSpotClick = [this] { transmissionOverlay.showTransmission(); };

    updateNotice.onClick = [this] { processor.updateService.openDownloadPage(); };
    // The sweep merely sets a new colour shift; this broadcast is what makes the theme's
    // listeners, this editor among them, redraw with it.
    hueSweep.onFrame = [this] { theme->broadcastThemeRefresh(); };

    mainButton.onClick = [this] { showPage (0); };
    lfoButton.onClick = [this] { showPage (1); };
    matrixButton.onClick = [this] { showPage (2); };
    saveButton.onClick = [this] { openPresetSaveDialog(); };
    loadButton.onClick = [this] { openPresetBrowser(); };

    using Command = VondMurvAudioProcessor::RandomiseCommand;
    inputKnob.onRightClick = [this] { toggleGlobalBypass (false); };
    outputKnob.onRightClick = [this] { toggleGlobalBypass (true); };
    limitKnob.onRightClick = [this] { toggleLimiterLock(); };
    murvKnob.onClearMurvAssignments = [this] { clearMurvAssignments(); };
    lfoButton.onRightClick = [this] { randomiseModulationSources(); };
    matrixButton.onRightClick = [this] { randomiseMatrix(); };
    initButton.onClick = [this] { initAll(); };
    initButton.onRightClick = [this] { initSelectedSlot(); };
    undoButton->onClick = [this] { undoStep(); };
    undoButton->onRightClick = [this] { redoStep(); };
    randomOrderButton->onClick = [this] { runRandomise (Command::order); };
    randomParamButton->onClick = [this] { runRandomise (Command::parameters); };
    randomAllButton->onClick = [this] { runRandomise (Command::all); };
    randomAllButton->onRightClick = [this] { runRandomise (Command::structuralAll); };
    panicButton.onClick = [this] { requestPanic(); };
    panicButton.onRightClick = [this] { hueSweep.start(); };

    // The button flips its own toggle state before onClick runs, so the state read here is the new
    // one.
    helpButton->onClick = [this] { setHelpTooltipsEnabled (helpButton->getToggleState()); };
    helpButton->onRightClick = [this] { manualViewer.open(); };
}

//==============================================================================
void VondMurvAudioProcessorEditor::showPage (int page)
{
    // Page numbers outside 0 to 2 are pulled to the nearest end, so exactly one page is current: 0
    // is the rack with the deep editor, 1 the LFOs, 2 the matrix.
    currentPage = juce::jlimit (0, 2, page);
    effectRack.setVisible (currentPage == 0);
    deepEditor.setVisible (currentPage == 0);
    lfoPage.setVisible (currentPage == 1);
    matrixPage.setVisible (currentPage == 2);
    // The three toggles are set silently, since a notification could count as a click and come
    // back into this method.
    mainButton.setToggleState (currentPage == 0, juce::dontSendNotification);
    lfoButton.setToggleState (currentPage == 1, juce::dontSendNotification);
    matrixButton.setToggleState (currentPage == 2, juce::dontSendNotification);
    // Needed for the return to MAIN: layoutContent places the rack and the deep editor while page
    // 0 is current, so a resize on another page leaves their bounds out of date.
    resized();
    repaint();
}

void VondMurvAudioProcessorEditor::layoutContent (int width, int height)
{
    // The width and height are root's, not necessarily the window's: in a zooming mode they are
    // the design size, and the results are in root's coordinates.
    const auto l = VondEditorLayout::compute (width, height);
    logoArea.setBounds (l.logoArea);
    updateNotice.setBounds (l.updateNotice);

    // Both arrays follow the order of the computed layout: input, MURV, limit, output. Changing
    // one without the other would place a caption over the wrong knob.
    juce::Label* captions[] = { &inputCaption, &murvCaption, &limitCaption, &outputCaption };
    juce::Slider* knobs[] = { &inputKnob, &murvKnob, &limitKnob, &outputKnob };
    for (size_t k = 0; k < VondEditorLayout::numKnobs; ++k)
    {
        captions[k]->setBounds (l.captions[k]);
        knobs[k]->setBounds (l.knobs[k]);
    }

    transmissionOverlay.setBounds (l.transmissionOverlay);

    // The order gives the position in the row. The loops below count the layout's entries, so each
    // array needs at least as many buttons as its group has rectangles.
    juce::Component* groupA[] = { &mainButton, &lfoButton, &matrixButton, &saveButton, &loadButton, &initButton, undoButton.get() };
    juce::Component* groupB[] = { randomOrderButton.get(), randomParamButton.get(), randomAllButton.get(), &panicButton, helpButton.get() };
    for (size_t i = 0; i < l.groupA.size(); ++i)
        groupA[i]->setBounds (l.groupA[i]);
    for (size_t i = 0; i < l.groupB.size(); ++i)
        groupB[i]->setBounds (l.groupB[i]);

    lfoPage.setBounds (l.page);
    matrixPage.setBounds (l.page);
    if (currentPage == 0)
    {
        effectRack.setBounds (l.effectRack);
        deepEditor.setBounds (l.deepEditor);
    }

    // The layers get their bounds even while hidden, so they are in place when they open.
    presetLayer.setBounds (l.layers);
    settingsLayer.setBounds (l.layers);
}

void VondMurvAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    // The press arrives in window coordinates while the logo's size is in root's. At half scale
    // without an offset, a press at (50, 20) becomes (100, 40), so the area tested follows the
    // logo as drawn.
    const auto p = root.getLocalPoint (this, e.position);
    if (p.x >= 0.0f && p.x < (float) VondEditorLayout::logoWidth && p.y >= 0.0f && p.y < (float) VondEditorLayout::headerHeight)
        settingsLayer.showSettings();
}

void VondMurvAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Fills the whole window, including the strips beside or above a zoomed root whose proportions
    // differ from the window's.
    g.fillAll (VondTheme::themed (juce::Colour (0xff060918), -1));
}

void VondMurvAudioProcessorEditor::paintHeader (juce::Graphics& g)
{
    const int w = root.getWidth(), h = root.getHeight();
    // A root shorter than the header limits the band, which keeps the line at its bottom edge in
    // view.
    const int band = juce::jmin (h, VondEditorLayout::headerHeight);
    // The gradient runs diagonally over the whole of root; the header band is then painted over
    // its top.
    g.setGradientFill (juce::ColourGradient (VondTheme::themed (juce::Colour (0xff060918), -1), 0.0f, 0.0f,
                                             VondTheme::themed (juce::Colour (0xff15112b), -1), (float) w, (float) h, false));
    g.fillAll();
    g.setColour (VondTheme::themed (juce::Colour (0xff0a0e22), -1));
    g.fillRect (0, 0, w, band);
    if (logo.isValid())
    {
        // Source and destination have the same size, so a logo too large for the space is cropped
        // at the right and bottom, not shrunk.
        const int lw = juce::jmin (logo.getWidth(), w), lh = juce::jmin (logo.getHeight(), VondEditorLayout::headerHeight);
        g.drawImage (logo, 0, 0, lw, lh, 0, 0, lw, lh);
    }
    g.setColour (VondTheme::themed (juce::Colour (0xff594ca1), -1));
    g.fillRect (0, band - 1, w, 1);
}

//==============================================================================
void VondMurvAudioProcessorEditor::setHelpTooltipsEnabled (bool on)
{
    // Whether help is on is held by the window's existence. Switching it on twice keeps the window
    // already there, and switching it off destroys it.
    if (on && helpTooltipWindow == nullptr)
    {
        helpTooltipWindow = std::make_unique<juce::TooltipWindow> (this, helpTooltipDelayMs);
        helpTooltipWindow->setName ("helpTooltipWindow");
    }
    else if (! on)
    {
        helpTooltipWindow.reset();
    }
}

juce::File VondMurvAudioProcessorEditor::userPresetFolder()
{
    return VondFolders::userDocumentsFolder().getChildFile ("Presets");
}

void VondMurvAudioProcessorEditor::openPresetSaveDialog()
{
    const auto folder = userPresetFolder();
    // Creating a folder that exists changes nothing, so this can run at every opening; on first
    // use it gives the dialog a folder to start in.
    folder.createDirectory();
    presetLayer.openSaveDialog (folder);
}

void VondMurvAudioProcessorEditor::openPresetBrowser()
{
    const auto folder = userPresetFolder();
    folder.createDirectory();
    presetLayer.openBrowser (folder);
}

//==============================================================================
void VondMurvAudioProcessorEditor::updateLimiterLockVisual()
{
    // The value is read once and kept, so the text, the colour and the timer's later comparison
    // all rest on the same reading.
    limiterLockShown = processor.limiterLocked.load();
    limitCaption.setText (limiterLockShown ? "LIMIT LOCK" : "LIMIT", juce::dontSendNotification);
    VondTheme::setColour (limitCaption, juce::Label::textColourId, limiterLockShown ? captionActiveColour : captionColour);
}

void VondMurvAudioProcessorEditor::updateGlobalBypassVisuals()
{
    // Both states are remembered first, then the captions, colours and knob properties follow from
    // them. The timer calls this again when either parameter differs from what is remembered.
    inputBypassShown = rawIsOn (processor.apvts, "inputBypass");
    outputBypassShown = rawIsOn (processor.apvts, "outputBypass");
    inputCaption.setText (inputBypassShown ? "INPUT OFF" : "INPUT", juce::dontSendNotification);
    outputCaption.setText (outputBypassShown ? "OUTPUT OFF" : "OUTPUT", juce::dontSendNotification);
    VondTheme::setColour (inputCaption, juce::Label::textColourId, inputBypassShown ? captionActiveColour : captionColour);
    VondTheme::setColour (outputCaption, juce::Label::textColourId, outputBypassShown ? captionActiveColour : captionColour);
    inputKnob.getProperties().set (VondProperty::globalBypassed, inputBypassShown);
    outputKnob.getProperties().set (VondProperty::globalBypassed, outputBypassShown);
    // Changing a property does not repaint a component, so both knobs are asked to.
    inputKnob.repaint();
    outputKnob.repaint();
}

void VondMurvAudioProcessorEditor::refreshAfterStateChange()
{
    // The rack is brought into line with the loaded order and types first; the slot passed to
    // deepEditor is then read from a rack that matches the new state.
    effectRack.relayoutFromOrder();
    effectRack.refreshTypes();
    matrixPage.refreshDestinationsIfChainChanged();
    deepEditor.setSlot (effectRack.getSelectedSlot());
    updateLimiterLockVisual();
    updateGlobalBypassVisuals();
    repaint();
}

//==============================================================================
void VondMurvAudioProcessorEditor::applyModeLimits (juce::Point<int> size)
{
    // setResizeLimits re-constrains at once with the aspect it finds, so the old aspect goes
    // first and the new one comes after the size.
    const auto limits = VondWindowSize::limitsFor (activeScalingMode);
    // The size is fitted to the mode before any limits change, so it depends on the caller's
    // request and not on what the constrainer does to the window in between.
    const auto fitted = VondWindowSize::fitToMode (activeScalingMode, size);
    // An aspect of zero means no fixed ratio. The constrainer may be null, hence the test here and
    // again below.
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (0.0);
    setResizeLimits (limits.minWidth, limits.minHeight, limits.maxWidth, limits.maxHeight);
    setSize (fitted.x, fitted.y);
    if (auto* bounds = getConstrainer())
        bounds->setFixedAspectRatio (limits.aspect());
}

void VondMurvAudioProcessorEditor::applyStartupSize()
{
    // Keeps resized() laying out but not recording sizes, since the steps below can pass through
    // sizes that nobody chose.
    sizeTrackingEnabled = false;
    setResizable (true, true);

    const auto file = editorSizeFile();
    // Two remembered sizes go in, the processor's and the one from the size file; the mode decides
    // with them what to use.
    const auto size = VondWindowSize::startupSize (activeScalingMode,
                                                   { processor.editorWidth.load(), processor.editorHeight.load() },
                                                   VondWindowSize::readSizeFile (file));
    // Also lays the editor out, through resized(), when the size changes.
    applyModeLimits (size);

    sizeTrackingEnabled = true;
    // The size now in force becomes both committed and pending, so a later resized() at the same
    // size finds nothing to save.
    committedWidth = pendingWidth = getWidth();
    committedHeight = pendingHeight = getHeight();
    // The processor receives its clamped copy at once, while the size file is left alone until a
    // size is committed.
    const auto stored = VondWindowSize::clampForProcessor ({ getWidth(), getHeight() });
    processor.editorWidth.store (stored.x);
    processor.editorHeight.store (stored.y);

    // The wrapper may still resize its window after the editor was built; these restore the size.
    const juce::Point<int> chosen { getWidth(), getHeight() };
    // The calls below run later, when the editor may already be closed; the safe pointer is then
    // null and they do nothing.
    juce::Component::SafePointer<VondMurvAudioProcessorEditor> safeThis (this);
    auto reapply = [safeThis, chosen]
    {
        if (safeThis != nullptr && (safeThis->getWidth() != chosen.x || safeThis->getHeight() != chosen.y))
            safeThis->setSize (chosen.x, chosen.y);
    };
    // Three attempts, on the next message loop turn and after 90 and 300 ms, catch a wrapper that
    // resizes early or late. One that finds the chosen size in place changes nothing.
    juce::MessageManager::callAsync (reapply);
    VondUi::callAfterDelay (90, reapply);
    VondUi::callAfterDelay (300, reapply);
}

void VondMurvAudioProcessorEditor::resized()
{
    // The previous scale is dropped first, so root's bounds are set in plain coordinates and no
    // zoom survives a change to a mode without one.
    root.setTransform ({});
    const auto limits = VondWindowSize::limitsFor (activeScalingMode);
    if (! limits.zooms())
    {
        root.setBounds (0, 0, getWidth(), getHeight());
        layoutContent (getWidth(), getHeight());
    }
    else
    {
        // The layout is computed for the same design size whatever the window measures; the
        // transform alone adapts it to the window.
        const int dw = limits.designWidth, dh = limits.designHeight;
        root.setBounds (0, 0, dw, dh);
        // A zero-sized editor would give a singular scale: the root then stays unscaled.
        if (getWidth() > 0 && getHeight() > 0)
        {
            // The smaller ratio makes everything fit. A 1000 by 600 design in a 1500 by 750 window
            // gets the lesser of 1.5 and 1.25, so it is drawn 1250 wide and moved right by 125 to
            // centre it, with no vertical offset.
            const float s = juce::jmin ((float) getWidth() / (float) dw, (float) getHeight() / (float) dh);
            root.setTransform (juce::AffineTransform::scale (s).translated (((float) getWidth() - (float) dw * s) / 2.0f,
                                                                            ((float) getHeight() - (float) dh * s) / 2.0f));
        }
        layoutContent (dw, dh);
    }

    // Given the real window bounds, because the manual is not part of the zoomed content.
    manualViewer.setBounds (getLocalBounds());

    if (! sizeTrackingEnabled)
        return;
    const juce::Point<int> size { getWidth(), getHeight() };
    // A size below the minimum, such as a passing zero, is laid out but not recorded, and what was
    // pending before stays as it was.
    if (! VondWindowSize::meetsMinimum (activeScalingMode, size))
        return;
    if (size != juce::Point<int> { committedWidth, committedHeight })
    {
        pendingWidth = size.x;
        pendingHeight = size.y;
        // Every further change of size restarts the delay, so the commit waits for the end of a
        // drag.
        lastResizeMs = juce::Time::getMillisecondCounter();
        sizeCommitPending = true;
    }
    else
    {
        // Coming back to the committed size cancels the pending save, since there is nothing new
        // to write.
        pendingWidth = committedWidth;
        pendingHeight = committedHeight;
        sizeCommitPending = false;
    }
}

void VondMurvAudioProcessorEditor::uiSettingsChanged (bool coloursChanged)
{
    const auto mode = VondWindowSize::modeFromSetting (theme->settings.scalingMode);
    if (mode != activeScalingMode)
    {
        activeScalingMode = mode;
        const juce::Point<int> current { getWidth(), getHeight() };
        // Worked out before the limits change. Setting a size equal to the current one does not
        // call resized(), yet a new mode needs a new transform for root, so the layout is then run
        // by hand.
        const bool sizeStays = VondWindowSize::fitToMode (mode, current) == current;
        applyModeLimits (current);   // sets the fitted size, which lays out when it changes
        if (sizeStays)
            resized();
    }

    if (coloursChanged)
        lookAndFeel.applyThemeColours();
    // Runs for every settings change, not just for colours, and comes after the look-and-feel has
    // its new values so that both agree at the repaint.
    VondTheme::retint (*this);
    repaint();
}

//==============================================================================
void VondMurvAudioProcessorEditor::timerCallback()
{
    // The update check is offered at every tick; when it is really due is for the service to
    // decide.
    processor.updateService.maybeAutomaticCheck();
    updateUpdateNotice();
    // A visible editor renews the snapshot at every tick; a hidden one relies on the stale check
    // after it. The MURV ring is updated from the snapshot, so it has to come later.
    if (isShowing())
        processor.refreshModulationUiSnapshot();
    processor.refreshModulationUiSnapshotIfStale();
    updateMurvKnobModulation();
    matrixPage.refreshDestinationsIfChainChanged();
    // Skipped while hidden. The move counters keep their last seen values, so a move made in the
    // meantime shows as a difference at the first poll after the window is back.
    if (isShowing())
    {
        processor.pollMidiMovedControls();
        pollHeaderMidiMoves();
    }
    commitPendingWindowSize();
    updateMidiLearnVisuals();
    // The comparison spares the caption from having its text and colour set twenty times a second.
    if (processor.limiterLocked.load() != limiterLockShown)
        updateLimiterLockVisual();
    if (rawIsOn (processor.apvts, "inputBypass") != inputBypassShown
        || rawIsOn (processor.apvts, "outputBypass") != outputBypassShown)
        updateGlobalBypassVisuals();
}

void VondMurvAudioProcessorEditor::midiLearnRequested (const juce::String& parameterId, juce::Component& source)
{
    midiLearn.midiLearnRequested (parameterId, source);
}

void VondMurvAudioProcessorEditor::updateUpdateNotice()
{
    const bool show = processor.updateService.shouldShowNotice();
    if (show != updateNotice.isVisible())
        updateNotice.setVisible (show);
}

void VondMurvAudioProcessorEditor::updateMurvKnobModulation()
{
    constexpr int murvDestination = VondEffects::murvDestinationId;
    const bool active = processor.modulationUiSnapshot.modulated[(size_t) murvDestination];
    float offset = 0.0f, depth = 0.0f;
    // Without modulation the offset and depth stay at zero, so a ring that was showing is cleared
    // with clean values.
    if (active)
    {
        offset = processor.modulationEngine.offsetForDisplay (murvDestination);
        processor.refreshModulationUiSnapshotIfStale();
        depth = processor.modulationUiSnapshot.amountSum[(size_t) murvDestination];
    }

    // The comparison is with the values last shown, not last polled, so slow drift still adds up:
    // steps of 0.001 pass unseen twice and the third, at 0.003, updates the ring.
    if (active == murvModActiveShown && std::abs (offset - murvModOffsetShown) <= 0.0025f
        && std::abs (depth - murvModDepthShown) <= 0.001f)
        return;
    murvModActiveShown = active;
    murvModOffsetShown = offset;
    murvModDepthShown = depth;
    VondProperty::setModulationRing (murvKnob, active, offset, depth);
}

void VondMurvAudioProcessorEditor::pollHeaderMidiMoves()
{
    const std::pair<const char*, juce::Slider*> knobs[] { { "inputDb", &inputKnob }, { "limiterAmount", &limitKnob },
                                                          { "outputDb", &outputKnob } };
    // Same order as the knobs above, as one index serves both arrays.
    juce::uint32* counts[] { &inputMovedCount, &limitMovedCount, &outputMovedCount };
    for (size_t i = 0; i < 3; ++i)
    {
        // An id missing from the map counts as zero moves at every poll, so its knob is never
        // marked.
        const auto found = processor.parameterIndexById.find (knobs[i].first);
        const auto count = (juce::uint32) (found != processor.parameterIndexById.end()
                                               ? processor.midiCc.getMovedCount (found->second) : 0);
        // Any difference counts as a move, not just an increase, which also holds when the counter
        // wraps. The first poll merely records the counts; otherwise moves from before the editor
        // opened would mark the knobs.
        if (movedCountsPrimed && count != *counts[i])
            MidiLearnSlider::markMidiMoved (*knobs[i].second);
        *counts[i] = count;
    }
    movedCountsPrimed = true;
}

void VondMurvAudioProcessorEditor::commitPendingWindowSize()
{
    // The unsigned subtraction stays right when the millisecond counter wraps: from 0xffffff00 to
    // 0x00000100 it gives 512, which is past the 450 needed.
    if (! sizeTrackingEnabled || ! sizeCommitPending || juce::Time::getMillisecondCounter() - lastResizeMs < sizeCommitDelayMs)
        return;
    const juce::Point<int> pending { pendingWidth, pendingHeight };
    // The window must still have the pending size. If not, the pending flag stays set and a later
    // tick tries again.
    if (! VondWindowSize::meetsMinimum (activeScalingMode, pending) || pending != juce::Point<int> { getWidth(), getHeight() })
        return;
    committedWidth = pendingWidth;
    committedHeight = pendingHeight;
    sizeCommitPending = false;
    commitWindowSize (pending);
}

void VondMurvAudioProcessorEditor::commitWindowSize (juce::Point<int> size)
{
    // The processor stores the size clamped to its own range, while the file receives the size as
    // given. Both the timer and the destructor save through here, so the two copies are updated
    // together.
    const auto stored = VondWindowSize::clampForProcessor (size);
    processor.editorWidth.store (stored.x);
    processor.editorHeight.store (stored.y);
    VondWindowSize::writeSizeFile (editorSizeFile(), size);
}
