// DeepEditor::resized: the header row filled from the right, the scrolling body, the responsive
// grid most types share and the layouts of their own. Only sets bounds. Message thread only.

#include "ui/deepedit/DeepEditor.h"

#include "ui/controls/ParameterToggle.h"

#include <cmath>

using VondEffects::Type;

namespace
{
// The margin applies on both sides, which is where the 14 subtracted from widths and heights below
// comes from.
constexpr int margin = 7;
// Rows of the shared grid are 166 px apart and their controls 150 px tall, so 16 px stay free
// between rows.
constexpr int gridRowHeight = 166;
constexpr int gridControlHeight = 150;

// The strip of the header that is still free. Each take() moves right towards left, so the order
// of the calls is the order of the items from the right edge inwards.
struct HeaderRow
{
    int left, right, y, height;

    // Takes a slot of that width from the right end (or what is left), inset; sizes never negative.
    juce::Rectangle<int> take (int width, int insetX, int insetY)
    {
        // With 30 px left, a request for 46 gets 30, and an inset of 2 leaves an item 26 px wide.
        // Once the strip is used up, later items get zero width instead of overlapping earlier
        // ones.
        const int w = juce::jmin (width, juce::jmax (0, right - left));
        right -= w;
        return { right + insetX, y + insetY, juce::jmax (0, w - 2 * insetX), juce::jmax (0, height - 2 * insetY) };
    }
};
} // namespace

void DeepEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    const int wi = juce::jmax (0, w - 14), hi = juce::jmax (0, h - 14);
    // The header is 42 px high unless the panel itself is shorter; the body gets what remains,
    // possibly nothing.
    const int hh = juce::jmin (42, hi);
    layoutHeader (hh);

    const int bodyHeight = hi - hh;
    viewport.setBounds (margin, margin + hh, wi, bodyHeight);
    const bool trance = VondEffects::clampType (effectType) == Type::tranceGate;
    // 186 is also the least content height layoutBody gives TRANCE GATE. From there up the content
    // is exactly as tall as the body and needs no vertical bar. Keep the two numbers equal.
    viewport.setScrollBarsShown (! trance || bodyHeight < 186, false, false, false);
    layoutBody (w, bodyHeight);
}

