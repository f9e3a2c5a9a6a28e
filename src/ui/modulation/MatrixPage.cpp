/*
 * Puts the two sixteen-row banks under tabs and turns clicks into edits of one bank. The buttons
 * act on the bank that visibleFirstRow() reports when clicked, while a right click on a tab goes
 * through mouseDown() to that tab's own bank. The page changes no routes itself: it passes a first
 * row of 0 or 16 to the processor or to VondMatrixCommands. Separately,
 * refreshDestinationsIfChainChanged() compares the effect chain with the copy in shownChain and
 * renews the rows' destination lists when they differ.
 */
#include "ui/modulation/MatrixPage.h"

#include "VondMurvBinaryData.h"
#include "parameters/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/modulation/MatrixCommands.h"
#include "ui/modulation/SourcePanelParts.h"

namespace
{
// The chain as the rows' lists see it: the order, then the slot types.
MatrixPage::ChainSignature chainSignature (const VondMurvAudioProcessor& processor)
{
    constexpr auto slots = (size_t) VondEffects::numSlots;
    MatrixPage::ChainSignature chain {};
    const auto order = processor.chainOrder();
    for (size_t s = 0; s < slots; ++s)
    {
        chain[s] = order[s];
        // Indexed by slot and not by place in the order, so both a reorder and a new effect in an
        // unmoved slot alter the signature.
        chain[slots + s] = static_cast<int> (processor.chainSlotType ((int) s));
    }
    return chain;
}

const char* const tabTooltip = "The Matrix bank tab selects which 16 routing rows are visible. Right-click the tab to perform "
                               "Randomise Page on that bank; Matrix locks are honoured.";

std::unique_ptr<SvgIconButton> makePageLockButton (const char* name, const char* caption, const char* tooltip)
{
    auto button = std::make_unique<SvgIconButton> (name, VondMurvBinaryData::lock_open_svg, VondMurvBinaryData::lock_open_svgSize,
                                                   caption, true);
    button->setOnIcon (VondMurvBinaryData::lock_closed_svg, VondMurvBinaryData::lock_closed_svgSize);
    button->setIconScale (0.64f);
    // The button flips itself on a click because the attachment made in the constructor carries
    // its toggle state to the parameter.
    button->setClickingTogglesState (true);
    button->setTooltip (tooltip);
    return button;
}
} // namespace

MatrixPage::MatrixPage (juce::AudioProcessorValueTreeState& state, VondMurvAudioProcessor& p, ModSourceHistory& history)
    : processor (p)
{
    addModSourceMiniDisplays (miniDisplays, history, processor, *this);

    scrambleButton = makeDiceButton (
        "Scramble Routes", "SCRAMBLE ROUTES",
        "SCRAMBLE ROUTES rearranges existing Matrix route assignments without creating a fresh Matrix. Left-click shuffles only MOD "
        "SOURCE assignments among active routes while destinations, amounts and curves stay put; right-click rematches the "
        "existing sources, destinations, amounts and curves.");
    // The bank is asked for inside each callback, so a click follows the tab shown at that moment
    // rather than the one open at construction.
    scrambleButton->onClick = [this] { VondMatrixCommands::shuffleSources (processor, visibleFirstRow()); };
    scrambleButton->onRightClick = [this] { VondMatrixCommands::scrambleRoutes (processor, visibleFirstRow()); };
    randomiseButton = makeDiceButton (
        "Randomise Matrix Page", "RANDOMISE PAGE",
        "RANDOMISE PAGE generates eligible Matrix routing on the visible bank. Left-click populates unlocked rows with sources, "
        "destinations, signed amounts and curves using LFO 1-6, Displace, Affect and Alter by default; Step Sequencers and MURV "
        "may participate only when already present, while Velocity, MIDI Note, Mod Wheel, Random Per Hit, Continuous Random and "
        "Envelope are never introduced. Right-click keeps assignments intact and randomises only active-route amounts.");
    randomiseButton->onClick = [this] { processor.randomizeMatrixBank (visibleFirstRow()); };
    randomiseButton->onRightClick = [this] { VondMatrixCommands::randomiseDepths (processor, visibleFirstRow()); };
    page1LockButton = makePageLockButton (
        "Lock Matrix Page 1-16", "1-16",
        "The Matrix 1-16 page lock protects all routes in the first Matrix bank from Scramble Routes, Randomise Page and "
        "Randomise All. Click to lock or unlock the bank; individual row locks remain stored underneath it.");
    page2LockButton = makePageLockButton (
        "Lock Matrix Page 17-32", "17-32",
        "The Matrix 17-32 page lock protects all routes in the second Matrix bank from Scramble Routes, Randomise Page and "
        "Randomise All. Click to lock or unlock the bank; individual row locks remain stored underneath it.");
    for (auto* button : { scrambleButton.get(), randomiseButton.get(), page1LockButton.get(), page2LockButton.get() })
        addAndMakeVisible (*button);

    using Attachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    page1LockAttachment = std::make_unique<Attachment> (state, VondParameters::matrixPageLocks[0].get(), *page1LockButton);
    page2LockAttachment = std::make_unique<Attachment> (state, VondParameters::matrixPageLocks[1].get(), *page2LockButton);

    tabs.setTabBarDepth (28);
    banks[0] = std::make_unique<MatrixBankPanel> (state, processor, 0);
    banks[1] = std::make_unique<MatrixBankPanel> (state, processor, 16);
    // Taken when the rows have just been built, so the first check refreshes nothing unless the
    // chain has moved since.
    shownChain = chainSignature (processor);
    // The false leaves ownership with banks; the tabs must not delete the panels as well.
    tabs.addTab ("MATRIX 1-16", modulationTabBackground(), banks[0].get(), false);
    tabs.addTab ("MATRIX 17-32", modulationTabBackground(), banks[1].get(), false);
    addAndMakeVisible (tabs);

    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        auto* button = tabs.getTabbedButtonBar().getTabButton (i);
        // Clicks on a tab go to its button, so the page listens there to receive them in
        // mouseDown().
        button->addMouseListener (this, false);
        button->setTooltip (tabTooltip);
    }
}

