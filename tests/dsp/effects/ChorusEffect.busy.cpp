#include "support/BusySettings.h"

// Six voices (twelve taps a sample), fanned depths, strong feedback.
VOND_BUSY_SETTING (chorusBusy, VondEffects::Type::hyperprismChorus,
                   { { "mix", 1.0f }, { "rate", 5.0f }, { "delay", 45.0f }, { "depth", 36.0f },
                     { "voices", 6.0f }, { "spread", 1.0f }, { "prism", 1.0f }, { "feedback", 0.9f },
                     { "width", 2.0f } })
