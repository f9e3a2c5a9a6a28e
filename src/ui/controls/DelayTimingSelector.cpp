/*
 * Keeps a filtered and ordered list of delay divisions in step with one parameter and with the
 * shared view settings. An item's ID is its choice index + 1 in either order, so filtering and
 * ordering never change which choice an item stands for. A pick goes from the box through
 * VondChoiceSelection to the parameter, and a parameter change comes back through the attachment
 * and refills the list. The tick boxes and the order button write only to the theme manager, and
 * uiSettingsChanged refills the list from there.
 */
#include "ui/controls/DelayTimingSelector.h"

#include "ui/controls/ChoiceSelection.h"
#include "ui/controls/ControlStyle.h"

#include <array>

DelayTimingSelector::DelayTimingSelector (juce::AudioProcessorValueTreeState& parameterState, const char* parameterId,
                                          juce::String caption)
    : state (parameterState), label (std::move (caption))
{
    box.setTooltip ("DIVISION sets the synced delay time. TIMING must be SYNC. Use the tick boxes beneath to show or "
                    "hide regular, triplet and dotted timings, and ORDER to list them by length or grouped by type.");
    regularBox.setTooltip ("Show regular timings (1/32 to 2 bars) in the DIVISION list.");
    tripletBox.setTooltip ("Show triplet timings (1/16T to 1 bar T) in the DIVISION list.");
    dottedBox.setTooltip ("Show dotted timings (1/16. to 1 bar.) in the DIVISION list.");
    orderButton.setTooltip ("ORDER: list the timings from shortest to longest, or grouped as regular, triplet and "
                            "dotted. These view settings are shared by every VondMurv instance and never change the sound.");

    for (auto* child : std::initializer_list<juce::Component*> { &box, &regularBox, &tripletBox, &dottedBox, &orderButton })
        addAndMakeVisible (child);

    regularBox.onClick = [this] { categoryClicked (regularBox, regular); };
    tripletBox.onClick = [this] { categoryClicked (tripletBox, triplet); };
    dottedBox.onClick = [this] { categoryClicked (dottedBox, dotted); };
    orderButton.onClick = [this]
    {
        theme->setDelayTimingView (theme->settings.delayTimingCategories, ! theme->settings.delayTimingByLength);
    };

    // If the ID names no choice parameter, the list stays empty and the attachment null, while the
    // view controls still work.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId)))
    {
        choices = choice->choices;
        attachment = std::make_unique<juce::ParameterAttachment> (
            *choice,
            [this] (float value)
            {
                const int i = juce::roundToInt (value);
                // The second test catches a box that does not show the index yet: at the start
                // currentIndex is 5, and a parameter value of 5 still needs a refill because the
                // selected ID is 0, not 6.
                if (i != currentIndex || box.getSelectedId() != i + 1)
                {
                    currentIndex = i;
                    rebuild();
                }
            },
            nullptr);
        box.onChange = [this]
        {
            const int id = box.getSelectedId();
            // ID 0 means no selection. Picking the current choice again is dropped, so it adds no
            // undo step.
            if (id >= 1 && id != currentIndex + 1)
            {
                // Set before the write, so the attachment's callback finds index and box in
                // agreement and does not refill the list during the box's own change.
                currentIndex = id - 1;
                VondChoiceSelection::select (state, *attachment, id - 1, label);
            }
        };
        // Runs the callback above with the present value, so choices must be filled by now.
        attachment->sendInitialUpdate();
    }

    theme->listeners.add (this);
    rebuild();
}

DelayTimingSelector::~DelayTimingSelector()
{
    // The manager is shared and can outlive this selector, so it must not keep a pointer to it.
    theme->listeners.remove (this);
    attachment.reset();
}

int DelayTimingSelector::categoryOf (int choiceIndex)
{
    // The values are Category bits in the parameter's choice order, so they can be tested against
    // the mask: index 3 gives 2 (triplet), index 4 gives 4 (dotted), and index 20 is clamped to 16
    // and gives 1.
    static constexpr std::array<int, 17> kinds { 1, 2, 1, 2, 4, 1, 2, 4, 1, 2, 4, 1, 2, 4, 1, 4, 1 };
    return kinds[(size_t) juce::jlimit (0, 16, choiceIndex)];
}