// Fills the header from both ends. The dice, tabs, context buttons and pattern buttons are taken
// from the right through one shared row, while the mode buttons, toggles and combo sit at fixed x
// positions and take no part in that accounting.
void DeepEditor::layoutHeader (int hh)
{
    const int w = getWidth();
    const auto type = VondEffects::clampType (effectType);
    HeaderRow row { margin, margin + juce::jmax (0, w - 14), margin, hh };

    // Cuts the whole tab block off the row at once and then fills it from left to right, so tab 0
    // is leftmost although the row is consumed from the right.
    auto placeTabs = [this, &row, hh]
    {
        const int blockWidth = juce::jmin (juce::jmax (0, row.right - row.left), tabCount * 108 + 8);
        row.right -= blockWidth;
        int x = row.right;
        int left = blockWidth;
        for (int i = 0; i < tabCount; ++i)
        {
            const bool clipped = blockWidth < tabCount * 108 + 8;
            // In a clipped block the last tab takes the whole remainder. Three tabs want 332 px;
            // given 330 they get 108, 108 and 114, given 250 they get 108, 108 and 34.
            const int width = i == tabCount - 1 && clipped ? left : juce::jmin (108, left);
            tabButtons[(size_t) i].setBounds (x + 3, 11, juce::jmax (0, width - 6), juce::jmax (0, hh - 8));
            x += width;
            left -= width;
        }
    };

    if (diceButton != nullptr && diceButton->isVisible())
        diceButton->setBounds (row.take (46, 2, 2));
    // The panner's context buttons are taken before its tabs and so stand to the right of them;
    // for other types they follow the tabs and stand to the left. The loop counts down because the
    // first one taken ends up rightmost.
    if (type == Type::multibandPanner)
        for (int i = 1; i >= 0; --i)
            if (contextButtons[(size_t) i].isVisible())
                contextButtons[(size_t) i].setBounds (row.take (108, 3, 4));
    if (type == Type::barberpolePhaser && tabCount > 0)
        placeTabs();
    if (type == Type::tranceGate)
    {
        if (autoRandomButton != nullptr)
            autoRandomButton->setBounds (row.take (116, 3, 4));
        // Counting down puts pattern button 3 next to AUTO RND and button 0 furthest left, so they
        // read 0 to 3.
        for (int i = 3; i >= 0; --i)
            if (patternButtons[(size_t) i] != nullptr)
                patternButtons[(size_t) i]->setBounds (row.take (58, 2, 5));
    }
    if (type != Type::barberpolePhaser && tabCount > 0)
        placeTabs();
    if (type != Type::multibandPanner)
        for (int i = 1; i >= 0; --i)
            if (contextButtons[(size_t) i].isVisible())
                contextButtons[(size_t) i].setBounds (row.take (90, 3, 4));

    // The mode buttons get bounds for every type; refreshTranceGateModeVisual decides whether they
    // show. The gaps are 4 px inside each pair and 12 px between the paint pair and the
    // gate-length pair (304 + 54 = 358, next at 370).
    const int modeHeight = juce::jmax (34, hh) - 10;
    const int modeX[4] = { 251, 304, 370, 433 }, modeW[4] = { 49, 54, 59, 99 };
    for (int i = 0; i < 4; ++i)
        modeButtons[(size_t) i].setBounds (modeX[i], 12, modeW[i], modeHeight);

    // Learnable toggles start 8 px higher and are 8 px taller, so both kinds share a bottom edge:
    // with a 42 px header, 3 to 45 against 11 to 45.
    auto placeToggle = [hh] (ParameterToggle* toggle, int x, bool learnable)
    {
        if (toggle == nullptr)
            return;
        const int height = juce::jmax (32, hh) - 8;
        toggle->setBounds (x, learnable ? 3 : 11, 112, learnable ? height + 8 : height);
    };
    if (type == Type::granularDelay)
        placeToggle (freezeToggle.get(), 272, false);
    // Both toggles use the same spot, so the tab decides which one shows: freeze on tab 1, gate on
    // tab 2, neither on tab 0. This sets visibility as well as bounds, so it has to run again
    // after a tab change.
    if (type == Type::nullspaceReverb)
    {
        if (freezeToggle != nullptr)
            freezeToggle->setVisible (currentTab == 1);
        if (gateEnabledToggle != nullptr)
            gateEnabledToggle->setVisible (currentTab == 2);
        placeToggle (freezeToggle.get(), 299, true);
        placeToggle (gateEnabledToggle.get(), 299, true);
    }
    if (type == Type::afterimageDelay)
    {
        placeToggle (pingPongToggle.get(), 282, false);
        placeToggle (delayFreezeToggle.get(), 400, true);
    }
    if ((type == Type::barberpolePhaser || type == Type::multibandPanner) && contextCombo.isVisible())
        contextCombo.setBounds (277, 11, 150, juce::jmax (32, hh) - 8);
}

