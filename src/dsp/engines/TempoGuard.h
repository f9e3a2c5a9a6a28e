#pragma once

// The tempo guard of the step clocks that follow the host down to 1 BPM (the trance gate and the
// buffer shuffler): a finite tempo below 20 BPM counts as max (bpm, 1); everything else goes
// through the shared guard (120 BPM when not finite, at most 400 BPM). The chain hands every
// effect a tempo already through the shared guard, so in the product the floor is 20 BPM.

#include "dsp/Effect.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
inline double guardedBpmFromOne (double bpm) noexcept
{
    if (std::isfinite (bpm) && bpm < 20.0)
        return std::max (bpm, 1.0);
    return guardedBpm (bpm);
}
} // namespace VondSlotDSP
