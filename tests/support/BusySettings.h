#pragma once

// Each effect type's "busy" setting: the parameter values that make it work hardest. The
// benchmark runs every registered setting, and the property suite runs every type at it. A
// setting is registered from a file named <Effect>.busy.cpp next to that effect's tests:
//
//     VOND_BUSY_SETTING (corrodeBusy, VondEffects::Type::corrode, { { "mix", 1.0f }, { "amount", 0.9f } })
//
// Values are plain values (in the parameter's own units) by catalogue row id.

#include "parameters/EffectCatalogue.h"

#include <string>
#include <utility>
#include <vector>

namespace VondTest
{
struct BusySetting
{
    VondEffects::Type type;
    std::vector<std::pair<std::string, float>> values;
};

std::vector<BusySetting>& busySettingRegistry();

// The registered busy setting of a type, or null when its effect has none yet.
const BusySetting* busySettingFor (VondEffects::Type type);

struct RegisterBusySetting
{
    explicit RegisterBusySetting (BusySetting setting) { busySettingRegistry().push_back (std::move (setting)); }
};
} // namespace VondTest

#define VOND_BUSY_SETTING(name, effectType, ...) \
    static const ::VondTest::RegisterBusySetting name { ::VondTest::BusySetting { effectType, __VA_ARGS__ } };
