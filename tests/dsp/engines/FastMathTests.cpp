/*
 * Measures the fast approximations against the standard library's double-precision functions, then
 * checks the special values that an error sweep does not cover. The sweeps go through
 * largestError, which takes any pair of one-argument functions. The last test lets Rotator build
 * up its own rounding error over a long run and bounds the drift.
 */
#include "dsp/engines/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Largest absolute error against the double-precision function over [from, to] in `steps` steps.
template <typename Fast, typename Exact>
double largestError (Fast fast, Exact exact, double from, double to, int steps)
{
    double worst = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        // The point is narrowed to float first and both functions get that same value, so the
        // rounding of x is not counted as an error of the approximation.
        const auto x = (float) (from + (to - from) * i / steps);
        worst = std::max (worst, std::abs ((double) fast (x) - exact ((double) x)));
    }
    return worst;
}

TEST (FastMath, StaysWithinItsStatedErrors)
{
    struct Row { const char* what; double error; double bound; };
    // These adapters give sincos and atan2 the one-argument form largestError needs. The first
    // atan2 sweep fixes x at 1 and covers the right half-plane; the second fixes y at -1 and
    // covers the lower half.
    const auto sine = [] (float x) { float s, c; VondFast::sincos (x, s, c); return s; };
    const auto cosine = [] (float x) { float s, c; VondFast::sincos (x, s, c); return c; };
    const auto atanOfSlope = [] (float x) { return VondFast::atan2 (x, 1.0f); };
    const auto atanFromBehind = [] (float x) { return VondFast::atan2 (-1.0f, x); };
    const Row rows[] = {
        { "tanh, saturating range",   largestError (VondFast::tanh, [] (double x) { return std::tanh (x); }, -12.0, 12.0, 2000000), 4e-7 },
        { "tanh, near 0",             largestError (VondFast::tanh, [] (double x) { return std::tanh (x); }, -0.01, 0.01, 200000), 4e-7 },
        { "sin, |x| up to 1000",      largestError (sine, [] (double x) { return std::sin (x); }, -1000.0, 1000.0, 2000000), 9e-8 },
        { "cos, |x| up to 1000",      largestError (cosine, [] (double x) { return std::cos (x); }, -1000.0, 1000.0, 2000000), 9e-8 },
        { "atan2 over slopes",        largestError (atanOfSlope, [] (double x) { return std::atan2 (x, 1.0); }, -50.0, 50.0, 2000000), 3e-7 },
        { "atan2, all four quadrants", largestError (atanFromBehind, [] (double x) { return std::atan2 (-1.0, x); }, -50.0, 50.0, 2000000), 3e-7 },
        { "floor",                    largestError (VondFast::floor, [] (double x) { return std::floor (x); }, -2.0e7, 2.0e7, 2000000), 0.0 },
    };
    for (const auto& row : rows)
        EXPECT_LE (row.error, row.bound) << row.what;
}

TEST (FastMath, KeepsSignedZerosAndNonFiniteValues)
{
    // -0.0 == 0.0 holds, so only the sign bit can show that the sign survived.
    EXPECT_TRUE (std::signbit (VondFast::tanh (-0.0f)));
    EXPECT_FALSE (std::signbit (VondFast::tanh (0.0f)));
    EXPECT_EQ (VondFast::tanh (inf), 1.0f);
    EXPECT_EQ (VondFast::tanh (-inf), -1.0f);
    EXPECT_TRUE (std::isnan (VondFast::tanh (nan)));

    // The signed-zero and axis cases of std::atan2.
    for (const float y : { 0.0f, -0.0f, 1.0f, -1.0f })
        for (const float x : { 0.0f, -0.0f, 1.0f, -1.0f })
            EXPECT_FLOAT_EQ (VondFast::atan2 (y, x), std::atan2 (y, x)) << "atan2 (" << y << ", " << x << ")";
    EXPECT_TRUE (std::isnan (VondFast::atan2 (nan, 1.0f)));

    // Both start at 0, so a sincos that left its outputs untouched on NaN would fail.
    float s = 0.0f, c = 0.0f;
    VondFast::sincos (nan, s, c);
    EXPECT_TRUE (std::isnan (s) && std::isnan (c));

    EXPECT_TRUE (std::isnan (VondFast::floor (nan)));
    // Truncation towards zero would give 0 here.
    EXPECT_EQ (VondFast::floor (-0.5f), -1.0f);
    // 3e9 is beyond a 32-bit signed integer, so a floor that goes through such a conversion must
    // leave large values alone.
    EXPECT_EQ (VondFast::floor (3.0e9f), 3.0e9f);
    EXPECT_FALSE (VondFast::isFinite (inf));
    EXPECT_FALSE (VondFast::isFinite (nan));
    EXPECT_TRUE (VondFast::isFinite (std::numeric_limits<float>::max()));
}

TEST (FastMath, RotatorFollowsTheExactCarrierOverLongBlocks)
{
    VondFast::Rotator rotator;
    const double start = 2.5, step = 0.0123;
    rotator.start (start, step);
    double worst = 0.0;
    for (int n = 0; n < 8192; ++n)
    {
        // The comparison comes before the advance, so step n is checked at start + n x step and
        // the first pass sees the start angle itself. 8192 steps of 0.0123 make about 100.8
        // radians, some 16 turns.
        worst = std::max ({ worst, std::abs (rotator.sin() - std::sin (start + n * step)),
                            std::abs (rotator.cos() - std::cos (start + n * step)) });
        rotator.advance();
    }
    EXPECT_LT (worst, 1e-12);
}
} // namespace
