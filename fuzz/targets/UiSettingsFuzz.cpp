// "ui-settings.xml" as the colour recall reads it when no theme manager has published yet.

#include "FuzzSupport.h"

#include "xml/SafeXml.h"
#include "theme/ColourRecall.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = VondFuzz::writeInputFile ("ui-settings.xml", data, size);
    auto& store = VondColourRecall::store();

    // A known starting point, so an unreadable file is seen to change nothing.
    store.recall.store (false);
    for (size_t k = 0; k < 4; ++k)
    {
        store.hue[k].store (12.0f);
        store.bright[k].store (1.5f);
    }

    const auto settings = VondXml::readFile (file);
    VondColourRecall::loadFromSettingsFile (file);

    VondColourRecall::Colours colours;
    for (size_t k = 0; k < 4; ++k)
    {
        colours.hues[k] = store.hue[k].load();
        colours.gains[k] = store.bright[k].load();
        if (settings == nullptr)
            VondFuzz::check (colours.hues[k] == 12.0f && colours.gains[k] == 1.5f, "an unreadable file changed the colours");
        VondFuzz::check (std::isfinite (colours.hues[k]) && colours.hues[k] >= 0.0f && colours.hues[k] <= 360.0f,
                         "a hue outside 0..360");
        VondFuzz::check (std::isfinite (colours.gains[k]) && colours.gains[k] >= 0.0f && colours.gains[k] <= 2.0f,
                         "a brightness outside 0..2");
    }

    // The colours as a state document carries them are read back by the state loader.
    const auto text = VondColourRecall::formatHueList (colours);
    VondFuzz::check (VondColourRecall::parseHueList (text).has_value(), "the colours' state text does not read back");
    return 0;
}
