#include "support/BusySettings.h"

// Every step sounding with a chance (one draw per step), the shortest steps, NEXT GATE lookups and
// a fresh dynamic random pattern every cycle.
VOND_BUSY_SETTING (tranceGateBusy, VondEffects::Type::tranceGate,
                   { { "mix", 1.0f }, { "division", 5.0f }, { "stepLength", 0.6f }, { "patternLength", 6.0f },
                     { "smooth", 0.3f }, { "depth", 1.0f }, { "autoRandomise", 1.0f }, { "autoRandomiseBinary", 0.0f },
                     { "gateLengthMode", 1.0f },
                     { "prob01", 0.5f }, { "prob02", 0.5f }, { "prob03", 0.5f }, { "prob04", 0.5f },
                     { "prob05", 0.5f }, { "prob06", 0.5f }, { "prob07", 0.5f }, { "prob08", 0.5f },
                     { "prob09", 0.5f }, { "prob10", 0.5f }, { "prob11", 0.5f }, { "prob12", 0.5f },
                     { "prob13", 0.5f }, { "prob14", 0.5f }, { "prob15", 0.5f }, { "prob16", 0.5f } })
