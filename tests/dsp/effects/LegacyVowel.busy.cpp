// VOWEL works hardest between two rows, at high resonance and drive.
#include "support/BusySettings.h"

VOND_BUSY_SETTING (vowelBusy, VondEffects::Type::vowel,
                   { { "mix", 1.0f }, { "morph", 0.63f }, { "spread", 1.6f }, { "resonance", 0.95f }, { "drive", 12.0f } })
