/*
 * Builds the scrolling pages of sliders that edit a VondRandom::Profile, and applies uniform
 * preset levels to that profile. build() adds sections to the pages and rows to the sections, and
 * a row holds a reference to one float of the profile, so an edit lands there directly and the
 * profile must outlive the pages. A user's change is reported upwards from slider to row to
 * section to onEdited. Values written from code do not move the sliders until refreshValue() or
 * refreshValues() runs. Layout takes section heights from row counts, so the rows have to exist
 * before resized() runs.
 */
#include "ui/settings/profile/ProfilePages.h"

#include "ui/theme/ColourModel.h"

#include <VondMurvBinaryData.h>

#include <algorithm>

namespace
{
const juce::Colour accent { 0xff58cbfd };
constexpr int rowHeight = 34;
constexpr int sectionGap = 10;
constexpr int minimumContentWidth = 420;
constexpr int scrollBarAllowance = 14;
} // namespace

//==============================================================================
ProfileSliderRow::ProfileSliderRow (const juce::String& name, float& valueToEdit, Mode rowMode)
    : value (valueToEdit), mode (rowMode)
{
    label.setText (name, juce::dontSendNotification);
    VondTheme::setColour (label, juce::Label::textColourId, juce::Colour (0xdbffffff));
    label.setFont (juce::Font (12.5f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (label);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 92, 22);
    slider.setTextBoxIsEditable (true);
    // Bias runs from -1 (start) through 0 to 1 (end), amount from 0 to 1. The 0.001 step is finer
    // than the whole percents shown, so 0.123 reads as 12%.
    slider.setRange (mode == Mode::bias ? -1.0 : 0.0, 1.0, 0.001);
    VondTheme::setColour (slider, juce::Slider::textBoxTextColourId, juce::Colour (0xe6ffffff));
    VondTheme::setColour (slider, juce::Slider::textBoxOutlineColourId, juce::Colour (0x7358cbfd));
    slider.textFromValueFunction = [this] (double v) { return textForValue (v, mode); };
    slider.valueFromTextFunction = [this] (const juce::String& text) { return valueForText (text, mode); };
    // The float is written before onChanged runs, so a listener that reads the profile already
    // finds the new value.
    slider.onValueChange = [this]
    {
        value = static_cast<float> (slider.getValue());
        if (onChanged)
            onChanged();
    };
    refreshValue();
    // Setting a slider to the value it already holds does not redo its text, so a row starting at
    // 0 needs this call to show "0%" or "NEUTRAL" from the text function installed above.
    slider.updateText();
    addAndMakeVisible (slider);
}

ProfileSliderRow::~ProfileSliderRow() = default;

juce::String ProfileSliderRow::textForValue (double v, Mode mode)
{
    if (mode == Mode::amount)
        return juce::String (juce::roundToInt (v * 100.0)) + "%";

    const int n = juce::roundToInt (std::abs (v) * 100.0);
    if (n < 1)
        return "NEUTRAL";
    return (v < 0.0 ? "START " : "END ") + juce::String (n) + "%";
}

// Reads back what textForValue writes, as well as bare numbers, which always count as percents:
// "50" is 0.5 and "0.5" is 0.005. Text without digits, "NEUTRAL" included, gives 0, and values
// beyond the range are clamped, so "150" in amount mode becomes 1.
double ProfileSliderRow::valueForText (const juce::String& text, Mode mode)
{
    const auto upper = text.trim().toUpperCase();
    const double number = upper.retainCharacters ("-0123456789.").getDoubleValue() / 100.0;
    if (mode == Mode::amount)
        return juce::jlimit (0.0, 1.0, number);

    double v = juce::jlimit (-1.0, 1.0, number);
    // The word decides the sign whatever the number's own sign is: "START 25%" and "START -25"
    // both give -0.25. Without a word the typed sign stands, so "-30" gives -0.3.
    if (upper.contains ("START"))
        v = -std::abs (v);
    if (upper.contains ("END"))
        v = std::abs (v);
    return v;
}

void ProfileSliderRow::refreshValue()
{
    // Sent without notification so that a refresh is not taken for a user edit. The slider snaps
    // to its 0.001 step, but the stored float keeps its full precision because onValueChange does
    // not run.
    slider.setValue (value, juce::dontSendNotification);
}

void ProfileSliderRow::resized()
{
    const int w = getWidth(), h = getHeight();
    // The label takes 160 px below a width of 640, then a quarter of the width up to 270: 1000
    // gives 250 and 1200 gives 270. At 640 both rules give 160, so it does not jump. The outer
    // limit keeps it inside a very narrow row.
    const int labelWidth = std::min (w < 640 ? 160 : std::min (w / 4, 270), w);
    label.setBounds (0, 0, labelWidth, h);
    const int gap = std::min (w - labelWidth, 8);
    slider.setBounds (labelWidth + gap + 2, 4, std::max (w - labelWidth - gap - 4, 0), std::max (h - 8, 0));
}

//==============================================================================
ProfileSection::ProfileSection (const juce::String& title, const juce::String& help, ProfileSliderRow::Mode sectionMode,
                                std::function<void()> changed)
    : mode (sectionMode), onChanged (std::move (changed))
{
    titleLabel.setText (title, juce::dontSendNotification);
    VondTheme::setColour (titleLabel, juce::Label::textColourId, accent);
    titleLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    helpLabel.setText (help, juce::dontSendNotification);
    VondTheme::setColour (helpLabel, juce::Label::textColourId, juce::Colour (0xffb9bfd7).withAlpha ((juce::uint8) 0xbf));
    helpLabel.setFont (juce::Font (15.75f, juce::Font::plain));
    helpLabel.setJustificationType (juce::Justification::centredLeft);
    // Keeps the help text from being squeezed horizontally when it is too long for the label.
    helpLabel.setMinimumHorizontalScale (1.0f);
    addAndMakeVisible (helpLabel);

    diceButton = std::make_unique<SvgIconButton> ("Randomise these probability settings", VondMurvBinaryData::dice_2_svg,
                                                  VondMurvBinaryData::dice_2_svgSize);
    diceButton->setButtonText ("Randomise these probability settings");
    diceButton->setIconOnly (true);
    diceButton->setIconScale (0.85f);
    diceButton->setTooltip ("The section dice generates new probability or amount values for every setting in this section. This changes how future randomisation behaves; it does not randomise the current sound.");
    diceButton->onClick = [this] { randomiseRows(); };
    addAndMakeVisible (*diceButton);
}

ProfileSection::~ProfileSection() = default;

// Keeps a reference to value, not a copy. The row's callback looks up the section's onChanged when
// it fires, and capturing this is sound because the section owns the row.
void ProfileSection::addRow (const juce::String& name, float& value)
{
    auto row = std::make_unique<ProfileSliderRow> (name, value, mode);
    row->onChanged = [this] { if (onChanged) onChanged(); };
    addAndMakeVisible (*row);
    rows.push_back (std::move (row));
}

// Gives every row a new value, writing the floats directly and refreshing the sliders silently, so
// onChanged runs once for the whole section instead of once per row.
void ProfileSection::randomiseRows()
{
    for (auto& row : rows)
    {
        const float u = random.nextFloat();
        // nextFloat() is at least 0 and below 1. Bias stretches that to -1 up to just below 1, so
        // a draw of 0.25 becomes -0.5.
        row->value = mode == ProfileSliderRow::Mode::bias ? 2.0f * u - 1.0f : u;
        row->refreshValue();
    }
    if (onChanged)
        onChanged();
}

void ProfileSection::paint (juce::Graphics& g)
{
    // Half a pixel of inset puts the 1 px outline on whole pixels and keeps it inside the bounds.
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (VondTheme::themed (juce::Colour (0xff0d132b)));
    g.fillRoundedRectangle (area, 7.0f);
    g.setColour (VondTheme::themed (juce::Colour (0xff493b75)).withAlpha ((juce::uint8) 0xd9));
    g.drawRoundedRectangle (area, 7.0f, 1.0f);
}

// Stacks title and dice, help line, then rows, clamping sizes so that a section too small for them
// gets empty bounds instead of negative ones. At a width of 420 and ample height, d is 396, the
// title spans 12 to 360, the dice 361 to 407, help starts at 47 and the first row at 78.
void ProfileSection::resized()
{
    const int w = getWidth(), h = getHeight();
    const int d = std::max (w - 24, 0), m = std::min (d, 48);
    const int e = std::max (h - 14, 0), t = std::min (e, 40);
    diceButton->setBounds (d - m + 13, 8, std::max (m - 2, 0), std::max (t - 2, 0));
    titleLabel.setBounds (12, 7, d - m, t);
    const int helpHeight = std::min (e - t, 28);
    helpLabel.setBounds (12, t + 7, d, helpHeight);

    int y = t + 7 + helpHeight;
    y += std::clamp (h - y, 0, 3);
    for (auto& row : rows)
    {
        // A row that crosses the bottom edge is cut to the space left, and rows below it get zero
        // height.
        row->setBounds (12, y, d, std::clamp (h - y, 0, rowHeight));
        y += rowHeight;
    }
}

//==============================================================================
ScrollableProfilePage::ScrollableProfilePage()
{
    // The false leaves ownership with this page: content is a member, which the viewport must not
    // delete.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    VondTheme::setColour (viewport.getVerticalScrollBar(), juce::ScrollBar::thumbColourId, juce::Colour (0xa658cbfd));
    addAndMakeVisible (viewport);
}

ScrollableProfilePage::~ScrollableProfilePage()
{
    viewport.setViewedComponent (nullptr, false);
}

ProfileSection& ScrollableProfilePage::addSection (juce::String title, juce::String help, ProfileSliderRow::Mode mode,
                                                   std::function<void()> onChanged)
{
    auto section = std::make_unique<ProfileSection> (title, help, mode, std::move (onChanged));
    content.addAndMakeVisible (*section);
    sections.push_back (std::move (section));
    // The reference stays valid when more sections are added, since the vector moves only the
    // owning pointers.
    return *sections.back();
}

// Call after the profile has been changed from outside the rows, for instance by
// applyPresetLevel(). It reports no edit.
void ScrollableProfilePage::refreshValues()
{
    for (auto& section : sections)
        for (auto& row : section->rows)
            row->refreshValue();
}

void ScrollableProfilePage::resized()
{
    viewport.setBounds (getLocalBounds());
    const int width = std::max (minimumContentWidth, viewport.getWidth() - scrollBarAllowance);
    int y = 0;
    for (auto& section : sections)
    {
        const int height = ProfileSection::heightFor ((int) section->rows.size());
        section->setBounds (0, y, width, height);
        y += height + sectionGap;
    }
    // Removes the gap added after the last section. Without the empty case, a page with no
    // sections would come out at -10.
    const int total = sections.empty() ? 0 : y - sectionGap;
    // Keeps the content's current position, so a resize does not itself send the page back to the
    // top.
    content.setBounds (content.getX(), content.getY(), width, std::max (total, viewport.getHeight()));
}

//==============================================================================
namespace VondProfilePages
{
namespace
{
using Mode = ProfileSliderRow::Mode;

// Pairs names[i] with values[i], so both lists must use the same order. count must not exceed N: a
// missing name only yields an empty string, but the array access is unchecked.
template <std::size_t N>
void addRows (ProfileSection& section, const juce::StringArray& names, std::array<float, N>& values, int count)
{
    for (int i = 0; i < count; ++i)
        section.addRow (names[i], values[(size_t) i]);
}

const juce::StringArray& lfoNames()
{
    static const juce::StringArray names { "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6" };
    return names;
}
} // namespace

// Call once per set of pages, as sections are appended and a second call would duplicate them.
// Each section receives its own copy of onEdited.
void build (VondRandom::Profile& p, const std::function<void()>& onEdited, ScrollableProfilePage& mainPage,
            ScrollableProfilePage& effectsPage, ScrollableProfilePage& lfosPage, ScrollableProfilePage& matrixPage)
{
    const auto& effects = VondRandom::Profile::effectNames();
    const auto& modulators = VondRandom::Profile::modulatorNames();
    constexpr int rolledEffects = VondRandom::Profile::numEffectTypes - 1;   // the panner has an order row only
    constexpr int modulatorCount = VondRandom::Profile::numModulators;

    addRows (mainPage.addSection ("EFFECT AMOUNT WHEN RANDOMISING PARAMETERS / ALL",
                                  "Controls each processor's randomisation intensity. 100% exposes its full designed range.",
                                  Mode::amount, onEdited),
             effects, p.allAmount, rolledEffects);
    addRows (mainPage.addSection ("EFFECT PRESENCE IN RANDOMISE ALL",
                                  "Bernoulli probability that each processor remains audibly present on an ALL roll.",
                                  Mode::amount, onEdited),
             effects, p.allPresence, rolledEffects);

    // No state document carries the profile, so this help text does not claim presets keep it.
    addRows (effectsPage.addSection ("EFFECT ORDER PROBABILITIES",
                                     "Bias each effect toward the start or end of the chain. Not affected by factory presets.",
                                     Mode::bias, onEdited),
             effects, p.orderBias, VondRandom::Profile::numEffectTypes);
    addRows (effectsPage.addSection ("DEEP EDIT LEFT-CLICK RANDOMISATION AMOUNT",
                                     "Maximum local perturbation around the current setting for the small-roll dice.",
                                     Mode::amount, onEdited),
             effects, p.deepLeft, rolledEffects);
    addRows (effectsPage.addSection ("DEEP EDIT RIGHT-CLICK RANDOMISATION AMOUNT",
                                     "How far each parameter moves toward a newly generated full-random target.",
                                     Mode::amount, onEdited),
             effects, p.deepRight, rolledEffects);

    addRows (lfosPage.addSection ("SHUFFLE LFOs - LEFT CLICK AMOUNT",
                                  "Per-LFO probability that each settings group is inherited from its shuffled donor. Timing mode stays Free/Sync.",
                                  Mode::amount, onEdited),
             lfoNames(), p.shuffleLeft, VondRandom::Profile::numLfos);
    addRows (lfosPage.addSection ("SHUFFLE LFOs - RIGHT CLICK AMOUNT",
                                  "Per-LFO probability for the unrestricted shuffle, including timing-mode identity.",
                                  Mode::amount, onEdited),
             lfoNames(), p.shuffleRight, VondRandom::Profile::numLfos);
    addRows (lfosPage.addSection ("RANDOMISE MODS - LEFT CLICK AMOUNT",
                                  "Amount/probability per modulator. Free/Sync timing and sequencer playback-sync choices are preserved.",
                                  Mode::amount, onEdited),
             modulators, p.modsLeft, modulatorCount);
    addRows (lfosPage.addSection ("RANDOMISE MODS - RIGHT CLICK AMOUNT",
                                  "Amount/probability per modulator for unrestricted modulation randomisation.",
                                  Mode::amount, onEdited),
             modulators, p.modsRight, modulatorCount);
    addRows (lfosPage.addSection ("SOURCE HEADER RIGHT-CLICK RANDOMISATION AMOUNT",
                                  "Per-source amount used only by right-clicking an individual LFO, Wander or Step Sequencer header.",
                                  Mode::amount, onEdited),
             modulators, p.headerRandom, modulatorCount);

    const struct { const char* title; const char* help; float& value; } matrix[] {
        { "SCRAMBLE ROUTES - LEFT CLICK AMOUNT", "Fraction of unlocked active routes whose source assignments participate in the source-only shuffle.", p.matrixScrambleLeft },
        { "SCRAMBLE ROUTES - RIGHT CLICK AMOUNT", "Fraction of unlocked active routes participating in the full source/destination/depth/curve scramble.", p.matrixScrambleRight },
        { "RANDOMISE PAGE - LEFT CLICK AMOUNT", "Fraction of unlocked rows on the visible bank that will receive newly generated routes.", p.matrixRandomLeft },
        { "RANDOMISE PAGE - RIGHT CLICK AMOUNT", "How far existing unlocked modulation depths move toward newly generated random depths.", p.matrixRandomRight },
    };
    // Each matrix value gets a section to itself, so its dice rolls that value alone. The table is
    // local, but its references point into p, so the rows stay valid after it is gone.
    for (const auto& entry : matrix)
        matrixPage.addSection (entry.title, entry.help, Mode::amount, onEdited).addRow ("Amount", entry.value);
}

// Id 1 restores the defaults and ids 2 to 6 pick a level, so id 4 gives levels[2], 0.5. Any other
// id returns false and leaves the profile untouched. The levels do not write orderBias, and the
// caller has to refresh the pages afterwards.
bool applyPresetLevel (VondRandom::Profile& p, int id)
{
    constexpr float levels[] { 0.05f, 0.15f, 0.5f, 0.77f, 1.0f };
    if (id == 1)
    {
        p.setDefaults();
        return true;
    }
    if (id < 2 || id > 6)
        return false;

    const float v = levels[id - 2];
    // A braced list of pointers needs a single array type, so arrays can share a loop only if
    // their lengths match.
    for (auto* values : { &p.allAmount, &p.allPresence, &p.deepLeft, &p.deepRight })
    {
        values->fill (v);
        // The last element gets 0 instead of the level; build() makes no row for the last effect
        // in these four sets.
        values->back() = 0.0f;
    }
    for (auto* values : { &p.shuffleLeft, &p.shuffleRight })
        values->fill (v);
    for (auto* values : { &p.modsLeft, &p.modsRight, &p.headerRandom })
        values->fill (v);
    p.matrixScrambleLeft = p.matrixScrambleRight = p.matrixRandomLeft = p.matrixRandomRight = v;
    return true;
}
} // namespace VondProfilePages
