/*
 * Registers one set of wavefolder values, which the mix-zero test looks up by effect type.
 */
#include "support/BusySettings.h"

VOND_BUSY_SETTING (wavefolderBusy, VondEffects::Type::wavefolder,
                   { { "mix", 1.0f }, { "drive", 8.0f }, { "folds", 6.0f }, { "stages", 8.0f }, { "threshold", 0.3f },
                     { "symmetry", 0.4f }, { "bias", 0.2f }, { "tone", 8000.0f } })
