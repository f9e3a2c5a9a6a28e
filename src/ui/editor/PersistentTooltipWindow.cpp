/*
 * Filters the base window's tips by a component property, with an optional callback that silences
 * them all.
 */
#include "ui/editor/PersistentTooltipWindow.h"

juce::String PersistentTooltipWindow::getTipFor (juce::Component& component)
{
    if (isSuppressed && isSuppressed())
        return {};
    if (component.getProperties()[VondProperty::alwaysTooltip])
        return juce::TooltipWindow::getTipFor (component);
    return {};
}
