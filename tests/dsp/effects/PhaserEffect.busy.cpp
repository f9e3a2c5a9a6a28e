#include "support/BusySettings.h"

// Twelve sections, a separate coefficient per channel, the full sweep, strong feedback.
VOND_BUSY_SETTING (phaserBusy, VondEffects::Type::phaser,
                   { { "mix", 1.0f }, { "rate", 10.0f }, { "centre", 8000.0f }, { "depth", 1.0f },
                     { "feedback", 0.95f }, { "stages", 12.0f }, { "stereo", 0.35f } })
