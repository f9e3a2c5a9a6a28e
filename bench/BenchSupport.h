#pragma once

// What the benchmark files share: the rate and block size every row runs at, each type's
// setting, an effect harness whose transport can play, and the per-frame counter.

#include "support/DspHelpers.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace VondBench
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int sourceBlocks = 64;   // the input cycles through this much noise
constexpr double playingBpm = 120.0;

// The type's busy setting (when asked and registered) plus mix 1 where the type has a mix.
std::vector<std::pair<std::string, float>> settingFor (VondEffects::Type type, bool busy);

// "effect/PITCH SHIFTER/busy", "effect/TRANCE GATE/busy/playing", ...
std::string effectRowName (VondEffects::Type type, bool busy, bool playing);

// One effect in slot 0 of a real tree. With `playing` the transport runs at 120 BPM from beat
// 0 and its position advances block by block, as the processor's play head would report it.
class Runner
{
public:
    Runner (VondEffects::Type type, bool busy, bool playing);

    void processBlock (juce::AudioBuffer<float>& block);

    VondTest::EffectHarness harness;

private:
    bool playing;
    double beats = 0.0;
};

// Runs `process` once per benchmark iteration over the next block of a cycling noise signal.
void runNoiseBlocks (benchmark::State& state, const std::function<void (juce::AudioBuffer<float>&)>& process);

// Seconds per stereo frame, printed with its SI prefix (e.g. "236n" for 236 ns).
void reportPerFrame (benchmark::State& state);

// Every registered row's name and measured seconds per frame, filled as the rows run.
void recordPerFrame (const std::string& name, double secondsPerFrame);

// The table of each type's busy row against its nearest framework reference row, from what
// the run recorded; rows that did not run are left out.
void printRatioTable();

// Renders every type at its busy setting (transport playing) from a fixed noise signal and
// saves them into `folder`, or compares them with the renders saved there. Returns the exit
// code: 0, or 1 when a comparison is over the limit or a file is missing.
int saveRenders (const std::string& folder);
int compareRenders (const std::string& folder, double limitDb);
} // namespace VondBench
