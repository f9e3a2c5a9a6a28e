/*
 * Checks the menu of modulation destinations first as data, then as the popup that a matrix row
 * opens. The DestinationList tests build a menu from a chain description and compare its groups,
 * combo lines and column cuts with the effect catalogue and a brute-force search. The
 * DestinationPopup tests press a real row's combo and read the shown items and the parameters
 * behind them. Two numberings meet here: a stored destination, and the menu's item id, which is
 * one higher because a combo box keeps id 0 for no selection. The popup opens and reports through
 * the message loop, so those tests pump before they look.
 */
#include "parameters/Destinations.h"
#include "parameters/ParameterIds.h"
#include "ui/modulation/DestinationList.h"
#include "ui/modulation/MatrixRowTestSupport.h"
#include "ui/theme/VondLookAndFeel.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VondParameters;
using namespace VondModulation;
using VondEffects::Type;
using VondUiTest::MatrixRowRig;

namespace
{
// A single character, so trimCharactersAtStart, which treats its argument as a set of characters,
// strips nothing but leading marks.
const juce::String mark = juce::String::charToString (VondLookAndFeel::selectedPrefix);

// The identity order puts slot 0 straight after GLOBAL, so tests can read groups[1] and expect ids
// built for slot 0.
DestinationChain chainOfOneType (Type type)
{
    DestinationChain chain;
    for (int s = 0; s < VondEffects::numSlots; ++s)
    {
        chain.order[(size_t) s] = s;
        chain.types[(size_t) s] = type;
        chain.slotNames[(size_t) s] = "FX " + juce::String (s + 1);
    }
    return chain;
}

// Takes one off the item id to get the destination before decoding it. A destination that does not
// decode gives -1, so it cannot be mistaken for slot 0.
int slotOf (int itemId)
{
    int slot = -1, key = -1;
    return VondEffects::decodeSlotDestination (itemId - 1, slot, key) ? slot : -1;
}

// The least summed squared column height over every cut into `columns` non-empty columns.
long long bruteForceCost (const std::vector<int>& heights, int columns)
{
    const auto n = (int) heights.size();
    long long best = std::numeric_limits<long long>::max();
    std::vector<int> cuts;
    // `from` is the lowest index the next cut may take and `left` is how many cuts are still to be
    // placed. At zero the cuts are complete, and adding n as a last end closes the final column.
    std::function<void (int, int)> search = [&] (int from, int left)
    {
        if (left == 0)
        {
            long long cost = 0;
            int start = 0;
            auto ends = cuts;
            ends.push_back (n);
            for (const auto end : ends)
            {
                long long column = 0;
                for (int i = start; i < end; ++i)
                    column += heights[(size_t) i];
                cost += column * column;
                start = end;
            }
            best = std::min (best, cost);
            return;
        }
        // Stopping at n - left keeps an index free for each cut that follows. With 4 heights and 3
        // columns the first cut goes up to 2 and the second up to 3, which gives {1, 2}, {1, 3}
        // and {2, 3}.
        for (int c = from; c <= n - left; ++c)
        {
            cuts.push_back (c);
            search (c + 1, left - 1);
            cuts.pop_back();
        }
    };
    // Starting at 1 keeps the first column from being empty.
    search (1, columns - 1);
    return best;
}

// Squares and closes a column at each start index, and adds the last column in the return. Heights
// 5, 3, 3, 3 with starts 1 and 2 make columns of 5, 3 and 6, so 25 + 9 + 36 = 70.
long long costOfStarts (const std::vector<int>& heights, const std::vector<int>& starts)
{
    long long cost = 0, column = 0;
    for (int i = 0; i < (int) heights.size(); ++i)
    {
        if (std::find (starts.begin(), starts.end(), i) != starts.end())
        {
            cost += column * column;
            column = 0;
        }
        column += heights[(size_t) i];
    }
    return cost + column * column;
}
} // namespace

