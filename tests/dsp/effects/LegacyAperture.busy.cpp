// APERTURE FILTER works hardest as a driven, resonant notch at 24 dB with envelope and key tracking.
#include "support/BusySettings.h"

VOND_BUSY_SETTING (apertureBusy, VondEffects::Type::apertureFilter,
                   { { "type", 3.0f }, { "cutoff", 1200.0f }, { "resonance", 0.9f }, { "drive", 12.0f }, { "mix", 1.0f },
                     { "bias", 0.6f }, { "keyTrack", 0.5f }, { "envelope", 0.5f }, { "slope", 1.0f } })
