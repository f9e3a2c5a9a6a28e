#include "support/BusySettings.h"

// Deepest, fastest sweep with strong feedback.
VOND_BUSY_SETTING (flangeBusy, VondEffects::Type::flange,
                   { { "mix", 1.0f }, { "rate", 10.0f }, { "baseDelay", 12.0f }, { "depth", 10.0f },
                     { "feedback", 0.95f }, { "stereo", 0.5f }, { "tone", 9000.0f } })
