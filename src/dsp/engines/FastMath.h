#pragma once

// Fast forms of the functions the effects call per sample. Branch-free apart from the
// clamp, so loops over them vectorise.

#include <algorithm>
#include <cmath>
#include <limits>

namespace VondFast
{
// std::isfinite as one comparison, which vectorises (NaN compares false).
inline bool isFinite (float x) noexcept { return std::abs (x) <= std::numeric_limits<float>::max(); }

// std::floor without SSE4.1's rounding instruction, so loops over it vectorise on plain SSE2:
// through a conversion to int below 2^23 in magnitude (beyond it every float is whole). Exact;
// NaN stays NaN.
inline float floor (float x) noexcept
{
    const bool small = std::abs (x) < 8388608.0f;
    const float whole = (float) (int) (small ? x : 0.0f);
    const float down = whole > x ? whole - 1.0f : whole;
    return small ? down : x;
}

// tanh in single precision as a rational function (odd degree 13 over even degree 6) of the input
// clamped to +-7.9053, where tanh is 1 to within float's resolution. Largest error against the
// exact tanh, over every float: 4e-7 absolute and relative (std::tanh in float: 1e-7). Below
// 0.0004 it returns x itself, so +0 and -0 keep their sign; NaN stays NaN, +-inf gives +-1.
inline float tanh (float v) noexcept
{
    const float x = std::clamp (v, -7.90531110763549805f, 7.90531110763549805f);
    const float x2 = x * x;
    float p = -2.76076847742355e-16f;
    p = p * x2 + 2.00018790482477e-13f;
    p = p * x2 - 8.60467152213735e-11f;
    p = p * x2 + 5.12229709037114e-08f;
    p = p * x2 + 1.48572235717979e-05f;
    p = p * x2 + 6.37261928875436e-04f;
    p = p * x2 + 4.89352455891786e-03f;
    float q = 1.19825839466702e-06f;
    q = q * x2 + 1.18534705686654e-04f;
    q = q * x2 + 2.26843463243900e-03f;
    q = q * x2 + 4.89352518554385e-03f;
    return std::abs (v) < 0.0004f ? v : x * p / q;
}
} // namespace VondFast

namespace VondFast
{
// The sine and cosine of angle + n * step for n = 0, 1, 2, ... by complex rotation, in double
// precision: two multiplies and adds per step instead of a sine and a cosine. The rounding
// drift grows by about 1e-16 per step, so an owner starts it again from its exact angle every
// block and it stays within 1e-12 of the true values.
class Rotator
{
public:
    void start (double angle, double step) noexcept
    {
        s = std::sin (angle);
        c = std::cos (angle);
        stepSin = std::sin (step);
        stepCos = std::cos (step);
    }

    double sin() const noexcept { return s; }
    double cos() const noexcept { return c; }

    void advance() noexcept
    {
        const double nextCos = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextCos;
    }

private:
    double s = 0.0, c = 1.0, stepSin = 0.0, stepCos = 1.0;
};
} // namespace VondFast

namespace VondFast
{
// Sine and cosine in single precision: the angle reduced by the nearest multiple of pi/2 (pi/2 in
// three parts, so the reduction is exact to float's resolution), then Taylor polynomials of
// degree 11 and 12 on [-pi/4, pi/4]. Largest error, for |x| up to 1000: 9e-8 absolute
// (std::sin in float: 3e-8). NaN gives NaN; beyond 2^23 quarter turns the reduction is skipped.
inline void sincos (float x, float& sine, float& cosine) noexcept
{
    float q = VondFast::floor (x * 0.636619772367581f + 0.5f);
    q = std::abs (q) < 8388608.0f ? q : 0.0f;
    float r = x - q * 1.5703125f;
    r -= q * 4.837512969970703125e-4f;
    r -= q * 7.549789954891882e-8f;

    const float r2 = r * r;
    float s = -2.5052108385441720e-08f;
    s = s * r2 + 2.7557319223985893e-06f;
    s = s * r2 - 1.9841269841269841e-04f;
    s = s * r2 + 8.3333333333333333e-03f;
    s = s * r2 - 1.6666666666666667e-01f;
    s = r + r * r2 * s;
    float c = 2.0876756987868099e-09f;
    c = c * r2 - 2.7557319223985891e-07f;
    c = c * r2 + 2.4801587301587302e-05f;
    c = c * r2 - 1.3888888888888889e-03f;
    c = c * r2 + 4.1666666666666667e-02f;
    c = c * r2 - 0.5f;
    c = 1.0f + r2 * c;

    // Quarter turns: 1 swaps the pair, 2 negates the sine and 1 or 2 the cosine.
    const int quadrant = (int) q;
    const bool swap = (quadrant & 1) != 0;
    const float sineBase = swap ? c : s;
    const float cosineBase = swap ? s : c;
    sine = (quadrant & 2) != 0 ? -sineBase : sineBase;
    cosine = ((quadrant + 1) & 2) != 0 ? -cosineBase : cosineBase;
}
} // namespace VondFast

namespace VondFast
{
// atan2 in single precision: the smaller of |x|, |y| over the larger, reduced once more above
// tan(pi/8) by atan (t) = pi/4 + atan ((t - 1) / (t + 1)), an odd polynomial of degree 9 there,
// then the octant and the signs put back. Largest error 3e-7 rad (std::atan2 in float: 2.5e-7).
// For finite x and y: signed zeros give what std::atan2 gives (atan2 (+0, -0) = pi); NaN gives NaN.
inline float atan2 (float y, float x) noexcept
{
    const float ax = std::abs (x), ay = std::abs (y);
    const float big = std::max (ax, ay), small = std::min (ax, ay);
    const float t = big > 0.0f ? small / (big > 0.0f ? big : 1.0f) : 0.0f;
    const bool upper = t > 0.41421356237309505f;
    const float u = upper ? (t - 1.0f) / (t + 1.0f) : t;
    const float z = u * u;
    float p = 8.05374449538e-2f;
    p = p * z - 1.38776856032e-1f;
    p = p * z + 1.99777106478e-1f;
    p = p * z - 3.33329491539e-1f;
    float r = p * z * u + u;
    r = upper ? r + 0.78539816339744831f : r;
    r = ay > ax ? 1.5707963267948966f - r : r;
    r = std::signbit (x) ? 3.1415926535897932f - r : r;
    const float either = x + y;   // NaN when either is
    return either == either ? std::copysign (r, y) : either;
}
} // namespace VondFast
