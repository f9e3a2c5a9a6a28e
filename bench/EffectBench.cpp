// Every effect type through the factory, and the whole ten-slot chain, at 48 kHz in 256-sample
// stereo blocks. Each type runs at its defaults with mix 1, at its registered busy setting, and at
// its busy setting with the transport playing at 120 BPM (the tempo-driven paths of TRANCE GATE
// and BEAT REPEATER run only then). Rows are named by type: "effect/PITCH SHIFTER/busy".
// Targets (kept here, never in the tests): each type's busy row at most 4x the row of its
// nearest framework processor in the same run (ReferenceBench.cpp; the table printed at the end),
// the whole block callback with ten busy slots at 20x real time or better (ProcessorBench.cpp).
// The silent-tail rows ("effect/TYPE/silent tail") run with flush-to-zero and denormals-are-zero
// off: target, per type, a silent block while the tail decays costs at most 2x a block of noise
// (counter silent_vs_noise <= 2).

#include "BenchSupport.h"

#include "dsp/EffectChain.h"
#include "parameters/SlotIds.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
using namespace VondBench;

void effectBenchmark (benchmark::State& state, VondEffects::Type type, bool busy, bool playing)
{
    if (busy && VondTest::busySettingFor (type) == nullptr)
    {
        state.SkipWithError ("no busy setting registered yet");
        for (auto _ : state) {}
        return;
    }

    Runner runner (type, busy, playing);
    runNoiseBlocks (state, [&] (juce::AudioBuffer<float>& block) { runner.processBlock (block); });
    reportPerFrame (state);
}

// The cost of silence while a tail decays, with the processor's ScopedNoDenormals not in effect:
// flush-to-zero and denormals-are-zero are cleared in MXCSR for the whole run, so a state that
// decays into the subnormal range is paid for here. Each iteration feeds one second of noise and
// then silence until the output has been exactly zero for a second (at most 60 s). Every block
// is timed on its own; per block position the times are summed over the iterations, and the
// silent cost is the dearest window of 32 consecutive silent blocks, so a stall that only lasts
// while the values are subnormal is not averaged away by the quiet blocks around it.
class ScopedDenormalsOff
{
public:
    ScopedDenormalsOff()
    {
#if defined(__SSE__) || defined(__x86_64__)
        saved = _mm_getcsr();
        _mm_setcsr (saved & ~0x8040u);   // FTZ (bit 15) and DAZ (bit 6) off
#endif
    }
    ~ScopedDenormalsOff()
    {
#if defined(__SSE__) || defined(__x86_64__)
        _mm_setcsr (saved);
#endif
    }
    ScopedDenormalsOff (const ScopedDenormalsOff&) = delete;
    ScopedDenormalsOff& operator= (const ScopedDenormalsOff&) = delete;

private:
    unsigned int saved = 0;
};