TEST (DestinationList, GroupsFollowTheChainOrderAfterGlobal)
{
    VondUiTest::ModulationRig rig;
    auto& p = *rig.processor;

    for (const auto& order : { std::array<int, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 },
                               std::array<int, 10> { 3, 0, 1, 2, 9, 8, 7, 6, 5, 4 } })
    {
        p.reorderEffects (order);
        const auto menu = buildDestinationMenu (destinationChainOf (p), true);
        ASSERT_EQ (menu.groups.size(), 11u);

        const auto& global = menu.groups.front();
        EXPECT_EQ (global.title, "GLOBAL");
        ASSERT_EQ (global.items.size(), 4u);
        const std::vector<std::pair<int, juce::String>> globalItems { { 1, "Off" }, { 2, "Input" }, { 3, "Output" }, { 795, "MURV" } };
        EXPECT_EQ (global.items, globalItems);

        for (size_t g = 1; g < menu.groups.size(); ++g)
        {
            // Group 0 is GLOBAL, so group g shows the slot at chain position g - 1. In the second
            // order group 1 is slot 3: the title and ids follow the slot, not its position.
            const auto slot = order[g - 1];
            const auto& group = menu.groups[g];
            EXPECT_EQ (group.title, p.displayNameForSlot (slot));
            ASSERT_FALSE (group.items.empty());
            EXPECT_EQ (group.items.front(), std::make_pair (VondEffects::firstSlotIoDestination + slot + 1, juce::String ("I|O")));
            for (const auto& [id, label] : group.items)
                EXPECT_EQ (slotOf (id), slot) << label;
        }

        // The combo's own lines: Off, the GLOBAL header, Input, Output, MURV, then each slot's header.
        ASSERT_GE (menu.comboLines.size(), 7u);
        EXPECT_EQ (menu.comboLines[0].id, 1);
        EXPECT_EQ (menu.comboLines[1].id, 0);
        EXPECT_EQ (menu.comboLines[1].text, "GLOBAL");
        EXPECT_EQ (menu.comboLines[4].id, 795);
        EXPECT_EQ (menu.comboLines[5].id, 0);
        EXPECT_EQ (menu.comboLines[5].text, p.displayNameForSlot (order[0]));
        EXPECT_EQ (menu.comboLines[6].id, VondEffects::firstSlotIoDestination + order[0] + 1);
    }
}

TEST (DestinationList, ListsAKeySharedByTwoRowsOnceUnderTheFirstRowsName)
{
    // Key 1..64 at several rows of one type: listed once, at the first row. Found in the catalogue
    // so the test follows the tables.
    int checked = 0;
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto type = VondEffects::clampType (t);
        std::map<int, const char*> firstName;
        std::map<int, int> rows;
        for (const auto& spec : VondEffects::specsFor (type))
        {
            const auto key = static_cast<int> (spec.targetKey);
            if (key < 1 || key > 64)
                continue;
            // emplace leaves an existing entry alone, so the map keeps the first row's name while
            // the count goes on rising for later rows with the same key.
            firstName.emplace (key, spec.name);
            ++rows[key];
        }

        const auto menu = buildDestinationMenu (chainOfOneType (type), true);
        const auto& group = menu.groups[1];
        for (const auto& [key, count] : rows)
        {
            const auto id = VondEffects::slotDestination (0, key) + 1;
            const auto listed = std::count_if (group.items.begin(), group.items.end(), [id] (const auto& item) { return item.first == id; });
            EXPECT_EQ (listed, 1) << VondEffects::typeName (type) << " key " << key;
            const auto it = std::find_if (group.items.begin(), group.items.end(), [id] (const auto& item) { return item.first == id; });
            if (it != group.items.end())
            {
                EXPECT_EQ (it->second, juce::String (firstName[key]).toUpperCase());
            }
            // Counts keys that really appear in several rows. Without this the loop would pass on
            // a catalogue where no key is shared, having proved nothing about duplicates.
            checked += count > 1 ? 1 : 0;
        }
    }
    EXPECT_GT (checked, 0) << "no type shares a key: the case is not exercised";

    // The targets the randomisers avoid are still offered: Freeze, and every MULTIBAND PANNER row
    // (its two MID rows as two items).
    const auto panner = buildDestinationMenu (chainOfOneType (Type::multibandPanner), true).groups[1];
    EXPECT_EQ (std::count_if (panner.items.begin(), panner.items.end(), [] (const auto& i) { return i.second == "MID"; }), 2);
    bool freezeOffered = false;
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto menu = buildDestinationMenu (chainOfOneType (VondEffects::clampType (t)), true);
        for (const auto& item : menu.groups[1].items)
            freezeOffered = freezeOffered || item.first == VondEffects::slotDestination (0, VondEffects::TargetKey::Freeze) + 1;
    }
    EXPECT_TRUE (freezeOffered);
}

