/*
 * Keeps the settings in a static local, built on first use, so static initialisers in any file can
 * register.
 */
#include "support/BusySettings.h"

namespace VondTest
{
std::vector<BusySetting>& busySettingRegistry()
{
    static std::vector<BusySetting> registry;
    return registry;
}

const BusySetting* busySettingFor (VondEffects::Type type)
{
    for (const auto& setting : busySettingRegistry())
        if (setting.type == type)
            return &setting;
    return nullptr;
}
} // namespace VondTest
