/*
 * Holds the parts that source panels share: button factories, themed backgrounds, the rate
 * modulation checkboxes, the live bar and parameter helpers. LiveSourcePanel ties some of them
 * together: its timer checks the timing mode and repaints just the bar, and paint reads the
 * source's current value from the processor. A derived panel sets liveOutputBounds in its layout,
 * and both the painting and the timer depend on it.
 */
#include "ui/modulation/SourcePanelParts.h"

#include "VondMurvBinaryData.h"
#include "parameters/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "ui/theme/ColourModel.h"

#include <cmath>

std::unique_ptr<SvgIconButton> makeRandomLockButton (const juce::String& name)
{
    auto button = std::make_unique<SvgIconButton> (name, VondMurvBinaryData::lock_open_svg, VondMurvBinaryData::lock_open_svgSize,
                                                   juce::String(), false);
    button->setOnIcon (VondMurvBinaryData::lock_closed_svg, VondMurvBinaryData::lock_closed_svgSize);
    button->setIconOnly (true);
    button->setIconScale (0.78f);
    // The toggle state selects the closed-lock icon and is what a ButtonAttachment keeps in step
    // with the lock parameter.
    button->setClickingTogglesState (true);
    button->setTooltip ("The modulator lock protects this source from Shuffle, Randomise and Randomise All operations. "
                        "Click to lock or unlock it.");
    return button;
}

std::unique_ptr<SvgIconButton> makeDiceButton (const juce::String& name, const juce::String& caption, const juce::String& tooltip)
{
    auto button = std::make_unique<SvgIconButton> (name, VondMurvBinaryData::dice_2_svg, VondMurvBinaryData::dice_2_svgSize,
                                                   caption, true);
    button->setTooltip (tooltip);
    return button;
}

void paintModulationPageBackground (juce::Graphics& g, juce::Component& page)
{
    const auto W = (float) page.getWidth(), H = (float) page.getHeight();
    g.setColour (VondTheme::themed (juce::Colour (0xa0050714), -1));
    g.fillRoundedRectangle (page.getLocalBounds().toFloat(), 18.0f);
    g.setColour (VondTheme::themed (juce::Colour (0xff58cbfd), 0).withAlpha ((juce::uint8) 0x59));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (W - 2.0f, 0.0f), juce::jmax (H - 2.0f, 0.0f), 18.0f, 1.2f);
}

juce::Colour modulationTabBackground() { return VondTheme::themed (juce::Colour (0xff090b18), -1); }

// Each tab stores its own colour, so this has to run again after a theme change.
void retintModulationTabs (juce::TabbedComponent& tabs)
{
    const auto background = modulationTabBackground();
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        tabs.setTabBackgroundColour (i, background);
}

// Fills the checkboxes without a gap while skipping the panel's own source. With ownSource 2,
// slots 0 and 1 hold sources 0 and 1, and slot 2 holds source 3; a slot number is therefore not a
// source number. The attachments refer to the tree and the boxes, so both must outlive them.
void RateModulationSection::build (juce::Component& parent, juce::AudioProcessorValueTreeState& tree, int ownSource,
                                   const juce::String& kindWord)
{
    const auto own = VondParameters::internalModSourceName (ownSource);
    size_t k = 0;
    for (int j = 0; j < 9 && k < checkboxes.size(); ++j)
    {
        if (j == ownSource)
            continue;
        auto& box = checkboxes[k];
        const auto name = VondParameters::internalModSourceName (j);
        box.setButtonText (name);
        box.setTooltip (name + " can modulate " + own + " rate. Click to toggle this source.");
        parent.addAndMakeVisible (box);
        attachments[k] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            tree, VondParameters::rateIntermodId (ownSource, j), box);
        ++k;
    }

    label.setText (own + " RATE MODULATION FROM OTHER INTERNAL SOURCES", juce::dontSendNotification);
    label.setFont (juce::Font (10.5f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centredLeft);
    VondTheme::setColour (label, juce::Label::textColourId, juce::Colour (0xe658cbfd));
    label.setTooltip ("This section selects which other internal modulation sources may alter the current " + kindWord
                      + " rate. Tick a source to enable that one-block-delayed rate interaction.");
    parent.addAndMakeVisible (label);
}

