/*
 * Draws one modulation source as a small live trace that can be dragged and dropped on. The
 * history calls each tile after new points arrive, and the tile repaints and builds its path from
 * the shared points. A drag carries its meaning in the description's prefix, which hintFor turns
 * into a swap, a copy or no action. While a drag hovers, that hint replaces the label and
 * strengthens the frame; on the drop the processor changes the settings. The two free functions
 * create the row of tiles and lay it out.
 */
#include "ui/modulation/ModSourceMiniDisplay.h"

#include "parameters/ParameterLayout.h"
#include "ui/modulation/ModSources.h"
#include "ui/theme/ColourModel.h"

namespace
{
juce::String tileTooltip (int source)
{
    const auto name = VondParameters::internalModSourceName (source);
    const juce::String kind = VondModSources::isLfo (source) ? "LFO" : "Wander";
    const juce::String other = VondModSources::isLfo (source) ? "Wander" : "LFO";
    return name + " live output. Drag onto a Matrix row to select " + name + " as that row's Mod Source. Drag onto another "
           + kind + " display or tab to copy all of " + name + "'s settings, or onto a " + other
           + " display or tab to copy just its timing (Free/Sync, Rate, Division, Feel). Right-drag onto another " + kind
           + " display or tab to swap the two sources' settings. Undo reverts any of these.";
}

juce::Colour brightened (juce::Colour c)
{
    // Divides each channel's distance from white by 1.4: 0 becomes 73, while 255 stays 255. Alpha
    // is kept.
    const auto lift = [] (juce::uint8 v) { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - (float) v) / 1.4f); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), c.getAlpha());
}
} // namespace

ModSourceMiniDisplay::ModSourceMiniDisplay (ModSourceHistory& h, VondMurvAudioProcessor& p, int s)
    : history (h), processor (p), source (s)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    setTooltip (tileTooltip (source));
    // The destructor unregisters again, so the history must outlive its tiles.
    history.addListener (this);
}

ModSourceMiniDisplay::~ModSourceMiniDisplay()
{
    history.removeListener (this);
}

void ModSourceMiniDisplay::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void ModSourceMiniDisplay::modSourceHistoryAdvanced()
{
    // Tiles on a hidden page skip the repaint; paint reads the whole history, so nothing is lost
    // by it.
    if (isShowing())
        repaint();
}

juce::var ModSourceMiniDisplay::descriptionForDrag (int source, const juce::ModifierKeys& modifiers)
{
    // The kind of drag is fixed when it starts; changing buttons or keys later has no effect on
    // it.
    const bool swapDrag = modifiers.isRightButtonDown() || modifiers.isCtrlDown();
    return VondModSources::dragDescription (swapDrag ? VondModSources::swapPrefix : VondModSources::sourcePrefix, source);
}

void ModSourceMiniDisplay::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragDistanceReached (juce::roundToInt (e.getDistanceFromDragStart())))
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    // mouseDrag keeps arriving during a drag, so a second start has to be refused.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // The empty image makes JUCE use a snapshot of the tile as the drag picture.
    container->startDragging (descriptionForDrag (source, e.mods), this, juce::ScaledImage(), false, nullptr);
}

ModSourceMiniDisplay::DropHint ModSourceMiniDisplay::hintFor (const juce::var& description) const
{
    using namespace VondModSources;
    // A swap needs two different sources of the same kind. A tile dragged onto itself gets noDrop
    // under either prefix, so it is not offered as a target.
    if (const auto dragged = sourceWithPrefix (description, swapPrefix); dragged >= 0)
        return dragged != source && sameKind (dragged, source) ? swap : noDrop;
    if (const auto dragged = sourceWithPrefix (description, sourcePrefix); dragged >= 0 && dragged != source)
        return sameKind (dragged, source) ? copyAll : copyTiming;
    return noDrop;
}

bool ModSourceMiniDisplay::isInterestedInDragSource (const SourceDetails& details)
{
    return hintFor (details.description) != noDrop;
}

void ModSourceMiniDisplay::itemDragEnter (const SourceDetails& details)
{
    dropHint = hintFor (details.description);
    repaint();
}

void ModSourceMiniDisplay::itemDragExit (const SourceDetails&)
{
    dropHint = noDrop;
    repaint();
}

void ModSourceMiniDisplay::itemDropped (const SourceDetails& details)
{
    // Cleared first, as no itemDragExit may follow a drop. The action below therefore works out
    // its hint afresh from the description.
    dropHint = noDrop;
    repaint();

    using namespace VondModSources;
    const auto hint = hintFor (details.description);
    if (hint == noDrop)
        return;
    processor.apvts.copyState();   // an earlier gesture stays its own undo step
    if (hint == swap)
        processor.swapModSourceSettings (sourceWithPrefix (details.description, swapPrefix), source);
    else
        processor.copyModSourceTiming (sourceWithPrefix (details.description, sourcePrefix), source);
}