TEST (DestinationList, MurvIsLeftOutOnlyWhenAsked)
{
    const auto chain = chainOfOneType (Type::comb);
    const auto without = buildDestinationMenu (chain, false);
    const std::vector<std::pair<int, juce::String>> globalItems { { 1, "Off" }, { 2, "Input" }, { 3, "Output" } };
    EXPECT_EQ (without.groups.front().items, globalItems);
    // The combo keeps its own flat list beside the groups, so MURV has to be absent from both.
    EXPECT_TRUE (std::none_of (without.comboLines.begin(), without.comboLines.end(), [] (const auto& l) { return l.id == 795; }));

    EXPECT_EQ (buildDestinationMenu (chain, true).groups.front().items.back(), std::make_pair (795, juce::String ("MURV")));
}

TEST (DestinationList, ColumnsBalanceTheSquaredHeights)
{
    // 5, 3, 3, 3 in three columns: cuts {1, 3} and {1, 2} both cost 70; the earlier last cut wins.
    EXPECT_EQ (balancedColumnStarts ({ 5, 3, 3, 3 }, 3), (std::vector<int> { 1, 2 }));

    struct Case { std::vector<int> heights; int columns; };
    VondUiTest::ModulationRig rig;
    std::vector<int> chainHeights;
    // One line more than the items, for the group's header, since the header takes up height in
    // its column too.
    for (const auto& group : buildDestinationMenu (destinationChainOf (*rig.processor), true).groups)
        chainHeights.push_back ((int) group.items.size() + 1);

    // The ten ones and a 30 need the tall group alone: columns of 3, 3, 4 and 30 cost 9 + 9 + 16 +
    // 900 = 934, while nine ones in three columns and 1 + 30 in the last cost 27 + 961 = 988.
    for (const auto& c : { Case { chainHeights, destinationColumnCount ((int) chainHeights.size()) },
                           Case { { 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 30 }, 4 }, Case { { 9, 2 }, 2 }, Case { { 4, 4, 4 }, 3 } })
    {
        const auto starts = balancedColumnStarts (c.heights, c.columns);
        ASSERT_EQ ((int) starts.size(), c.columns - 1);
        for (size_t i = 0; i < starts.size(); ++i)
        {
            EXPECT_GT (starts[i], i == 0 ? 0 : starts[i - 1]);
            EXPECT_LT (starts[i], (int) c.heights.size());
        }
        // Compares costs and not the cuts themselves, because several cuts can share the least
        // cost. The tie rule is pinned by the fixed case above.
        EXPECT_EQ (costOfStarts (c.heights, starts), bruteForceCost (c.heights, c.columns));
    }
    EXPECT_EQ (chainHeights.size(), 11u);

    EXPECT_EQ (destinationColumnCount (11), 4);
    EXPECT_EQ (destinationColumnCount (9), 4);
    EXPECT_EQ (destinationColumnCount (8), 3);
    EXPECT_EQ (destinationColumnCount (2), 2);
    // One group cannot fill three non-empty columns, so no cuts come back.
    EXPECT_TRUE (balancedColumnStarts ({ 7 }, 3).empty());
}

//==============================================================================
namespace
{
// Returns null if no menu window appears in time, so callers assert on it before going on. The
// window goes away when the menu is dismissed: fetch a new pointer after closeMenus.
juce::Component* openByPress (MatrixRowRig& r, juce::ModifierKeys mods = VondUiTest::leftButton)
{
    // Without a window manager the framework dismisses a popup at its first timer tick unless one
    // of this process's windows has the input focus: give it to the row's window first, so a
    // loaded machine cannot close the popup before the test sees it.
    r.window.toFront (true);
    VondUiTest::pumpUntil ([] { return juce::Process::isForegroundProcess(); }, 1000);

    auto& combo = r.row().destinationCombo;
    combo.mouseDown (VondUiTest::clickAt (combo, mods));
    juce::Component* window = nullptr;
    VondUiTest::pumpUntil ([&] { return (window = VondUiTest::findMenuWindow()) != nullptr; }, 2000);
    return window;
}

// Dismisses the popup and waits for its callback, which frees the combo for the next press.
void closeMenus (MatrixRowRig& r)
{
    juce::PopupMenu::dismissAllActiveMenus();
    VondUiTest::pumpUntil ([&] { return VondUiTest::findMenuWindow() == nullptr && ! r.row().destinationCombo.isPopupActive(); }, 2000);
}

std::vector<juce::String> headers (const std::vector<VondUiTest::ShownItem>& items)
{
    std::vector<juce::String> out;
    for (const auto& item : items)
        if (item.header)
            out.push_back (item.text);
    return out;
}
} // namespace

