#include "theme/ColourRecall.h"

#include "processor/SafeXml.h"

#include <juce_events/juce_events.h>

namespace VondColourRecall
{
Store& store()
{
    static Store instance;
    return instance;
}

juce::File settingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("VondMurv")
        .getChildFile ("ui-settings.xml");
}

void loadFromSettings (const juce::XmlElement* settings)
{
    auto& s = store();
    if (settings == nullptr)
        return;

    static const char* const families[] { "Cyan", "Purple", "Magenta", "Background" };
    bool allHues = true;
    for (size_t k = 0; k < 4; ++k)
    {
        const juce::String hueName = juce::String ("hue") + families[k];
        allHues = allHues && settings->hasAttribute (hueName);
        s.hue[k].store ((float) settings->getDoubleAttribute (hueName, 0.0));
        s.bright[k].store ((float) settings->getDoubleAttribute (juce::String ("bright") + families[k], 1.0));
    }
    s.recall.store (allHues && settings->getBoolAttribute ("colourPresetRecall", false));
}

void ensureLoaded()
{
    auto& s = store();
    std::call_once (s.once, [&s]
    {
        if (s.loaded.load())
            return;
        const auto settings = VondXml::readFile (settingsFile());
        loadFromSettings (settings.get());
    });
}

void requestApply (const std::array<float, 4>& hues, const std::array<float, 4>& gains)
{
    ensureLoaded();
    auto& s = store();
    if (! s.recall.load() || s.apply.load() == nullptr)
        return;

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;

    juce::MessageManager::callAsync ([hues, gains]
    {
        if (auto* apply = store().apply.load())
            apply (hues, gains);
    });
}
} // namespace VondColourRecall
