#pragma once

// Below about -300 dB a recirculating value is set to exact zero: a decaying loop would otherwise
// settle on denormals (the smallest one times a gain near 1 rounds back to itself), cost CPU and
// never fall silent.

#include <cmath>

namespace VondFlush
{
inline float tiny (float v) noexcept
{
    return std::abs (v) < 1.0e-15f ? 0.0f : v;
}

inline void tiny (float* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = tiny (values[i]);
}
} // namespace VondFlush
