// "midi-settings.xml": whatever the file holds, two plain switches come out, and what they
// write reads back as the same switches.

#include "FuzzSupport.h"

#include "midi/MidiMapFiles.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = VondFuzz::writeInputFile ("midi-settings.xml", data, size);
    const auto settings = VondMidiCc::readMidiSettings (file);

    VondFuzz::check (VondMidiCc::writeMidiSettings (file, settings), "the settings could not be written back");
    const auto again = VondMidiCc::readMidiSettings (file);
    VondFuzz::check (again.saveWithPresets == settings.saveWithPresets && again.globalMidiMap == settings.globalMidiMap,
                     "the written settings read back differently");
    return 0;
}