void paintSourcePanelBackground (juce::Graphics& g, juce::Component& panel)
{
    g.setColour (VondTheme::themed (juce::Colour (0x85060715), -1));
    g.fillRoundedRectangle (juce::Rectangle<float> (2.0f, 2.0f, (float) juce::jmax (0, panel.getWidth() - 4),
                                                    (float) juce::jmax (0, panel.getHeight() - 4)),
                            12.0f);
}

// Draws a bar from the middle towards the right for positive values and towards the left for
// negative ones. At -0.5 in bounds 200 px wide starting at x = 0, cx is 100 and end is 50, so the
// bar covers 50 to 100.
void paintLiveOutput (juce::Graphics& g, juce::Rectangle<int> bounds, float value)
{
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return;
    // NaN and infinity are drawn as 0, since a NaN would otherwise pass through the limit and
    // reach the drawing coordinates.
    const auto v = std::isfinite (value) ? value : 0.0f;
    const auto area = bounds.toFloat();
    g.setColour (VondTheme::themed (juce::Colour (0xff080a14), -1));
    g.fillRoundedRectangle (area, 8.0f);

    const auto cx = (float) (bounds.getX() + bounds.getWidth() / 2);
    const auto end = cx + juce::jlimit (-1.0f, 1.0f, v) * (float) bounds.getWidth() * 0.5f;
    const bool positive = v >= 0.0f;
    g.setColour (positive ? VondTheme::themed (juce::Colour (0xff58cbfd), 0) : VondTheme::themed (juce::Colour (0xffc45cff), -1));
    if (end != cx)
        g.fillRoundedRectangle (juce::jmin (cx, end), area.getY(), std::abs (end - cx), area.getHeight(), 6.0f);

    // The caption is drawn over the bar, so its colour changes with the sign to stay distinct from
    // the bar's.
    g.setColour (positive ? VondTheme::themed (juce::Colour (0xff4d2a84), -1) : VondTheme::themed (juce::Colour (0xff58cbfd), 0));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("LIVE OUTPUT", bounds, juce::Justification::centred, true);
}

// Wraps the write in a gesture so that the host can treat it as one complete user edit, for
// instance when recording automation. The value is the normalised 0..1 one, not the plain value
// that plainValue returns; a null parameter is ignored.
void writeAsGesture (juce::RangedAudioParameter* parameter, float normalised)
{
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

float plainValue (juce::AudioProcessorValueTreeState& tree, const char* id)
{
    const auto* value = tree.getRawParameterValue (id);
    return value != nullptr ? value->load() : 0.0f;
}

LiveSourcePanel::LiveSourcePanel (VondMurvAudioProcessor& p, int s) : processor (p), source (s) {}

LiveSourcePanel::~LiveSourcePanel()
{
    // No tick may arrive once the panel is being destroyed, as the callback uses its members and a
    // virtual method.
    stopTimer();
}

void LiveSourcePanel::timerCallback()
{
    // Runs even while the panel is hidden, so that the right controls are in place when it is
    // shown; only the repaint depends on visibility.
    updateTimingVisibility();
    if (isShowing() && ! liveOutputBounds.isEmpty())
        repaint (liveOutputBounds.getIntersection (getLocalBounds()));
}

void LiveSourcePanel::themeChanged()
{
    // A layout can depend on theme settings, as the optional live bar of MotionPanel does, so the
    // bounds are recomputed before the repaint.
    resized();
    repaint();
}

void LiveSourcePanel::paint (juce::Graphics& g)
{
    paintSourcePanelBackground (g, *this);
    // Relaxed order is enough because the number is drawn on its own and no other data is read on
    // the strength of it.
    paintLiveOutput (g, liveOutputBounds, processor.modSourceValues[(size_t) source].load (std::memory_order_relaxed));
}
