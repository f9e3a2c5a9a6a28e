#pragma once

// The effects' random generator: a 48-bit linear congruential generator with a fixed seed per
// effect class, never reseeded by prepare or reset, so the patterns it makes are part of the
// sound. A draw is bits 16..47 of the new state.

#include <cstdint>

namespace VondSlotDSP
{
class EffectRandom
{
public:
    explicit constexpr EffectRandom (std::uint64_t seed) noexcept : state (seed) {}

    // The framework's seeding rule: the seed is taken as the state directly.
    constexpr void setSeed (std::uint64_t seed) noexcept { state = seed; }
    constexpr std::uint64_t getState() const noexcept { return state; }

    constexpr std::int32_t nextInt() noexcept
    {
        state = (state * 0x5DEECE66Dull + 11ull) & 0xFFFFFFFFFFFFull;
        return static_cast<std::int32_t> (static_cast<std::uint32_t> (state >> 16));
    }

    constexpr std::uint32_t nextUnsigned() noexcept { return static_cast<std::uint32_t> (nextInt()); }

    // min (unsigned draw x 2^-32, 0.99999988)
    constexpr float nextUnit() noexcept
    {
        const float v = static_cast<float> (nextUnsigned()) * 2.3283064365386963e-10f;
        return v < 0.99999988f ? v : 0.99999988f;
    }

    // Bit 30 of a draw.
    constexpr bool nextBool() noexcept { return (nextInt() & 0x40000000) != 0; }

private:
    std::uint64_t state;
};

// Four characters read as a big-endian 32-bit number ('RTCH' -> 0x52544348).
constexpr std::uint64_t fourCharSeed (const char (&text)[5]) noexcept
{
    return (std::uint64_t (std::uint8_t (text[0])) << 24) | (std::uint64_t (std::uint8_t (text[1])) << 16)
         | (std::uint64_t (std::uint8_t (text[2])) << 8) | std::uint64_t (std::uint8_t (text[3]));
}
} // namespace VondSlotDSP