TEST (DestinationPopup, OpensInBalancedColumnsWithTheDeepEditSlotMarked)
{
    MatrixRowRig r;
    auto& p = *r.rig.processor;
    // Set before the press, since the marks are brought up to date when the popup opens.
    p.selectedSlot = 2;

    auto* window = openByPress (r);
    ASSERT_NE (window, nullptr);
    auto items = VondUiTest::shownItems (*window);
    EXPECT_EQ (VondUiTest::columnCount (items), 4);

    auto shown = headers (items);
    ASSERT_EQ (shown.size(), 11u);
    EXPECT_EQ (shown[0], "GLOBAL");
    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (shown[(size_t) slot + 1], (slot == 2 ? mark : juce::String()) + p.displayNameForSlot (slot));
    EXPECT_TRUE (std::any_of (items.begin(), items.end(), [] (const auto& i) { return ! i.header && i.text == "I|O"; }));

    // Each column starts with a header, where the balanced cut puts it.
    const auto& groups = r.row().destinationCombo.groups;
    std::vector<int> heights;
    for (const auto& g : groups)
        heights.push_back ((int) g.items.size() + 1);
    const auto starts = balancedColumnStarts (heights, 4);
    std::vector<juce::String> columnHeads;
    // A change of x from the previous item marks a new column. This relies on shownItems listing
    // one column after another, from the top down.
    for (size_t i = 0; i < items.size(); ++i)
        if (i == 0 || items[i].x != items[i - 1].x)
            columnHeads.push_back (items[i].text);
    ASSERT_EQ (columnHeads.size(), 4u);
    EXPECT_EQ (columnHeads[0], "GLOBAL");
    // The marked slot's header may itself head a column, so the mark is trimmed before comparing
    // with the group's plain title.
    for (size_t c = 1; c < 4; ++c)
        EXPECT_EQ (columnHeads[c].trimCharactersAtStart (mark), groups[(size_t) starts[c - 1]].title);
    closeMenus (r);

    // Another Deep Edit slot and a reorder show at the next press.
    p.selectedSlot = 7;
    p.reorderEffects ({ 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 });
    window = openByPress (r);
    ASSERT_NE (window, nullptr);
    shown = headers (VondUiTest::shownItems (*window));
    ASSERT_EQ (shown.size(), 11u);
    EXPECT_EQ (shown[1], p.displayNameForSlot (9));
    // The reversed chain puts slots 9, 8 and 7 at headers 1, 2 and 3, after GLOBAL at 0, so the
    // mark has moved with the slot and not with its place.
    EXPECT_EQ (shown[3], mark + p.displayNameForSlot (7));
    EXPECT_EQ (std::count_if (shown.begin(), shown.end(), [] (const auto& h) { return h.startsWith (mark); }), 1);
}