void DelayTimingSelector::categoryClicked (juce::ToggleButton& tickBox, int category)
{
    const int current = theme->settings.delayTimingCategories;
    // The tick box has already flipped when this runs. Unticking dotted takes mask 7 to 3;
    // unticking it at mask 4 gives 0, which is refused below.
    const int mask = tickBox.getToggleState() ? (current | category) : (current & ~category);
    if (mask == 0)
    {
        tickBox.setToggleState (true, juce::dontSendNotification);   // the last kind cannot be hidden
        return;
    }
    theme->setDelayTimingView (mask, theme->settings.delayTimingByLength);
}

void DelayTimingSelector::uiSettingsChanged (bool) { rebuild(); }

void DelayTimingSelector::rebuild()
{
    const int mask = theme->settings.delayTimingCategories;
    const bool byLength = theme->settings.delayTimingByLength;
    // The ticks are set silently, or this update would run categoryClicked and write the view
    // back.
    regularBox.setToggleState ((mask & regular) != 0, juce::dontSendNotification);
    tripletBox.setToggleState ((mask & triplet) != 0, juce::dontSendNotification);
    dottedBox.setToggleState ((mask & dotted) != 0, juce::dontSendNotification);

    const juce::String orderText = byLength ? "ORDER: BY LENGTH" : "ORDER: GROUPED";
    if (orderButton.getButtonText() != orderText)
        orderButton.setButtonText (orderText);

    box.clear (juce::dontSendNotification);
    const auto shown = [&] (int i)
    {
        // The current choice is listed even if its kind is hidden, so the box can still show the
        // parameter's value.
        return choices[i].isNotEmpty() && ((mask & categoryOf (i)) != 0 || i == currentIndex);
    };

    if (byLength)
    {
        // Nothing is sorted here: the order by length is the parameter's own choice order.
        for (int i = 0; i < choices.size(); ++i)
            if (shown (i))
                box.addItem (choices[i], i + 1);
    }
    else
    {
        for (const auto& [kind, heading] : { std::pair { (int) regular, "REGULAR" }, std::pair { (int) triplet, "TRIPLET" },
                                             std::pair { (int) dotted, "DOTTED" } })
        {
            bool headed = false;
            for (int i = 0; i < choices.size(); ++i)
            {
                if (categoryOf (i) != kind || ! shown (i))
                    continue;
                // The heading waits for the first shown item, so an empty group has none. With
                // mask 1 and current index 4, DOTTED appears above that single item.
                if (! headed)
                    box.addSectionHeading (heading);
                headed = true;
                box.addItem (choices[i], i + 1);
            }
        }
    }
    // Clearing the list dropped the selection. It is restored silently, so a refill is not taken
    // for a user's pick.
    box.setSelectedId (currentIndex + 1, juce::dontSendNotification);
}

void DelayTimingSelector::paint (juce::Graphics& g)
{
    g.setColour (VondControlStyle::captionColour());
    g.setFont (juce::Font (10.5f, juce::Font::bold));
    g.drawFittedText (label.toUpperCase(), 0, 0, getWidth(), juce::jmin (getHeight(), 16), juce::Justification::centred, 1);
}

void DelayTimingSelector::resized()
{
    const int w = getWidth();
    int y = 0, remaining = getHeight();
    const auto take = [&] (int height)
    {
        // A row gets no more than the height left, and later rows get 0. At a height of 60, the
        // caption, box and gap use 51, the first tick row gets 9 and the others nothing.
        const int row = juce::jlimit (0, juce::jmax (0, remaining), height);
        const int top = y;
        y += row;
        remaining -= row;
        return std::pair { top, row };
    };

    take (17);
    const auto [boxY, boxH] = take (28);
    box.setBounds (1, boxY + 1, juce::jmax (0, w - 2), juce::jmax (0, boxH - 2));
    take (6);
    for (auto* tick : { &regularBox, &tripletBox, &dottedBox })
    {
        const auto [rowY, rowH] = take (22);
        tick->setBounds (4, rowY + 1, juce::jmax (0, w - 8), juce::jmax (0, rowH - 2));
    }
    take (5);
    const auto [orderY, orderH] = take (24);
    orderButton.setBounds (1, orderY + 1, juce::jmax (0, w - 2), juce::jmax (0, orderH - 2));
}
