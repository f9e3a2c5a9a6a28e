/*
 * Combines coarse quantising, held samples, a lowered band limit and clipping.
 */
#include "support/BusySettings.h"

VOND_BUSY_SETTING (corrodeBusy, VondEffects::Type::corrode,
                   { { "mix", 1.0f }, { "amount", 0.8f }, { "downsample", 0.4f }, { "bandLimit", 4000.0f }, { "clipLevel", 0.5f } })