void denormalTailBenchmark (benchmark::State& state, VondEffects::Type type)
{
    using Clock = std::chrono::steady_clock;
    constexpr int noiseBlocks = (int) sampleRate / blockSize;           // one second
    constexpr int quietBlocksToStop = (int) sampleRate / blockSize;     // one second of exact zero
    constexpr int maxSilentBlocks = 60 * (int) sampleRate / blockSize;
    constexpr int window = 32;

    const ScopedDenormalsOff denormalsOff;
    const bool busy = VondTest::busySettingFor (type) != nullptr;

    Runner runner (type, busy, false);
    auto& harness = runner.harness;
    const auto source = VondTest::makeNoise (blockSize * sourceBlocks);
    juce::AudioBuffer<float> block (2, blockSize);

    std::vector<double> silentSeconds ((size_t) maxSilentBlocks, 0.0);
    std::vector<int> silentRuns ((size_t) maxSilentBlocks, 0);
    double noiseSeconds = 0.0;
    long noiseCount = 0;
    int tailBlocks = 0;
    int position = 0;

    for (auto _ : state)
    {
        for (int b = 0; b < noiseBlocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, position * blockSize, blockSize);
            const auto start = Clock::now();
            harness.processBlock (block);
            const auto end = Clock::now();
            benchmark::DoNotOptimize (block.getReadPointer (0));
            position = (position + 1) % sourceBlocks;
            if (b >= noiseBlocks / 4)   // past the first quarter second, so buffers are warm
            {
                noiseSeconds += std::chrono::duration<double> (end - start).count();
                ++noiseCount;
            }
        }

        int quietRun = 0;
        int lastSound = -1;
        for (int b = 0; b < maxSilentBlocks && quietRun < quietBlocksToStop; ++b)
        {
            block.clear();
            const auto start = Clock::now();
            harness.processBlock (block);
            const auto end = Clock::now();
            benchmark::DoNotOptimize (block.getReadPointer (0));
            silentSeconds[(size_t) b] += std::chrono::duration<double> (end - start).count();
            ++silentRuns[(size_t) b];
            if (VondTest::peak (block) == 0.0f)   // +0 or -0 everywhere
                ++quietRun;
            else
            {
                quietRun = 0;
                lastSound = b;
            }
        }
        tailBlocks = std::max (tailBlocks, lastSound + 1);
    }

    // Per block position the mean over the iterations that reached it, then the dearest window.
    std::vector<double> perBlock;
    for (size_t b = 0; b < silentSeconds.size() && silentRuns[b] > 0; ++b)
        perBlock.push_back (silentSeconds[b] / silentRuns[b]);
    double silentWorst = 0.0, silentMean = 0.0;
    if (! perBlock.empty())
    {
        const size_t w = std::min<size_t> (window, perBlock.size());
        double sum = 0.0;
        for (size_t b = 0; b < perBlock.size(); ++b)
        {
            sum += perBlock[b];
            silentMean += perBlock[b];
            if (b >= w)
                sum -= perBlock[b - w];
            if (b + 1 >= w)
                silentWorst = std::max (silentWorst, sum / (double) w);
        }
        silentMean /= (double) perBlock.size();
    }
    const double noiseMean = noiseCount > 0 ? noiseSeconds / (double) noiseCount : 0.0;

    state.SetLabel (busy ? "busy" : "defaults");
    state.counters["noise_us"] = noiseMean * 1.0e6;
    state.counters["silent_us"] = silentWorst * 1.0e6;
    state.counters["silent_mean_us"] = silentMean * 1.0e6;
    state.counters["silent_vs_noise"] = noiseMean > 0.0 ? silentWorst / noiseMean : 0.0;
    state.counters["tail_s"] = tailBlocks * blockSize / sampleRate;
}

// Ten slots of different types, each at its busy setting, in the identity order.
void chainBenchmark (benchmark::State& state)
{
    using T = VondEffects::Type;
    const T types[EffectChain::numSlots] = { T::apertureFilter, T::corrode, T::shift, T::afterimageDelay, T::nullspaceReverb,
                                             T::hyperprismChorus, T::pitchShifter, T::granularDelay, T::spectralDoppler,
                                             T::multibandPanner };

    VondTest::ChainRig rig;
    auto& processor = rig.processor;
    auto& engine = rig.engine;
    auto& chain = rig.chain;
    for (int s = 0; s < EffectChain::numSlots; ++s)
    {
        chain.setSlotType (s, types[s]);
        VondTest::setSlotValues (processor, s, types[s], settingFor (types[s], true));
    }
    chain.prepare (sampleRate, blockSize);

    runNoiseBlocks (state, [&] (juce::AudioBuffer<float>& block) {
        for (const int slot : chain.getOrder())
            chain.processSlot (slot, block, processor.tree, engine, 120.0, false, false, true, false, std::nullopt);
    });

    const double audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    // Seconds of audio per second of processing: the real-time factor (printed as "x/s").
    state.counters["realtime_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    reportPerFrame (state);
}


const bool registered = []
{
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto type = VondEffects::clampType (t);
        for (const auto [busy, playing] : { std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
            benchmark::RegisterBenchmark (effectRowName (type, busy, playing).c_str(), effectBenchmark, type, busy, playing)
                ->Unit (benchmark::kMicrosecond);
    }
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto type = VondEffects::clampType (t);
        benchmark::RegisterBenchmark ((std::string ("effect/") + VondEffects::typeName (type) + "/silent tail").c_str(),
                                      denormalTailBenchmark, type)
            ->Iterations (3)->Unit (benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark ("chain/ten busy slots", chainBenchmark)->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
