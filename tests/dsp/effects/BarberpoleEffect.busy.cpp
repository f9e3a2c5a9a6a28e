#include "support/BusySettings.h"

// Sixteen sections in each of the four cascades, the widest sweep, strong feedback.
VOND_BUSY_SETTING (barberpoleBusy, VondEffects::Type::barberpolePhaser,
                   { { "mix", 1.0f }, { "rate", 6.66f }, { "depth", 1.0f }, { "feedback", 0.9f },
                     { "stages", 16.0f }, { "spread", 4.0f } })
