/*
 * Gives tests a message loop they can run for a time or until a condition holds, and a way to
 * paint a component off screen.
 */
#include "ui/UiTestSupport.h"

namespace VondUiTest
{
void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! condition())
    {
        // The condition is tested before the deadline, so a timeout of 0 still checks it once.
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
        pump (5);
    }
    return true;
}

juce::Image snapshot (juce::Component& component)
{
    // Each side is at least 1 pixel, so an unsized component still gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}
} // namespace VondUiTest