TEST (DestinationPopup, AChoiceWritesTheParameterAfterTheMenuCloses)
{
    MatrixRowRig r;
    auto* window = openByPress (r);
    ASSERT_NE (window, nullptr);

    const auto target = VondEffects::firstSlotIoDestination + 4;   // slot 5's I|O
    juce::Component* item = nullptr;
    const auto title = r.rig.processor->displayNameForSlot (4);
    bool inGroup = false;
    // Every slot's group has an "I|O" item, so the text alone cannot pick one. The walk treats a
    // child with children of its own as a header and compares its title with slot 4's; leaf items
    // count only until the next header resets inGroup.
    for (auto* child : window->getChildren())
    {
        if (child->getNumChildComponents() > 0)
            inGroup = child->getChildComponent (0)->getName().trimCharactersAtStart (mark) == title;
        else if (inGroup && child->getAccessibilityHandler() != nullptr && child->getAccessibilityHandler()->getTitle() == "I|O")
            item = child;
    }
    ASSERT_NE (item, nullptr);

    ASSERT_TRUE (item->getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (r.rig.plain (modDestination[0]), 0.0f);   // nothing yet: the result arrives later
    EXPECT_TRUE (VondUiTest::pumpUntil ([&] { return r.rig.plain (modDestination[0]) == (float) target; }, 2000));
    // Choosing a destination also switches the row on.
    EXPECT_EQ (r.rig.plain (modEnabled[0]), 1.0f);
    EXPECT_EQ (r.row().destinationCombo.fullText, r.rig.processor->destinationDisplayName (target));
    EXPECT_FALSE (r.row().destinationCombo.isPopupActive());
}

TEST (DestinationPopup, AStaleDestinationKeepsItsValueAndFullNameThroughAPress)
{
    struct Case { const char* what; int destination; int source; };
    // A legacy target; MURV set while the row's source is Murv, after a refresh left MURV out.
    for (const auto& c : { Case { "legacy", 10, 1 }, Case { "murv", VondEffects::murvDestinationId, 16 } })
    {
        MatrixRowRig r;
        r.rig.setPlain (modSource[0], (float) c.source);
        ASSERT_NE (openByPress (r), nullptr);   // refreshed with the current source
        closeMenus (r);

        r.rig.setPlain (modDestination[0], (float) c.destination);
        auto& combo = r.row().destinationCombo;
        const auto name = r.rig.processor->destinationDisplayName (c.destination);
        EXPECT_EQ (combo.fullText, name) << c.what;

        // The second press runs on the list that the first one rebuilt, so a value lost in that
        // refresh would show here.
        for (int press = 0; press < 2; ++press)
        {
            ASSERT_NE (openByPress (r), nullptr) << c.what;
            closeMenus (r);
            EXPECT_EQ (r.rig.plain (modDestination[0]), (float) c.destination) << c.what;
            EXPECT_EQ (combo.fullText, name) << c.what;
            // Reads the underlying value because getSelectedId gives 0 when the list has no item
            // with that id. Legacy target 10 is such a case: the value stays 11 while the combo's
            // own text is empty, and fullText carries the name.
            EXPECT_EQ ((int) combo.getSelectedIdAsValue().getValue(), c.destination + 1) << c.what;
        }
        // With MURV stored, the list holds it again and the Murv source stays greyed out.
        if (c.destination == VondEffects::murvDestinationId)
        {
            EXPECT_EQ (combo.getSelectedId(), c.destination + 1);
            // Source ids are offset by one as well: source 16 is item 17.
            EXPECT_FALSE (r.row().sourceCombo.isItemEnabled (17));
        }
        else
        {
            EXPECT_EQ (combo.getText(), juce::String());
            EXPECT_EQ (name, "Legacy target 10");
        }
    }
}

TEST (DestinationPopup, ARightPressOpensNothingAndKeepsTheGroups)
{
    MatrixRowRig r;
    auto& p = *r.rig.processor;
    auto& combo = r.row().destinationCombo;
    // A copy of the title, so it still holds the old name if the groups are rebuilt.
    const auto before = combo.groups[1].title;

    p.reorderEffects ({ 5, 0, 1, 2, 3, 4, 6, 7, 8, 9 });
    combo.mouseDown (VondUiTest::clickAt (combo, VondUiTest::rightButton));
    combo.mouseUp (VondUiTest::clickAt (combo, VondUiTest::rightButton));
    // A popup would open asynchronously, so the loop has to run for a while before its absence
    // means anything.
    VondUiTest::pump (100);
    EXPECT_EQ (VondUiTest::findMenuWindow(), nullptr);
    EXPECT_EQ (combo.groups[1].title, before);

    // Ctrl with the left button is an ordinary press here: it refreshes and opens.
    ASSERT_NE (openByPress (r, VondUiTest::ctrlLeft), nullptr);
    EXPECT_EQ (combo.groups[1].title, p.displayNameForSlot (5));
}
