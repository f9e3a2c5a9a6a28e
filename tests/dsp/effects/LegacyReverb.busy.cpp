#include "support/BusySettings.h"

// VOID, the largest algorithm, at full size and decay, with motion, the gravity loop and the gate.
VOND_BUSY_SETTING (legacyReverbBusy, VondEffects::Type::nullspaceReverb,
                   { { "mix", 1.0f }, { "algorithm", 7.0f }, { "size", 1.0f }, { "decay", 30.0f },
                     { "preDelay", 40.0f }, { "motionDepth", 0.6f }, { "motionRate", 0.8f },
                     { "gravity", 7.0f }, { "gravityFeedback", 0.5f }, { "gateEnabled", 1.0f },
                     { "gateTiming", 0.0f }, { "gateLength", 300.0f }, { "gateThreshold", -40.0f } })
