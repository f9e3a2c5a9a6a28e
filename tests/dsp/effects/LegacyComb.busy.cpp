// COMB works hardest at high feedback with a gliding retune.
#include "support/BusySettings.h"

VOND_BUSY_SETTING (combBusy, VondEffects::Type::comb,
                   { { "mix", 1.0f }, { "tune", 220.0f }, { "feedback", 0.95f }, { "damping", 0.3f }, { "bias", 0.4f },
                     { "keyTrack", 0.5f }, { "clickReduction", 100.0f } })
