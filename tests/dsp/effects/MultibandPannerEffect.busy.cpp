#include "support/BusySettings.h"

// 3 BAND with every band panned and tilted on the circular law, gliding.
VOND_BUSY_SETTING (multibandPannerBusy, VondEffects::Type::multibandPanner,
                   { { "mix", 1.0f }, { "mode", 1.0f }, { "panLaw", 0.0f }, { "smooth", 40.0f }, { "lowPan", -0.6f },
                     { "midPan", 0.3f }, { "highPan", 0.8f }, { "lowMidX", 300.0f }, { "midHighX", 4000.0f },
                     { "msBalance", 0.4f } })
