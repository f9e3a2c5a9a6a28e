/*
 * Registers SHIFT's busy values, which LegacyShiftTests.cpp also uses, with feedback running.
 */
#include "support/BusySettings.h"

VOND_BUSY_SETTING (shiftBusy, VondEffects::Type::shift,
                   { { "mix", 1.0f }, { "shift", 330.0f }, { "fine", 7.5f }, { "feedback", 0.8f }, { "stereo", 0.5f } })
