// A MIDI map file read from disk and applied as the MIDI page's "load map" does.

#include "FuzzSupport.h"

#include "midi/MidiMapFiles.h"

namespace
{
void checkMappings (VondMurvAudioProcessor& processor)
{
    const int count = (int) processor.getParameters().size();
    for (int i = 0; i < VondMidiCc::numSlots; ++i)
    {
        const auto slot = processor.midiCc.getSlot (i);
        // A slot counts as empty only when both fields are negative. One with target 5 and cc -1
        // goes on and fails the controller check.
        if (slot.target < 0 && slot.cc < 0)
            continue;
        VondFuzz::check (slot.target >= 0 && slot.target < count, "a mapping to no parameter");
        VondFuzz::check (slot.cc >= 0 && slot.cc <= VondMidiCc::pitchBendCode, "a mapping from no controller");
        VondFuzz::check (slot.channel >= 0 && slot.channel <= 16, "a mapping on no channel");
        // Comparing with earlier slots covers each pair once. An empty earlier slot has a negative
        // target, which cannot equal the valid one here.
        for (int j = 0; j < i; ++j)
        {
            const auto other = processor.midiCc.getSlot (j);
            VondFuzz::check (other.target != slot.target, "two mappings to one parameter");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = VondFuzz::freshProcessor();
    const auto file = VondFuzz::writeInputFile ("fuzz.vmmidimap", data, size);

    const auto map = VondMidiCc::readMidiMapFile (file);
    const bool applied = processor.applyMidiMapTree (map, nullptr);
    // Checked before checkLoad because that call writes the state and loads it again, which could
    // hide a bad mapping or introduce one.
    if (applied)
        checkMappings (processor);
    VondFuzz::checkLoad (processor, applied);
    if (applied)
        checkMappings (processor);   // and still after the state's round trip
    return 0;
}
