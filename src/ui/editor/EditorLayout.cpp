/*
 * Turns a window size into rectangles for the editor's parts. compute shares the width out in a
 * fixed order, first the logo, then the knob strip, then the middle, where layoutGroup places the
 * two button groups. The space under the header becomes the page, which rackHeight splits into
 * effect rack and deep editor. Nothing is kept between calls, and small windows shrink parts to
 * zero size instead of giving negative ones.
 */
#include "ui/editor/EditorLayout.h"

namespace VondEditorLayout
{
template <size_t N>
std::array<juce::Rectangle<int>, N> layoutGroup (juce::Rectangle<int> area, const std::array<int, N>& weights)
{
    std::array<juce::Rectangle<int>, N> items;
    const int n = (int) N;
    int budget = juce::jmax (area.getWidth() - 6 * (n - 1), n);
    int remainingWeight = 0;
    for (auto w : weights)
        remainingWeight += w;
    int space = area.getWidth();
    int x = area.getX();
    const int y = area.getY(), h = area.getHeight();

    for (int i = 0; i < n; ++i)
    {
        const bool last = i == n - 1;
        // Each share comes from the budget and weight still left, so rounding losses pass on to
        // later items. Group A at 488 px has a budget of 452 and a weight of 223: the first item
        // gets 452 * 34 / 223 = 68, the second 384 * 34 / 189 = 69.
        const int desired = last ? 0 : juce::jmax (1, budget * weights[(size_t) i] / remainingWeight);
        const int actual = last ? juce::jmin (space, budget) : juce::jmin (desired, space);
        items[(size_t) i] = { x + 2, y + 2, juce::jmax (actual - 4, 0), h - 4 };
        if (last)
            break;
        budget -= desired;
        remainingWeight -= weights[(size_t) i];
        space -= actual;
        x += actual;
        const int gap = juce::jmin (space, 6);
        x += gap;
        space -= gap;
    }
    return items;
}

// The template's body is in this source file, so a group of another size needs its own
// instantiation here to link from elsewhere.
template std::array<juce::Rectangle<int>, 7> layoutGroup (juce::Rectangle<int>, const std::array<int, 7>&);
template std::array<juce::Rectangle<int>, 5> layoutGroup (juce::Rectangle<int>, const std::array<int, 5>&);

int rackHeight (int pageHeight)
{
    // 0.47 is a single-precision factor; the 330 floor is taken before the two ceilings.
    const int proportional = (int) (0.47f * (float) pageHeight);
    return juce::jmin (juce::jmax (proportional, 330), pageHeight, 450);
}

Layout compute (int W, int H)
{
    Layout l;
    const int hh = juce::jmin (H, headerHeight);
    l.logoArea = { 0, 0, juce::jmin (W, logoWidth), hh };
    l.updateNotice = { 20, 128, 252, 17 };

    const int inner = juce::jmax (W - 24, 0);
    const int logoW = juce::jmin (inner, logoWidth);
    const int rest = inner - logoW;
    const int knobsW = juce::jmin (rest, knobStripWidth);
    const int middle = rest - knobsW;

    // Knob strip: INPUT, MURV, LIMIT, OUTPUT; the last column takes what is left.
    const int col = juce::jmax (knobsW / 4, 78);
    const int kh = juce::jmax (hh - 14, 0);
    const int lh = juce::jmin (kh, 17);
    int x = inner - knobsW + 12;
    int left = knobsW;
    for (int k = 0; k < numKnobs; ++k)
    {
        // At the full 380 px each column is 95 wide. With only 200 px the 78 px minimum gives 78,
        // 78, 44 and 0.
        const int w = k < numKnobs - 1 ? juce::jmin (col, left) : left;
        l.captions[(size_t) k] = { x, 7, w, lh };
        l.knobs[(size_t) k] = { x, 7 + lh, w, kh - lh };
        x += w;
        left -= w;
    }

    l.transmissionOverlay = { logoW + 20, 15, juce::jmax (middle - 16, 0), juce::jmax (hh - 30, 0) };

    const int gw = juce::jmin (juce::jmax (middle - 16, 0), 488);
    // Side by side the groups need 488 + 6 + 488 = 982 px, which is 998 less the 16 px margin.
    if (middle >= 998)
    {
        const int y = juce::jmax (hh - 30, 0) / 2 - 14;
        l.groupA = layoutGroup ({ logoW + 20, y, gw, 58 }, groupAWeights);
        l.groupB = layoutGroup ({ logoW + 26 + gw, y, gw, 58 }, groupBWeights);
    }
    else
    {
        l.groupA = layoutGroup ({ logoW + 20, 15, gw, 56 }, groupAWeights);
        l.groupB = layoutGroup ({ logoW + 20, 79, gw, 56 }, groupBWeights);
    }

    const int top = hh + 8;
    const int pw = juce::jmax (W - 20, 0);
    const int ph = juce::jmax (H - hh - 16, 0);
    l.page = { 10, top, pw, ph };
    const int rh = rackHeight (ph);
    // The gap shrinks to 0 when the rack fills the page, which leaves the deep editor at zero
    // height.
    const int gap = juce::jmin (ph - rh, 8);
    l.effectRack = { 10, top, pw, rh };
    l.deepEditor = { 10, top + rh + gap, pw, ph - rh - gap };
    l.layers = { 0, 0, W, H };
    return l;
}
} // namespace VondEditorLayout
