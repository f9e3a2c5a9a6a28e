#pragma once

// What the fuzz targets share: a temporary home for the whole process, a property check that
// stops the run with a message, files written from the input, and one long-lived processor
// with a fixed starting state so every input is judged from the same place.

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace VondFuzz
{
// Points HOME and the XDG folders at a temporary folder (once per process) and starts the
// framework's message manager for the targets that need one.
void setUp();

// A failed property: prints what and aborts, so the fuzzer keeps the input as a finding and a
// corpus replay fails.
[[noreturn]] void fail (const char* what);
inline void check (bool condition, const char* what)
{
    if (! condition)
        fail (what);
}

// The input as a file of the temporary home, written again on every call.
juce::File writeInputFile (const juce::String& name, const std::uint8_t* data, std::size_t size);

// The processor's full state document.
juce::MemoryBlock stateOf (VondMurvAudioProcessor& processor);

// A prepared processor, put back to its starting state whenever the last load changed it.
VondMurvAudioProcessor& freshProcessor();

// The property of every load into the shared processor. A load that reported success leaves a
// whole valid state: every parameter finite and inside its range, the order a permutation, the
// slot types known, a state document that reads back to itself, and a block of noise that comes
// out finite. A load that reported failure changed nothing: the starting state is still there.
void checkLoad (VondMurvAudioProcessor& processor, bool loaded);
} // namespace VondFuzz
