/*
 * Builds the modulation page: a header with two dice buttons and small source displays, above tabs
 * for six LFOs, three wander sources and two step sequencers. The tab index doubles as the source
 * index throughout, so the order in which tabs are added must match the source numbering. The page
 * listens to the tab bar to keep the displays in step, and to the tab buttons to catch right
 * presses that randomise one source. Drags onto a tab copy timing or swap settings, with the
 * target tab lit meanwhile.
 */
#include "ui/modulation/LfoPage.h"

#include "VondMurvBinaryData.h"
#include "parameters/ParameterIds.h"
#include "parameters/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/modulation/ModSources.h"
#include "ui/theme/VondLookAndFeel.h"

namespace
{
constexpr juce::uint32 sequencerTabColour = 0xff8e63ff;
constexpr int firstSequencerTab = 9;

const char* const lfoTabTooltip = "This LFO tab selects the corresponding LFO editing page. Right-click randomises this LFO while "
                                  "preserving timing, Note Retrigger, polarity, phase and Fade In.";
const char* const wanderTabTooltip = "This Wander tab selects the corresponding Displace, Affect or Alter editing page. Right-click "
                                     "randomises this Wander source while preserving timing, polarity and range.";
const char* const sequencerTabTooltip = "This Step Sequencer tab selects the corresponding sequencer editing page. Right-click "
                                        "randomises only this Step Sequencer pattern.";
} // namespace

LfoPage::LfoPage (juce::AudioProcessorValueTreeState& tree, VondMurvAudioProcessor& p, ModSourceHistory& history)
    : processor (p)
{
    addModSourceMiniDisplays (miniDisplays, history, processor, *this);

    shuffleButton = makeDiceButton (
        "Shuffle LFOs", "SHUFFLE LFOs",
        "SHUFFLE LFOs exchanges eligible LFO identities and settings between sources. Left-click preserves each LFO Free/Sync "
        "timing mode and both Step Sequencer playback-sync choices; right-click performs the unrestricted shuffle including "
        "timing modes.");
    // Left passes true and right passes false; per the tooltip, true is the choice that preserves
    // the timing modes. The randomise button below follows the same convention.
    shuffleButton->onClick = [this] { processor.shuffleLfos (true); };
    shuffleButton->onRightClick = [this] { processor.shuffleLfos (false); };
    randomiseButton = makeDiceButton (
        "Randomise Modulators", "RANDOMISE MODS",
        "RANDOMISE MODS generates new eligible settings for the modulation sources. Left-click preserves each LFO Free/Sync mode "
        "and both sequencers' playback-sync choices; right-click performs unrestricted modulator randomisation.");
    randomiseButton->onClick = [this] { processor.randomizeModulators (true); };
    randomiseButton->onRightClick = [this] { processor.randomizeModulators (false); };
    addAndMakeVisible (*shuffleButton);
    addAndMakeVisible (*randomiseButton);

    tabs.setTabBarDepth (28);
    const auto background = modulationTabBackground();
    // Tabs 0..5 are the LFOs, 6..8 the wander sources and 9..10 the sequencers. Adding or moving a
    // tab shifts these numbers and breaks firstSequencerTab and the source lookups.
    for (int i = 0; i < 6; ++i)
    {
        lfoPanels[(size_t) i] = std::make_unique<LfoPanel> (tree, processor, i, history);
        // The last argument tells the tabs not to delete the panel, since the unique_ptr owns it.
        tabs.addTab ("LFO " + juce::String (i + 1), background, lfoPanels[(size_t) i].get(), false);
    }
    for (int i = 0; i < 3; ++i)
    {
        motionPanels[(size_t) i] = std::make_unique<MotionPanel> (tree, processor, i, history);
        tabs.addTab (VondParameters::internalModSourceName (VondModSources::firstWander + i).toUpperCase(), background,
                     motionPanels[(size_t) i].get(), false);
    }
    for (int i = 0; i < 2; ++i)
    {
        sequencerPanels[(size_t) i] = std::make_unique<StepSequencerPanel> (tree, processor, i);
        tabs.addTab ("SEQ " + juce::String (i + 1), background, sequencerPanels[(size_t) i].get(), false);
    }
    addAndMakeVisible (tabs);

    auto& bar = tabs.getTabbedButtonBar();
    for (int i = 0; i < numTabs; ++i)
    {
        auto* button = bar.getTabButton (i);
        // Makes presses on the tab button arrive in this page's mouseDown as well, after which the
        // button still selects its tab as usual.
        button->addMouseListener (this, false);
        const bool sequencer = i >= firstSequencerTab;
        const bool lfo = VondModSources::isLfo (i);
        button->setTooltip (sequencer ? sequencerTabTooltip : lfo ? lfoTabTooltip : wanderTabTooltip);
        const auto colour = sequencer ? sequencerTabColour : lfo ? VondModSources::lfoColour : VondModSources::wanderColour;
        button->getProperties().set (VondProperty::tabColour, (int) colour);
    }
    bar.getProperties().set (VondProperty::sourceTabs, true);
    bar.addChangeListener (this);
    // The first tab was already selected before the listener was attached, so the displays are set
    // once by hand.
    updateSelectedSource();
}

