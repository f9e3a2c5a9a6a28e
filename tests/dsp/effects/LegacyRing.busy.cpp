#include "support/BusySettings.h"

// The sine family costs the most: one sine per channel and sample.
VOND_BUSY_SETTING (ringBusy, VondEffects::Type::ring,
                   { { "mix", 1.0f }, { "carrier", 730.0f }, { "waveform", 7.0f }, { "noteTrack", 0.3f }, { "stereoPhase", 90.0f } })