// Places the visible controls for the current type and tab, then sizes the content. S is the width
// the columns are divided from and C, 10 px less, the least content width: a 914 px panel gives
// 900 and 890. Very narrow panels are laid out as if S were 310.
void DeepEditor::layoutBody (int w, int B)
{
    const auto type = VondEffects::clampType (effectType);
    const int S = juce::jmax (310, w - 14);
    const int C = juce::jmax (300, S - 10);

    // Visibility must be settled before this runs. Hidden controls are left out here and keep
    // their old bounds. The order is that of controls, whose indices match controlKeys.
    std::vector<std::pair<juce::Component*, juce::String>> visible;
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i]->isVisible())
            visible.emplace_back (controls[i].get(), controlKeys[i]);
    const int n = (int) visible.size();

    auto find = [&visible] (const char* key) -> juce::Component*
    {
        for (auto& [control, k] : visible)
            if (k == key)
                return control;
        return nullptr;
    };
    // A key that is hidden or absent is skipped, so the layouts below can name controls that a
    // given state does not show.
    auto place = [&find] (const char* key, int x, int y, int width, int height)
    {
        if (auto* control = find (key))
            control->setBounds (x, y, width, height);
    };

    // A row of the given controls: column width at least the floor, content at least C wide.
    auto row = [S, C] (const std::vector<juce::Component*>& items, int floor, int ceiling, int height, int& contentWidth)
    {
        // Five items in a 914 px panel get (900 - 22) / 5 = 175 px each. Twelve would get 73, so a
        // floor of 104 applies and the content grows to 1260 px. The divisor is at least 1 in case
        // nothing is visible.
        int cw = juce::jmax (floor, (S - 22) / juce::jmax (1, (int) items.size()));
        // A ceiling of 0 means no upper limit.
        if (ceiling > 0)
            cw = juce::jmin (cw, ceiling);
        contentWidth = juce::jmax ((int) items.size() * cw + 12, C);
        for (size_t i = 0; i < items.size(); ++i)
            items[i]->setBounds (6 + (int) i * cw, 12, cw - 8, height);
        return cw;
    };
    auto allVisible = [&visible] (std::initializer_list<const char*> without)
    {
        std::vector<juce::Component*> items;
        for (auto& [control, key] : visible)
        {
            bool skip = false;
            for (auto* k : without)
                skip = skip || key == k;
            if (! skip)
                items.push_back (control);
        }
        return items;
    };

    int contentWidth = C, contentHeight = B;

    if (type == Type::apertureFilter)
    {
        // The left column holds type above slope. It is 130 px wide until the inner width reaches
        // 1050, where C / 8 is also 130, so it widens without a jump, up to 180.
        const int tc = w - 14 >= 1050 ? juce::jmin (180, C / 8) : 130;
        place ("type", 6, 12, tc - 8, 66);
        place ("slope", 6, 92, tc - 8, 66);
        std::vector<juce::Component*> items;
        // The mix control goes first whatever its catalogue position; the rest keep their order.
        if (auto* mix = find ("mix"))
            items.push_back (mix);
        for (auto* c : allVisible ({ "type", "slope", "mix" }))
            items.push_back (c);
        const int count = (int) items.size();
        const int cw = juce::jmax (112, (S - tc - 28) / juce::jmax (1, count));
        for (int i = 0; i < count; ++i)
            items[(size_t) i]->setBounds (tc + 12 + i * cw, 12, cw - 8, gridControlHeight);
        contentWidth = juce::jmax (count * cw + tc + 12, C);
        contentHeight = juce::jmax (178, B);
    }
    else if (type == Type::afterimageDelay && (currentTab == 1 || currentTab == 2))
    {
        // A row whose top control has a second one stacked under it: "bbd" over "bbdStages" on
        // CHARACTER, "gateMode" over "gateCutoff" on GATE.
        const bool character = currentTab == 1;
        const char* top = character ? "bbd" : "gateMode";
        const char* under = character ? "bbdStages" : "gateCutoff";
        const int halfHeight = character ? 66 : 68;
        // The lower control is left out of the row so that it takes no column of its own; it is
        // placed when its partner's column comes up.
        auto items = allVisible ({ under });
        const int cw = juce::jlimit (character ? 112 : 128, character ? 190 : 210, (S - 22) / juce::jmax (1, (int) items.size()));
        contentWidth = juce::jmax ((int) items.size() * cw + 12, C);
        for (size_t i = 0; i < items.size(); ++i)
        {
            const int x = 6 + (int) i * cw;
            if (items[i] == find (top))
            {
                items[i]->setBounds (x, 12, cw - 8, halfHeight);
                // The second control starts 12 px below the first: on CHARACTER they span 12 to 78
                // and 90 to 156.
                place (under, x, 24 + halfHeight, cw - 8, halfHeight);
            }
            else
            {
                items[i]->setBounds (x, 12, cw - 8, 166);
            }
        }
        contentHeight = juce::jmax (190, B);
    }
    else if (type == Type::granularDelay)
    {
        row (allVisible ({}), 104, 0, 166, contentWidth);
        contentHeight = juce::jmax (190, B);
    }
    else if (type == Type::multibandPanner)
    {
        row (allVisible ({}), 104, 0, gridControlHeight, contentWidth);
        contentHeight = juce::jmax (178, B);
    }
    else if (type == Type::timeSlicer && contextIndex != 1)
    {
        row (allVisible ({}), 104, 0, gridControlHeight, contentWidth);
        contentHeight = juce::jmax (190, B);
    }
    else if (type == Type::timeSlicer)
    {
        // Always eight columns, whatever is visible: mix, then division over window, then the six
        // named below. A hidden control leaves its column empty rather than shifting the others.
        const int cw = juce::jmax (108, (S - 22) / 8);
        contentWidth = juce::jmax (8 * cw + 12, C);
        place ("mix", 6, 12, cw - 8, 150);
        place ("division", cw + 6, 14, cw - 8, 68);
        place ("window", cw + 6, 92, cw - 8, 68);
        const char* columns[6] = { "decelAccel", "pitch", "jitter", "grainSize", "overlap", "stereoSpread" };
        for (int k = 0; k < 6; ++k)
            place (columns[k], (k + 2) * cw + 6, 12, cw - 8, 150);
        contentHeight = juce::jmax (190, B);
    }
    else if (type == Type::tranceGate)
    {
        const int a = juce::roundToInt (0.4f * (float) C);
        // L is where the right-hand part begins: 40 percent of C, at least 300, but capped to keep
        // 330 px of the inner width for the pattern. A 1014 px panel gives C = 990, L = 396 and
        // three columns of K = 124.
        const int L = juce::jmin (juce::jmax (300, a), juce::jmax (630, w - 14) - 330);
        const int K = juce::jmax (96, (juce::jmax (294, L - 12) - 12) / 3);
        place ("mix", 6, 12, K - 8, 150);
        place ("division", K + 6, 12, K - 8, 54);
        place ("patternLength", K + 6, 68, K - 8, 54);
        place ("smooth", 2 * K + 6, 12, K - 8, 150);
        const int R = juce::jmax (202, C - L);
        const int pw = R - 12;
        place ("__pattern", L, 8, pw, 112);
        const int half = pw / 2;
        // The two controls under the pattern split its width with a 10 px gap. For pw = 582 they
        // are 286 px each, and the second ends at L + 582, flush with the pattern.
        place ("stepLength", L, 126, juce::jmax (155, half) - 5, 60);
        place ("depth", L + half + 5, 126, juce::jmax (155, pw - half) - 5, 60);
        contentHeight = juce::jmax (186, B);
    }
    else if (type == Type::barberpolePhaser)
    {
        const int hc = juce::jmax (150, B);
        const int a = juce::roundToInt (0.56f * (float) C);
        // The controls take the left 56 percent, at least 560 px, capped to keep 250 px for the
        // display. A 1214 px panel gives C = 1190 and L = 666.
        const int L = juce::jmin (juce::jmax (560, a), juce::jmax (670, w - 14) - 250);
        // Each tab has its own display under its own key, both placed in the same area.
        place (currentTab == 1 ? "__phaseDisplayTiming" : "__phaseDisplayCore", L + 10, 12, juce::jmax (102, C - L) - 22, hc - 24);
        if (currentTab == 0)
        {
            const int K = juce::jmax (96, (L - 12) / 5);
            const char* columns[5] = { "mix", "feedback", "stages", "depth", "spread" };
            for (int i = 0; i < 5; ++i)
                place (columns[i], i * K + 6, 12, K - 8, 150);
        }
        else
        {
            const int u = juce::jmin (210, (L - 26) / 2);
            place ("timing", 6, 14, u, 66);
            // The division and rate controls share the second column and would overlap if both
            // were visible.
            place ("division", u + 14, 14, u, 66);
            place ("rate", u + 14, 12, u, 150);
        }
        contentHeight = hc;
    }
    else
    {
        // Nine columns from an inner width of 1090, three below 394, otherwise one per 128 px of
        // C. A 914 px panel gives 890 / 128 = 6 columns of 146 px.
        const int columns = w - 14 >= 1090 ? 9 : (w - 14 < 394 ? 3 : juce::jmin (9, juce::jmax (1, C / 128)));
        const int cell = juce::jmax (118, (S - 22) / columns);
        // Rounds up: 14 controls in 6 columns need 3 rows, so the content is at least 510 px high.
        // An empty body still counts as one row.
        const int rows = juce::jmax (1, (n + columns - 1) / columns);
        contentHeight = juce::jmax (rows * gridRowHeight + 12, B);
        for (int i = 0; i < n; ++i)
            visible[(size_t) i].first->setBounds ((i % columns) * cell + 5, (i / columns) * gridRowHeight + 12, cell - 10, gridControlHeight);
    }

    content.setSize (contentWidth, contentHeight);
}
