#pragma once

// First-order all-pass sections in series, as the phasers sweep them. One section:
// y = s - g x; s = x + g y, with g = (1 - t) / (1 + t), t = tan (pi f / sampleRate): unity gain
// everywhere and a phase of -90 degrees at f.

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VondAllpass
{
// The coefficient for a corner frequency held within [lowest, highest] and below 0.45 of the
// sample rate: above Nyquist the tangent changes sign and |g| leaves the unit circle.
inline float coefficient (float frequency, double sampleRate, float lowest, float highest) noexcept
{
    const float ceiling = std::min (highest, (float) (0.45 * sampleRate));
    float f = frequency >= lowest ? frequency : lowest;   // a NaN frequency takes the floor
    f = std::min (f, ceiling);
    const float t = std::tan (std::numbers::pi_v<float> * f / (float) sampleRate);
    return (1.0f - t) / (1.0f + t);
}

// Runs x through `sections` sections with states `state` and returns the cascade output.
inline float run (float* state, int sections, float g, float x) noexcept
{
    for (int k = 0; k < sections; ++k)
    {
        const float y = state[k] - g * x;
        state[k] = x + g * y;
        x = y;
    }
    return x;
}
} // namespace VondAllpass
