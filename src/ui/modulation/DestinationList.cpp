/*
 * Turns a snapshot of the effect chain into the destinations a matrix row can choose. The snapshot
 * is expanded into a flat list of entries, which is then folded into combo lines and popup groups
 * under the same item ids. A separate step splits the groups into columns of similar height.
 * Working from the snapshot keeps these later steps free of the processor.
 */
#include "ui/modulation/DestinationList.h"

#include "parameters/Destinations.h"
#include "processor/PluginProcessor.h"

#include <limits>

namespace VondModulation
{
namespace
{
// Highest key that is listed once per slot; it also sizes the table of keys already seen.
constexpr int lastSlotParameterKey = 64;

// The slot of a listed index: the I|O and Beat rows and keys 67..73 decode like every slot index.
int slotOfDestination (int index)
{
    int slot = -1, key = -1;
    return VondEffects::decodeSlotDestination (index, slot, key) ? slot : -1;
}
} // namespace

DestinationChain destinationChainOf (const VondMurvAudioProcessor& processor)
{
    DestinationChain chain;
    chain.order = processor.chainOrder();
    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        chain.types[(size_t) s] = processor.chainSlotType (s);
        chain.slotNames[(size_t) s] = processor.displayNameForSlot (s);
    }
    chain.selectedSlot = processor.selectedSlot.load();
    return chain;
}

std::vector<DestinationEntry> destinationEntries (const DestinationChain& chain)
{
    std::vector<DestinationEntry> entries {
        { "Off", destinationOff },
        { "GLOBAL / Input", destinationInput },
        { "GLOBAL / Output", destinationOutput },
        { "GLOBAL / MURV", VondEffects::murvDestinationId },
    };

    for (const auto position : chain.order)
    {
        const auto s = juce::jlimit (0, VondEffects::numSlots - 1, position);
        const auto& name = chain.slotNames[(size_t) s];
        entries.push_back ({ name + " / I|O", VondEffects::slotDestination (s, VondEffects::TargetKey::Io) });

        // Starts empty for each chain position, so the same key can be listed again under another
        // slot.
        std::array<bool, lastSlotParameterKey + 1> taken {};
        for (const auto& spec : VondEffects::specsFor (VondEffects::clampType (chain.types[(size_t) s])))
        {
            const auto key = static_cast<int> (spec.targetKey);
            // Besides dropping rows without a usable key, this keeps the key from being a negative
            // index into taken.
            if (key <= 0 || key >= VondEffects::numTargetKeys)
                continue;
            if (key <= lastSlotParameterKey)
            {
                if (taken[(size_t) key])
                    continue;
                taken[(size_t) key] = true;
            }
            entries.push_back ({ name + " / " + juce::String (spec.name).toUpperCase(), VondEffects::slotDestination (s, key) });
        }
    }
    return entries;
}

