#pragma once

// The destination list of a matrix row, as plain data: the entries the current chain offers, the
// row combo's own item lines, the popup's groups (one per slot, in chain order, after GLOBAL) and
// the balanced split of those groups into popup columns. Pure functions; message thread.

#include "parameters/EffectCatalogue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <utility>
#include <vector>

class VondMurvAudioProcessor;

namespace VondModulation
{
// One destination the list offers: "GROUP / LABEL" (or a bare name) and its destination index.
struct DestinationEntry
{
    juce::String text;
    int index = 0;
};

// One popup section: its header, its (item id = destination + 1, short label) pairs, and whether
// it is the group of the slot shown in Deep Edit.
struct DestinationGroup
{
    juce::String title;
    std::vector<std::pair<int, juce::String>> items;
    bool current = false;
};

// What the list is built from: the chain's order, each slot's type and display name, and the
// slot shown in Deep Edit.
struct DestinationChain
{
    std::array<int, VondEffects::numSlots> order {};
    std::array<VondEffects::Type, VondEffects::numSlots> types {};
    std::array<juce::String, VondEffects::numSlots> slotNames;
    int selectedSlot = 0;
};

// The live chain of a processor.
DestinationChain destinationChainOf (const VondMurvAudioProcessor& processor);

// Off, Input, Output, MURV, then per chain position the slot's I|O and one entry per target key of
// its type in table order (keys 1..64 once per slot, at their first row; keys 65..73 at every row).
std::vector<DestinationEntry> destinationEntries (const DestinationChain& chain);

struct DestinationMenu
{
    // One line of the combo's own item list: a section header when id is 0, else an item.
    struct Line
    {
        int id = 0;
        juce::String text;
    };

    std::vector<Line> comboLines;
    std::vector<DestinationGroup> groups;
};

// The combo's lines and the popup's groups; MURV is left out unless showMurv.
DestinationMenu buildDestinationMenu (const DestinationChain& chain, bool showMurv);

// Three columns below nine groups, else four; never more columns than groups.
int destinationColumnCount (int groupCount);

// The groups (by index, ascending, never 0) that begin a new column when groups of these heights
// are cut, in order, into that many non-empty columns whose summed squared heights are least;
// among equal costs the earlier cut for a later column wins.
std::vector<int> balancedColumnStarts (const std::vector<int>& heights, int columns);
} // namespace VondModulation