MatrixPage::~MatrixPage()
{
    // Listeners come off while the buttons still exist, as clearTabs() destroys them. Clearing
    // here, before any member is destroyed, also lets the tabs release the panels while banks
    // still holds them.
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (auto* button = tabs.getTabbedButtonBar().getTabButton (i))
            button->removeMouseListener (this);
    tabs.clearTabs();
}

int MatrixPage::visibleFirstRow() const
{
    return tabs.getCurrentTabIndex() == 0 ? 0 : MatrixBankPanel::numRows;
}

void MatrixPage::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;
    auto& bar = tabs.getTabbedButtonBar();
    // A match on the clicked button picks the bank, so the hidden one can be randomised without
    // being shown; presses on the page itself match neither.
    for (int i = 0; i < 2; ++i)
        if (e.eventComponent == bar.getTabButton (i))
            processor.randomizeMatrixBank (i * MatrixBankPanel::numRows);
}


void MatrixPage::refreshDestinationsIfChainChanged()
{
    const auto chain = chainSignature (processor);
    if (chain == shownChain)
        return;
    shownChain = chain;
    // Both banks are renewed, so the hidden one is already current when its tab is opened.
    for (auto& bank : banks)
        for (auto& row : bank->rows)
            row->refreshDestinations();
}

void MatrixPage::themeChanged()
{
    retintModulationTabs (tabs);
    repaint();
}

void MatrixPage::paint (juce::Graphics& g)
{
    paintModulationPageBackground (g, *this);
}

void MatrixPage::resized()
{
    const int iw = getWidth() - 16, ih = getHeight() - 16;
    const int top = juce::jmax (0, juce::jmin (ih, 36)), bh = juce::jmax (0, top - 4);
    const auto width = [] (int w) { return juce::jmax (0, w); };

    const int a = juce::jmax (0, juce::jmin (iw, 170));
    scrambleButton->setBounds (10, 10, width (a - 4), bh);
    const int b = juce::jmax (0, juce::jmin (iw - a, 170));
    randomiseButton->setBounds (a + 10, 10, width (b - 4), bh);

    // The locks are placed from the right and the tile strip takes what remains. At iw = 1000 the
    // dice use 340, the locks sit at 918 and 826, and the strip is 660 - 8 - 92 - 92 - 8 = 460
    // wide from x = 356. At iw = 500 the 1-16 lock's share is down to 60 and the strip has no
    // width.
    int rest = juce::jmax (0, iw - a - b);
    const int gap1 = juce::jmin (rest, 8);
    rest -= gap1;
    const int c2 = juce::jmin (rest, 92);
    page2LockButton->setBounds (iw - c2 + 10, 10, width (c2 - 4), bh);
    rest -= c2;
    const int c1 = juce::jmin (rest, 92);
    page1LockButton->setBounds (iw - c2 - c1 + 10, 10, width (c1 - 4), bh);
    rest -= c1;
    const int gap2 = juce::jmin (rest, 8);
    layoutModSourceMiniDisplays (miniDisplays, { a + b + gap1 + 8, 10, width (rest - gap2), bh });

    const int g = juce::jmax (0, juce::jmin (ih - top, 4));
    tabs.setBounds (8, top + g + 8, width (iw), width (ih - top - g));
}
