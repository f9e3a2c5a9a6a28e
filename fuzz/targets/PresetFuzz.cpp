// A ".vmpreset" file on disk, read and loaded as the preset browser does.

#include "FuzzSupport.h"

#include "presets/PresetFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = VondFuzz::freshProcessor();
    const auto file = VondFuzz::writeInputFile ("fuzz.vmpreset", data, size);

    VondFuzz::checkLoad (processor, VondPresets::loadUserPreset (processor, file));
    return 0;
}