LfoPage::~LfoPage()
{
    // Listeners come off while the buttons still exist, because clearTabs deletes them. Clearing
    // the tabs here also makes them let go of the panels before the unique_ptrs destroy those.
    tabs.getTabbedButtonBar().removeChangeListener (this);
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
            button->removeMouseListener (this);
    tabs.clearTabs();
}

void LfoPage::updateSelectedSource()
{
    const auto current = tabs.getCurrentTabIndex();
    // Works because a tile's source number is also its tab number.
    for (auto& tile : miniDisplays)
        tile->setSelected (tile->getSource() == current);
}

void LfoPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateSelectedSource();
}

void LfoPage::themeChanged()
{
    // The tabs were given their background colour when they were added, so a new theme has to be
    // applied to them again.
    retintModulationTabs (tabs);
    repaint();
}

bool LfoPage::isLocked (int tab) const
{
    // The tab is used as an index unchecked, so callers must pass a valid one; randomiseTabHeader
    // tests the range first.
    return isOn (processor.apvts, VondParameters::modulatorLocks[(size_t) tab]);
}

// Randomises a single source as one named undo step and respects its lock. Each kind is addressed
// by its own index from 0: tab 10 is sequencer 1, named "Step Sequencer 2" in the undo text, and
// tab 7 is motion source 1.
void LfoPage::randomiseTabHeader (int tab)
{
    if (tab < 0 || tab >= numTabs)
        return;
    if (tab >= firstSequencerTab)
    {
        const auto s = tab - firstSequencerTab;
        processor.beginUndoTransaction ("Randomise Step Sequencer " + juce::String (s + 1) + " pattern header");
        // The lock is tested inside the transaction here, whereas LFO and wander tabs return
        // before opening one.
        if (! isLocked (tab))
            processor.randomizeSequencerHeader (s);
        processor.endUndoTransaction();
        sequencerPanels[(size_t) s]->grid.repaint();
        return;
    }
    if (isLocked (tab))
        return;
    if (VondModSources::isLfo (tab))
    {
        processor.beginUndoTransaction ("Randomise LFO " + juce::String (tab + 1) + " header");
        processor.randomizeLfoHeader (tab);
    }
    else
    {
        processor.beginUndoTransaction ("Randomise " + VondParameters::internalModSourceName (tab) + " header");
        processor.randomizeMotionHeader (tab - VondModSources::firstWander);
    }
    processor.endUndoTransaction();
}

void LfoPage::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    auto& bar = tabs.getTabbedButtonBar();
    // Presses on the page itself arrive here too, so the originating component is compared with
    // each tab button, and a press elsewhere does nothing.
    for (int i = 0; i < numTabs; ++i)
        if (e.eventComponent == bar.getTabButton (i))
        {
            randomiseTabHeader (i);
            return;
        }
}

// Gives the button's bounds in page coordinates, the space in which drag positions and painting
// work. A negative or unknown tab gives an empty rectangle, so callers may pass -1 for "no tab".
juce::Rectangle<int> LfoPage::tabButtonArea (int tab) const
{
    auto* button = tab >= 0 ? tabs.getTabbedButtonBar().getTabButton (tab) : nullptr;
    return button != nullptr ? getLocalArea (button, button->getLocalBounds()) : juce::Rectangle<int>();
}

