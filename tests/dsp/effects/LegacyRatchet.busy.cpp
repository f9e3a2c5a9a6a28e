#include "support/BusySettings.h"

// Audio and MIDI triggers, the fullest burst (16 x 8 hits), accelerating, transposed and panned.
VOND_BUSY_SETTING (ratchetBusy, VondEffects::Type::ratchet,
                   { { "mix", 1.0f }, { "count", 16.0f }, { "countMultiplier", 3.0f }, { "timing", 1.0f },
                     { "division", 0.0f }, { "curve", 1.0f }, { "pitch", 7.0f }, { "pan", 0.8f },
                     { "probability", 1.0f }, { "trigger", 2.0f }, { "threshold", -50.0f } })
