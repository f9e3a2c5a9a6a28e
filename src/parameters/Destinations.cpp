/*
 * Builds the list of destination names in index order, so a name's position equals its destination
 * number. The fixed names come first, then two per-slot blocks laid out the way slotDestination
 * numbers them, then the macro. The order of the appends is therefore the numbering itself.
 */
#include "parameters/Destinations.h"

namespace VondEffects
{
namespace
{
constexpr const char* fixedNames[firstSlotDestination] = {
    "Off", "Global Input", "Global Output",
    "Legacy Aperture Mix", "Legacy Aperture Cutoff", "Legacy Aperture Resonance", "Legacy Aperture Drive",
    "Legacy Comb Mix", "Legacy Comb Tune", "Legacy Comb Feedback", "Legacy Comb Damping",
    "Legacy Vowel Mix", "Legacy Vowel Morph", "Legacy Vowel Spread", "Legacy Vowel Resonance",
    "Legacy Corrode Mix", "Legacy Corrode Bit Depth", "Legacy Ring Mix", "Legacy Ring Carrier",
    "Legacy Resonator Mix", "Legacy Resonator Tune", "Legacy Resonator Feedback",
    "Legacy Shift Mix", "Legacy Shift Amount",
    "Legacy Ratchet Mix", "Legacy Ratchet Count", "Legacy Ratchet Rate", "Legacy Ratchet Pitch", "Legacy Ratchet Curve",
    "Legacy Delay Mix", "Legacy Delay Time", "Legacy Delay Feedback", "Legacy Delay Tone",
    "Legacy Delay Repeat Pitch", "Legacy Delay Gate Length",
    "Legacy Reverb Mix", "Legacy Reverb Size", "Legacy Reverb Decay", "Legacy Reverb Damping",
    "Legacy Reverb Gravity", "Legacy Reverb Gate Length",
    "Legacy Ring Waveform", "Legacy Ratchet Division", "Legacy Ratchet Pan",
    "Legacy Resonator Decay", "Legacy Resonator Damping", "Legacy Shift Feedback", "Legacy Vowel Drive",
    "Legacy Delay Gate On/Off", "Legacy Delay Division", "Legacy Delay Gate Repeats",
    "Legacy Corrode Band Limit", "Legacy Corrode Downsample", "Legacy Corrode Clip Level"
};

juce::String slotLabel (int slot) { return "Slot " + juce::String (slot + 1) + " "; }
} // namespace

juce::StringArray allDestinationChoices()
{
    juce::StringArray names;
    names.ensureStorageAllocated (VondModulation::numDestinations);

    for (auto* name : fixedNames)
        names.add (name);

    // Keys 0 to 64 run slot by slot, 65 names per slot: slot index 2 with key 5 lands at 54 + 130
    // + 5 = 189, named Slot 3 Tune.
    for (int s = 0; s < numSlots; ++s)
    {
        names.add (slotLabel (s) + "Reserved");
        for (int k = 1; k <= 64; ++k)
            names.add (slotLabel (s) + targetName (static_cast<TargetKey> (k)));
    }

    // Here the key is the outer loop, so one key fills ten neighbouring positions, starting at
    // 704: key 65 of slot index 3 is 54 + 650 + 3 = 707. Swapping the loops would mislabel stored
    // destinations.
    for (int k = 65; k <= 73; ++k)
        for (int s = 0; s < numSlots; ++s)
            names.add (slotLabel (s) + targetName (static_cast<TargetKey> (k)));

    names.add ("Global MURV");
    jassert (names.size() == VondModulation::numDestinations);
    return names;
}
} // namespace VondEffects