int LfoPage::copyTargetTabFor (const SourceDetails& details) const
{
    using namespace VondModSources;
    // The prefix of the drag description tells the two gestures apart: a swap is looked for first,
    // then a copy. If neither matches, the result is -1.
    auto s = sourceWithPrefix (details.description, swapPrefix);
    const bool swapDrag = s >= 0;
    if (! swapDrag)
        s = sourceWithPrefix (details.description, sourcePrefix);
    if (s < 0)
        return -1;
    // A source cannot be dropped on its own tab. A swap also needs a target of the same kind,
    // while a copy may land on a tab of another kind.
    for (int i = 0; i < numSources; ++i)
        if (i != s && (! swapDrag || sameKind (i, s)) && tabButtonArea (i).contains (details.localPosition))
            return i;
    return -1;
}

void LfoPage::setCopyHoverTab (int tab)
{
    // Drag moves arrive in quick succession, so nothing is repainted until the target changes.
    if (tab == copyHoverTab)
        return;
    // The old and the new tab both need repainting. The glow reaches 4 px beyond the button, 5 px
    // out from a rectangle inset by 1, so a margin of 8 covers it.
    repaint (tabButtonArea (copyHoverTab).expanded (8).getIntersection (getLocalBounds()));
    copyHoverTab = tab;
    repaint (tabButtonArea (copyHoverTab).expanded (8).getIntersection (getLocalBounds()));
}

bool LfoPage::isInterestedInDragSource (const SourceDetails& details)
{
    using namespace VondModSources;
    return sourceWithPrefix (details.description, sourcePrefix) >= 0 || sourceWithPrefix (details.description, swapPrefix) >= 0;
}

void LfoPage::itemDragEnter (const SourceDetails& details) { setCopyHoverTab (copyTargetTabFor (details)); }
void LfoPage::itemDragMove (const SourceDetails& details) { setCopyHoverTab (copyTargetTabFor (details)); }
void LfoPage::itemDragExit (const SourceDetails&) { setCopyHoverTab (-1); }

void LfoPage::itemDropped (const SourceDetails& details)
{
    using namespace VondModSources;
    const auto target = copyTargetTabFor (details);
    // The target is worked out first and the highlight cleared before the early return, so a drop
    // that misses the tabs does not leave one lit.
    setCopyHoverTab (-1);
    if (target < 0)
        return;
    processor.apvts.copyState();   // an earlier gesture stays its own undo step
    // If this is not a swap, the copy prefix must have matched, because a target is found only for
    // one of the two. The source passed below is therefore not negative.
    if (const auto s = sourceWithPrefix (details.description, swapPrefix); s >= 0)
        processor.swapModSourceSettings (s, target);
    else
        processor.copyModSourceTiming (sourceWithPrefix (details.description, sourcePrefix), target);
}

void LfoPage::paint (juce::Graphics& g)
{
    paintModulationPageBackground (g, *this);
}

// Drawn over the children because the tab bar is one of them and would cover the highlight. The
// fills go from the widest and faintest inwards, so that they add up to a soft glow around the
// outline.
void LfoPage::paintOverChildren (juce::Graphics& g)
{
    if (copyHoverTab < 0)
        return;
    const auto c = VondModSources::kindColour (copyHoverTab);
    auto r = tabButtonArea (copyHoverTab).toFloat().reduced (1.0f);
    g.setColour (c.withAlpha ((juce::uint8) 0x1a));
    g.fillRoundedRectangle (r.expanded (5.0f), 8.0f);
    g.setColour (c.withAlpha ((juce::uint8) 0x33));
    g.fillRoundedRectangle (r.expanded (2.5f), 6.0f);
    g.setColour (c.withAlpha ((juce::uint8) 0x4c));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (c);
    g.drawRoundedRectangle (r, 4.0f, 2.0f);
}

void LfoPage::resized()
{
    auto area = getLocalBounds().reduced (8);
    // The buttons and the gap take 148 + 166 + 8 = 322 px of the header. On a page 800 px wide,
    // 784 px remain inside the margins, which leaves the small displays 462 px, at a height of 38
    // - 6 = 32.
    auto header = area.removeFromTop (38);
    shuffleButton->setBounds (header.removeFromLeft (148).reduced (2));
    randomiseButton->setBounds (header.removeFromLeft (166).reduced (2));
    header.removeFromLeft (8);
    layoutModSourceMiniDisplays (miniDisplays, header.reduced (0, 3));
    area.removeFromTop (4);
    tabs.setBounds (area);
}
