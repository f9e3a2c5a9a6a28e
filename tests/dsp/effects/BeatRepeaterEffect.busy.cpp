#include "support/BusySettings.h"

// Short transposed, gated loops that are recaptured often and may play backwards.
VOND_BUSY_SETTING (beatRepeaterBusy, VondEffects::Type::beatRepeater,
                   { { "mix", 1.0f }, { "timing", 1.0f }, { "division", 2.0f }, { "repeats", 4.0f }, { "beat", 3.0f },
                     { "probability", 0.7f }, { "pitch", 5.0f }, { "reverse", 0.5f }, { "gate", 0.7f } })