DestinationMenu buildDestinationMenu (const DestinationChain& chain, bool showMurv)
{
    DestinationMenu menu;
    menu.groups.push_back ({ "GLOBAL", {}, false });
    const auto selected = juce::jlimit (0, VondEffects::numSlots - 1, chain.selectedSlot);

    int previousSlot = -1;
    for (const auto& entry : destinationEntries (chain))
    {
        // Item ids are shifted by one because a combo box reserves id 0 for "nothing selected";
        // index 0 becomes id 1.
        const auto id = entry.index + 1;
        // Handled first so that this id reaches neither the label table nor the slot decoding
        // below.
        if (entry.index == VondEffects::murvDestinationId)
        {
            if (showMurv)
            {
                menu.groups.front().items.push_back ({ id, "MURV" });
                menu.comboLines.push_back ({ id, "MURV" });
            }
            continue;
        }

        if (entry.index <= destinationOutput)
        {
            static const char* const labels[] { "Off", "Input", "Output" };
            const juce::String label (labels[entry.index]);
            menu.groups.front().items.push_back ({ id, label });
            // The header line goes in just before Input, which leaves Off above it in the combo,
            // although the popup has Off inside the GLOBAL group.
            if (entry.index == destinationInput)
                menu.comboLines.push_back ({ 0, "GLOBAL" });
            menu.comboLines.push_back ({ id, label });
            continue;
        }

        const auto slot = slotOfDestination (entry.index);
        // The entries of one slot follow each other, so a change of slot marks the start of a new
        // group.
        if (slot != previousSlot)
        {
            previousSlot = slot;
            const auto& title = chain.slotNames[(size_t) juce::jlimit (0, VondEffects::numSlots - 1, slot)];
            menu.groups.push_back ({ title, {}, slot == selected });
            if (title.isNotEmpty())
                menu.comboLines.push_back ({ 0, title });
        }

        // Keeps what follows the first separator: in "ECHO / MIX" it is found at 4, and the text
        // from 7 on is "MIX". Text without a separator is used whole.
        const auto separator = entry.text.indexOf (" / ");
        const auto label = separator < 0 ? entry.text : entry.text.substring (separator + 3);
        menu.groups.back().items.push_back ({ id, label });
        if (label.isNotEmpty())
            menu.comboLines.push_back ({ id, label });
    }
    return menu;
}

int destinationColumnCount (int groupCount)
{
    // Gives 0 for 0 groups, 2 for 2, 3 for 8 and 4 for 9.
    return juce::jmax (0, juce::jmin (groupCount, groupCount < 9 ? 3 : 4));
}

// Fills a table with the least cost of putting the first i groups into c columns, then walks back
// through the chosen cuts. Heights 3, 1, 2, 2 in two columns cost 34, 32 or 40 when cut before
// group 1, 2 or 3, so the result is { 2 }.
std::vector<int> balancedColumnStarts (const std::vector<int>& heights, int columns)
{
    const auto count = (int) heights.size();
    columns = juce::jlimit (0, count, columns);
    if (columns < 2)
        return {};

    // The design's "unreachable" cost; any real cost of a popup stays far below it.
    constexpr long long unreachable = 0x1FFFFFFF;
    // Running totals, so the height of groups j to i - 1 is prefix[i] - prefix[j] without another
    // loop.
    std::vector<long long> prefix ((size_t) count + 1, 0);
    for (int i = 0; i < count; ++i)
        prefix[(size_t) i + 1] = prefix[(size_t) i] + heights[(size_t) i];

    const auto width = (size_t) count + 1;
    std::vector<long long> cost (width * ((size_t) columns + 1), unreachable);
    std::vector<int> split (cost.size(), 0);
    const auto at = [width] (int c, int i) { return (size_t) c * width + (size_t) i; };
    cost[at (0, 0)] = 0;

    // i starts at c and j at c - 1, which leaves at least one group for each column.
    for (int c = 1; c <= columns; ++c)
        for (int i = c; i <= count; ++i)
            for (int j = c - 1; j <= i - 1; ++j)
            {
                if (cost[at (c - 1, j)] >= unreachable)
                    continue;
                const auto column = prefix[(size_t) i] - prefix[(size_t) j];
                const auto candidate = cost[at (c - 1, j)] + column * column;
                // The strict comparison keeps the smallest j on a tie: heights 1, 1, 1 in two
                // columns cost 5 either way, and the cut before group 1 stays.
                if (candidate < cost[at (c, i)])
                {
                    cost[at (c, i)] = candidate;
                    split[at (c, i)] = j;
                }
            }

    std::vector<int> starts;
    int index = count;
    // The split for column c is where that column starts, and also how many groups remain for the
    // columns before it. Inserting at the front turns the backward walk into ascending order;
    // column 1 is left out.
    for (int c = columns; c >= 2; --c)
    {
        index = split[at (c, index)];
        if (index <= 0)
            break;
        starts.insert (starts.begin(), index);
    }
    return starts;
}
} // namespace VondModulation
