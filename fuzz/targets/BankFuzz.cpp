// The "VMPBANK1" bank parser, and the first entries of a bank it accepts loaded as presets.

#include "FuzzSupport.h"

#include "presets/PresetFiles.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto presets = VondPresets::parseFactoryBank (data, size);

    // A bank is taken whole: its header's count of entries, all inside the input.
    if (! presets.empty())
    {
        VondFuzz::check (size >= 12, "a bank shorter than its header");
        const auto count = juce::ByteOrder::littleEndianInt (data + 8);
        VondFuzz::check (presets.size() == count && count <= VondPresets::maxBankEntries, "a bank cut short");

        std::size_t stored = 12;
        for (const auto& preset : presets)
        {
            stored += 6 + preset.data.getSize();
            const auto* name = preset.name.toRawUTF8();
            VondFuzz::check (juce::CharPointer_UTF8::isValidString (name, (int) std::strlen (name)), "a name that is not UTF-8");
        }
        VondFuzz::check (stored <= size, "bank entries larger than the bank");
    }

    constexpr std::size_t entriesLoaded = 4;
    for (std::size_t i = 0; i < std::min (presets.size(), entriesLoaded); ++i)
    {
        const auto& preset = presets[i];
        if (preset.data.isEmpty())
            continue;
        auto& processor = VondFuzz::freshProcessor();
        VondFuzz::checkLoad (processor, processor.loadPresetFromData (preset.data.getData(), (int) preset.data.getSize()));
    }
    return 0;
}
