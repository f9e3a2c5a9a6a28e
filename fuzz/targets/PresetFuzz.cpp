// A ".vmpreset" file on disk, read and loaded as the preset browser does.

#include "FuzzSupport.h"

#include "presets/PresetFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = VondFuzz::freshProcessor();
    const auto file = VondFuzz::writeInputFile ("fuzz.vmpreset", data, size);

    if (VondPresets::loadUserPreset (processor, file))
    {
        VondFuzz::processorChanged();
        VondFuzz::checkWholeValidState (processor);
    }
    else
    {
        VondFuzz::checkUnchanged (processor);
    }
    return 0;
}