juce::String ModSourceMiniDisplay::labelText() const
{
    switch (dropHint)
    {
        case copyAll: return "COPY";
        case copyTiming: return "TIME";
        case swap: return "SWAP";
        default: return VondModSources::shortName (source);
    }
}

void ModSourceMiniDisplay::paint (juce::Graphics& g)
{
    auto r = getLocalBounds().toFloat().reduced (1.0f);
    // reduced can leave a negative size on a tile under two pixels, so it is clamped at zero.
    r.setSize (juce::jmax (0.0f, r.getWidth()), juce::jmax (0.0f, r.getHeight()));
    const auto W = r.getWidth(), H = r.getHeight();
    const auto accent = VondModSources::kindColour (source);

    g.setColour (VondTheme::themed (juce::Colour (0xff080a14), -1));
    g.fillRoundedRectangle (r, 5.0f);
    if (selected)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 0x24));
        g.fillRoundedRectangle (r, 5.0f);
    }
    if (dropHint != noDrop)
    {
        g.setColour (accent.withAlpha ((juce::uint8) 51));
        g.fillRoundedRectangle (r, 5.0f);
    }
    const bool strong = dropHint != noDrop || selected;
    g.setColour (strong ? accent : accent.withAlpha ((juce::uint8) 107));
    g.drawRoundedRectangle (r, 5.0f, strong ? 2.0f : 1.0f);

    g.setColour (selected ? brightened (accent) : juce::Colours::white.withAlpha ((juce::uint8) 199));
    g.setFont (juce::Font (9.5f, juce::Font::bold));
    // The label column takes 42 percent of the width, at most 32 px, plus 3. A tile 100 px wide
    // has W = 98 and L = 35, which leaves a trace area 57 px wide starting at x = 39.
    const auto L = juce::jmin (W, juce::jmin (0.42f * W, 32.0f) + 3.0f);
    g.drawFittedText (labelText(), 4, 1, juce::jmax (0, juce::roundToInt (L) - 3), juce::roundToInt (H),
                      juce::Justification::centred, 1, 0.8f);

    const juce::Rectangle<float> T { L + 4.0f, 5.0f, juce::jmax (0.0f, W - L - 6.0f), juce::jmax (0.0f, H - 8.0f) };
    // Under six pixels either way, only the frame and label are drawn.
    if (T.getWidth() < 6.0f || T.getHeight() < 6.0f)
        return;

    const auto centreY = T.getY() + T.getHeight() / 2.0f;
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.fillRect (juce::Rectangle<float> (T.getX(), (float) juce::roundToInt (centreY), T.getWidth(), 1.0f));

    // 2.4 seconds are 288 points. The factor 0.46 makes a full swing from -1 to 1 fill 92 percent
    // of the height, which leaves room for the stroke.
    const auto path = makeTrace (history, source, T, centreY, 0.46f * T.getHeight(), 2.4f, 1.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0xeb));
    g.strokePath (path, juce::PathStrokeType (1.25f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void addModSourceMiniDisplays (ModSourceMiniDisplayRow& tiles, ModSourceHistory& history, VondMurvAudioProcessor& processor,
                               juce::Component& page)
{
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // The index in the array is the source number. The array owns the tiles; the page only
        // shows them.
        tiles[i] = std::make_unique<ModSourceMiniDisplay> (history, processor, (int) i);
        page.addAndMakeVisible (*tiles[i]);
    }
}

void layoutModSourceMiniDisplays (ModSourceMiniDisplayRow& tiles, juce::Rectangle<int> area)
{
    // The 32 px are the eight gaps of 4 px between nine tiles. A width of 510 gives 478 / 9 = 53
    // px a tile, and the odd pixel stays free at the right.
    auto cell = (area.getWidth() - 32) / 9;
    if (cell < 2)
        cell = 1;
    auto x = area.getX(), remaining = area.getWidth();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        if (tiles[i] != nullptr)
        {
            // Limited to what remains, so in a very narrow area the last tiles get zero width and
            // do not run past the edge.
            const auto w = juce::jmin (remaining, cell);
            tiles[i]->setBounds (x, area.getY(), w, area.getHeight());
            x += w;
            remaining -= w;
        }
        // The gap is taken even after an empty slot, but none follows the last one.
        if (i + 1 < tiles.size())
        {
            const auto gap = juce::jmin (remaining, 4);
            x += gap;
            remaining -= gap;
        }
    }
}
