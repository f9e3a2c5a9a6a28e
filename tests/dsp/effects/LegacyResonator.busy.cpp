#include "support/BusySettings.h"

// Full click reduction keeps the delay glide running every sample.
VOND_BUSY_SETTING (resonatorBusy, VondEffects::Type::resonator,
                   { { "mix", 1.0f }, { "tune", 110.0f }, { "decay", 4.0f }, { "damping", 0.5f }, { "feedback", 0.95f },
                     { "clickReduction", 100.0f } })
