#pragma once

// The interface settings that are not part of a sound, as plain records: what the theme manager
// owns, reads from and writes to "ui-settings.xml". No behaviour; any thread may copy them.

#include <array>
#include <cstddef>

namespace VondTheme
{
struct Settings
{
    bool hideLfoLiveOutput = true;
    bool hideWanderLiveOutput = false;
    bool staticLfoDisplays = false;
    int scalingMode = 0;                 // 0 compact, 1 relaxed, 2 classic
    bool colourPresetRecall = false;     // PRESET RECALL
    int delayTimingCategories = 7;       // bit 0 regular, bit 1 triplet, bit 2 dotted; 1..7
    bool delayTimingByLength = true;
    std::array<float, 4> hue { 198.18184f, 256.53845f, 313.29544f, 228.57141f }; // degrees
    std::array<float, 4> bright { 1.0f, 1.0f, 1.0f, 1.0f };  // 0.5..1.5, the background 0..2
};

struct PaletteSlot
{
    bool used = false;
    std::array<float, 4> hue { 0.0f, 0.0f, 0.0f, 0.0f };
    std::array<float, 4> bright { 1.0f, 1.0f, 1.0f, 1.0f };
};

// Slot 0 is never used; slots 1..16 are PALETTE 1..16.
constexpr int paletteSlotCount = 17;
using Palettes = std::array<PaletteSlot, (std::size_t) paletteSlotCount>;
} // namespace VondTheme
