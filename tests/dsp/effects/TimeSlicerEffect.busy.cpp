#include "support/BusySettings.h"

// GRANULAR at its densest: short grains every 8 samples (about 20 at once), transposed, jittered
// and spread along a warped cycle.
VOND_BUSY_SETTING (timeSlicerBusy, VondEffects::Type::timeSlicer,
                   { { "mix", 1.0f }, { "division", 0.0f }, { "engine", 1.0f }, { "decelAccel", 0.6f },
                     { "pitch", 7.0f }, { "jitter", 0.4f }, { "grainSize", 5.0f }, { "overlap", 0.95f },
                     { "stereoSpread", 0.8f }, { "window", 0.0f } })
