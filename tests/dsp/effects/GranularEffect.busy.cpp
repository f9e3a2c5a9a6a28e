#include "support/BusySettings.h"

// A grain start every millisecond with long grains keeps all twelve grains busy.
VOND_BUSY_SETTING (granularBusy, VondEffects::Type::granularDelay,
                   { { "mix", 1.0f }, { "delay", 800.0f }, { "attack", 20.0f }, { "grainHold", 500.0f },
                     { "grainSpacing", 2.0f }, { "density", 2.0f }, { "waveSpacing", 40.0f },
                     { "pitch", 7.0f }, { "rate", 1.5f }, { "feedback", 0.9f } })
