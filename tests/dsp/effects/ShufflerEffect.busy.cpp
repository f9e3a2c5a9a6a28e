#include "support/BusySettings.h"

// Every slice processed: glitched, often reversed, transposed, jittered and gated.
VOND_BUSY_SETTING (shufflerBusy, VondEffects::Type::bufferShuffler,
                   { { "mix", 1.0f }, { "division", 0.0f }, { "slices", 32.0f }, { "shuffle", 0.8f },
                     { "probability", 0.9f }, { "reverse", 0.5f }, { "jitter", 0.6f }, { "pitch", 7.0f },
                     { "gate", 0.8f } })
