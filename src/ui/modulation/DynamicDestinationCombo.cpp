/*
 * Replaces the stock combo popup with one built from groups, while selection still goes through
 * the combo's own ids. A press first lets the owner refresh the list, then the base class leads to
 * showPopup, which builds the menu and shows it asynchronously. The result comes back in a
 * callback that sets the selected id. The closed combo is painted over with the full name.
 */
#include "ui/modulation/DynamicDestinationCombo.h"

#include "ui/theme/VondLookAndFeel.h"

DynamicDestinationCombo::DynamicDestinationCombo() = default;
DynamicDestinationCombo::~DynamicDestinationCombo() = default;

void DynamicDestinationCombo::mouseDown (const juce::MouseEvent& e)
{
    // Rebuild exactly when the framework's press opens the popup: every press but a popup click.
    if (! e.mods.isPopupMenu() && onBeforePopup)
        onBeforePopup();
    juce::ComboBox::mouseDown (e);
}

juce::PopupMenu DynamicDestinationCombo::buildPopupMenu (int& columns)
{
    const auto count = (int) groups.size();
    columns = VondModulation::destinationColumnCount (count);

    std::vector<int> heights;
    heights.reserve (groups.size());
    for (const auto& group : groups)
        heights.push_back ((int) group.items.size() + 1);   // the header is a line too
    const auto starts = VondModulation::balancedColumnStarts (heights, columns);

    // The stored id, also when the list no longer holds it (getSelectedId would give 0 then).
    const int selected = getSelectedIdAsValue().getValue();

    juce::PopupMenu menu;
    for (int g = 0; g < count; ++g)
    {
        const auto& group = groups[(size_t) g];
        // A column break belongs to the item before it, so it is set on the last item added so
        // far, before this group's header goes in. The new column then begins with the header.
        if (std::find (starts.begin(), starts.end(), g) != starts.end() && menu.getNumItems() > 0)
        {
            juce::PopupMenu::MenuItemIterator it (menu);
            juce::PopupMenu::Item* last = nullptr;
            while (it.next())
                last = &it.getItem();
            if (last != nullptr)
                last->shouldBreakAfter = true;
        }

        menu.addSectionHeader (group.current ? juce::String::charToString (VondLookAndFeel::selectedPrefix) + group.title
                                             : group.title);
        for (const auto& [id, text] : group.items)
            menu.addItem (id, text, true, id == selected);
    }
    return menu;
}

void DynamicDestinationCombo::showPopup()
{
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        if (! c->isEnabled())
            return;

    // Without groups, the stock popup built from the combo's own lines is shown.
    if (groups.empty())
    {
        juce::ComboBox::showPopup();
        return;
    }

    int columns = 0;
    auto menu = buildPopupMenu (columns);
    menu.setLookAndFeel (&getLookAndFeel());

    // Minimum and maximum columns are equal so that the menu uses the very count the breaks were
    // worked out for.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (this)
                             .withMinimumWidth (200)
                             .withStandardItemHeight (18)
                             .withMinimumNumColumns (columns)
                             .withMaximumNumColumns (columns)
                             .withInitiallySelectedItem (getSelectedIdAsValue().getValue());

    // The menu outlives this call, and the combo may be deleted while it is open; the safe pointer
    // then turns null.
    menu.showMenuAsync (options, [safe = juce::Component::SafePointer<DynamicDestinationCombo> (this)] (int result)
    {
        if (safe == nullptr)
            return;
        // The base class holds its popup as active from the press on and opens no other until that
        // is cleared, so this runs for a dismissed menu too.
        if (safe->isPopupActive())
            safe->hidePopup();
        // A result of 0 means that nothing was picked, and the selection stays as it was.
        if (result > 0)
            safe->setSelectedId (result, juce::sendNotificationAsync);
    });
}

void DynamicDestinationCombo::paintOverChildren (juce::Graphics& g)
{
    if (fullText.isEmpty())
        return;

    // A combo 200 px wide gives a text area of 158 px from x = 7, leaving 35 px on the right for
    // the arrow. The floors at 0 cover very small sizes.
    const juce::Rectangle<int> area (7, 2, juce::jmax (0, juce::jmax (0, getWidth() - 14) - 28), juce::jmax (0, getHeight() - 4));
    g.setColour (findColour (juce::ComboBox::backgroundColourId));
    // The fill hides the short label drawn by a child component, which is why this happens in
    // paintOverChildren.
    g.fillRect (area);
    g.setColour (findColour (juce::ComboBox::textColourId));
    g.setFont (juce::Font (11.0f, juce::Font::plain));
    g.drawFittedText (fullText, area, juce::Justification::centredLeft, 1, 0.7f);
}
