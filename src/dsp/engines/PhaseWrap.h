#pragma once

#include <cmath>

namespace VondPhase
{
// The fractional part of a cycle position, in [0, 1) also for negative input (a result that
// rounds up to 1 becomes 0).
inline double wrap (double x) noexcept
{
    const double f = x - std::floor (x);
    return f < 1.0 ? f : 0.0;
}
} // namespace VondPhase
