#include "ui/theme/ColourRecallApply.h"

#include "theme/ColourRecall.h"
#include "ui/theme/ThemeManager.h"

namespace VondTheme
{
namespace
{
// Message thread (reached through the store's asynchronous call). A manager is created when no
// window holds one; letting it go at once saves the recalled colours for the next window.
void applyRecalledColours (const std::array<float, 4>& hues, const std::array<float, 4>& gains)
{
    const juce::SharedResourcePointer<Manager> manager;
    manager->setColours (hues, gains);
}
} // namespace

void registerColourRecall()
{
    VondColourRecall::store().apply.exchange (&applyRecalledColours);
}
} // namespace VondTheme
