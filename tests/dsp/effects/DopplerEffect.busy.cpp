#include "support/BusySettings.h"

// Orbit on turns the per-sample stereo rotation on.
VOND_BUSY_SETTING (dopplerBusy, VondEffects::Type::spectralDoppler,
                   { { "mix", 1.0f }, { "doppler", 180.0f }, { "rate", 4.0f }, { "depth", 0.9f }, { "width", 1.6f },
                     { "focus", 0.7f }, { "stereo", 0.5f }, { "feedback", 0.6f }, { "orbit", 1.0f } })
