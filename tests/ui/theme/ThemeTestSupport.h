#pragma once

// Theme tests share one process-wide theme state and one settings file under the temporary
// HOME; this fixture starts and leaves every test at the design colours with no settings file.

#include "theme/ColourRecall.h"
#include "ui/theme/ColourModel.h"
#include "ui/theme/ThemeManager.h"

#include <gtest/gtest.h>

namespace VondUiTest
{
inline void resetTheme()
{
    VondTheme::applyOffsets (VondTheme::Settings {});
    VondTheme::setTransientShift (0.0f);
    VondTheme::Manager::settingsFile().deleteFile();
    auto& store = VondColourRecall::store();
    store.recall.store (false);
    store.loaded.store (false);
    for (size_t k = 0; k < 4; ++k)
    {
        store.hue[k].store (0.0f);
        store.bright[k].store (1.0f);
    }
}

inline void writeSettingsFile (const juce::String& text)
{
    ASSERT_TRUE (VondTheme::Manager::settingsFile().replaceWithText (text));
}

inline std::unique_ptr<juce::XmlElement> readSettingsFile()
{
    return juce::parseXML (VondTheme::Manager::settingsFile());
}

class ThemeTest : public ::testing::Test
{
protected:
    void SetUp() override { resetTheme(); }
    void TearDown() override { resetTheme(); }
};
} // namespace VondUiTest
