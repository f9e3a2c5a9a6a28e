/*
 * Runs the doubler fully wet with deep drift, doubled width and feedback.
 */
#include "support/BusySettings.h"

VOND_BUSY_SETTING (doublerBusy, VondEffects::Type::doubler,
                   { { "mix", 1.0f }, { "delay", 45.0f }, { "detune", 30.0f }, { "rate", 3.0f },
                     { "depth", 1.0f }, { "width", 2.0f }, { "feedback", 0.6f } })
