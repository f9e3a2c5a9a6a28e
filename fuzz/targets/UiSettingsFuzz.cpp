// "ui-settings.xml" as the colour recall reads it when no theme manager has published yet, and
// as the theme manager reads it: every value in range and finite, and what it writes reads back
// the same.

#include "FuzzSupport.h"

#include "xml/SafeXml.h"
#include "theme/ColourRecall.h"
#include "ui/theme/ThemeManager.h"

#include <cmath>

namespace
{
bool inRange (float value, float low, float high)
{
    return std::isfinite (value) && value >= low && value <= high;
}

void checkDocument (const VondTheme::SettingsDocument& document)
{
    const auto& s = document.settings;
    VondFuzz::check (s.scalingMode >= 0 && s.scalingMode <= 2, "a scaling mode outside 0..2");
    VondFuzz::check (s.delayTimingCategories >= 1 && s.delayTimingCategories <= 7, "delay timing categories outside 1..7");
    for (size_t f = 0; f < 4; ++f)
    {
        VondFuzz::check (inRange (s.hue[f], 0.0f, 360.0f), "a manager hue outside 0..360");
        VondFuzz::check (f == 3 ? inRange (s.bright[f], 0.0f, 2.0f) : inRange (s.bright[f], 0.5f, 1.5f), "a manager gain out of range");
    }
    VondFuzz::check (! document.palettes[0].used, "palette slot 0 in use");
    for (const auto& slot : document.palettes)
        for (size_t f = 0; f < 4; ++f)
        {
            VondFuzz::check (inRange (slot.hue[f], 0.0f, 360.0f), "a palette hue outside 0..360");
            VondFuzz::check (inRange (slot.bright[f], 0.0f, 2.0f), "a palette gain outside 0..2");
        }
}

void checkManagerReading (const juce::XmlElement* settings)
{
    auto document = VondTheme::readSettingsDocument (settings);
    checkDocument (document);
    VondTheme::seedFactoryPalettes (document);

    // Written and read again, the settings and the used slots come back (palettes to their decimals).
    const auto written = VondTheme::makeSettingsDocument (document);
    const auto again = VondTheme::readSettingsDocument (written.get());
    checkDocument (again);
    VondFuzz::check (again.settings.hue == document.settings.hue && again.settings.bright == document.settings.bright,
                     "hues or gains changed when written and read back");
    VondFuzz::check (again.factoryPalettesSeeded, "the seeded flag was lost");
    for (size_t n = 0; n < document.palettes.size(); ++n)
    {
        VondFuzz::check (again.palettes[n].used == document.palettes[n].used, "a palette slot changed its use");
        for (size_t f = 0; f < 4; ++f)
            VondFuzz::check (std::abs (again.palettes[n].hue[f] - document.palettes[n].hue[f]) <= 0.0051f,
                             "a palette hue moved by more than its rounding");
    }
}
} // namespace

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

    checkManagerReading (settings.get());
    return 0;
}
