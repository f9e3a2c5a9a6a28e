/*
 * Turns effect types into benchmark rows, drives them with noise, and judges the results by speed
 * and by sound. A Runner is set up from settingFor and fed by runNoiseBlocks, or by render when
 * the output itself is wanted. For speed, recordPerFrame stores what the rows measured under their
 * names, and printRatioTable, called after the run, finds each pair again by the same text. For
 * sound, saveRenders writes files that a later compareRenders reads back and measures a fresh
 * render against, so both must build cases, file names and signal identically.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace VondBench
{
namespace
{
bool hasMix (VondEffects::Type type)
{
    for (const auto& spec : VondEffects::specsFor (type))
        if (std::strcmp (spec.id, "mix") == 0)
            return true;
    return false;
}

// The framework processor nearest to each type's work (rows of ReferenceBench.cpp).
const char* referenceFor (VondEffects::Type type)
{
    using T = VondEffects::Type;
    // These strings are lookup keys into the recorded rows, so they must equal the names
    // registered in ReferenceBench.cpp letter for letter; a name that is not found drops the type
    // from the table without a message.
    switch (type)
    {
        case T::apertureFilter: case T::comb: case T::vowel:
            return "reference/SVF";
        case T::multibandPanner:
            return "reference/3-band Linkwitz-Riley crossover";
        case T::corrode: case T::wavefolder:
            return "reference/4x oversampled tanh";
        case T::ring: case T::shift: case T::spectralDoppler:
            return "reference/oscillator x input";
        case T::resonator: case T::ratchet: case T::afterimageDelay: case T::granularDelay:
        case T::beatRepeater: case T::bufferShuffler: case T::timeSlicer:
            return "reference/modulated Lagrange delay";
        case T::nullspaceReverb:
            return "reference/Reverb";
        case T::flange: case T::doubler: case T::hyperprismChorus:
            return "reference/Chorus";
        case T::phaser: case T::barberpolePhaser:
            return "reference/Phaser";
        case T::pitchShifter:
            return "reference/FFT pair 2048 every 512";
        case T::tranceGate:
            return "reference/Limiter";
    }
    return "reference/SVF";
}

std::mutex recordLock;
// Callers hold recordLock for as long as they use the returned reference. The map is built on
// first use, so it does not depend on the initialisation order of other statics.
std::map<std::string, double>& recorded()
{
    static std::map<std::string, double> rows;
    return rows;
}

// At 48 kHz this is 144000 frames, or 288000 interleaved floats per file. Changing it changes the
// length compareRenders expects, so older saved folders stop being comparable.
constexpr int renderSeconds = 3;

// One render: a type at its busy setting, with some values changed or none.
struct RenderCase
{
    VondEffects::Type type;
    // Serves both as the printed label and as the source of the file name, so two cases must not
    // share one.
    std::string name;
    std::vector<std::pair<std::string, float>> changes;
};

// Every type at its busy setting, and the phase vocoder without feedback as well: with feedback
// it amplifies any rounding difference (of a different FFT, say) until the renders part, so the
// comparison judges its transforms in the open loop.
std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    for (int t = 0; t < VondEffects::numTypes; ++t)
        cases.push_back ({ VondEffects::clampType (t), VondEffects::typeName (VondEffects::clampType (t)), {} });
    // Has its own name, so its file sits beside that of the ordinary busy pitch shifter case and
    // does not replace it.
    cases.push_back ({ VondEffects::Type::pitchShifter, "PITCH SHIFTER no feedback", { { "feedback", 0.0f } } });
    return cases;
}

// Used for writing and for reading, so the two sides agree: "PITCH SHIFTER no feedback" in folder
// "a" becomes "a/PITCH_SHIFTER_no_feedback.f32".
std::string renderFile (const std::string& folder, const RenderCase& renderCase)
{
    std::string name = renderCase.name;
    std::replace (name.begin(), name.end(), ' ', '_');
    return folder + "/" + name + ".f32";
}

// Busy setting, transport playing, the whole signal in blocks of 256: interleaved stereo.
std::vector<float> render (const RenderCase& renderCase)
{
    Runner runner (renderCase.type, true, true);
    // Comes after the Runner constructor has applied the busy setting, so these values override
    // it.
    runner.harness.set (renderCase.changes);
    const int total = renderSeconds * (int) sampleRate;
    // The arguments must stay fixed between saving and comparing, or the difference would measure
    // the input and not the effect.
    const auto input = VondTest::makeNoise (total, 2, 0.5f, 4321);
    std::vector<float> out ((size_t) total * 2);
    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start < total; start += blockSize)
    {
        // 144000 is not a multiple of 256: after 562 full blocks the last one holds 128 frames.
        const int n = std::min (blockSize, total - start);
        // The final true avoids reallocation, so the short last block reuses the storage already
        // there.
        block.setSize (2, n, false, false, true);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        runner.processBlock (block);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 2; ++c)
                out[(size_t) (2 * (start + i) + c)] = block.getSample (c, i);
    }
    return out;
}
} // namespace

std::vector<std::pair<std::string, float>> settingFor (VondEffects::Type type, bool busy)
{
    std::vector<std::pair<std::string, float>> values;
    // A type without a registered busy setting is not an error here; its list then holds at most
    // the mix.
    if (busy)
        if (const auto* setting = VondTest::busySettingFor (type))
            values = setting->values;
    if (hasMix (type))
        values.emplace_back ("mix", 1.0f);
    return values;
}

// Rows are registered and looked up through this one function, so a change of format stays
// consistent between EffectBench.cpp and the ratio table.
std::string effectRowName (VondEffects::Type type, bool busy, bool playing)
{
    return std::string ("effect/") + VondEffects::typeName (type) + (busy ? "/busy" : "/defaults") + (playing ? "/playing" : "");
}

Runner::Runner (VondEffects::Type type, bool busy, bool play)
    : harness (type, sampleRate, blockSize), playing (play)
{
    harness.set (settingFor (type, busy));
    harness.context.bpm = playingBpm;
}

void Runner::processBlock (juce::AudioBuffer<float>& block)
{
    if (playing)
    {
        // The position handed over is that of the block's first sample, which is why beats
        // advances afterwards. A block of 256 at 48 kHz and 120 BPM adds 256 / 48000 * 2, about
        // 0.0107 beats.
        harness.context.playing = true;
        harness.context.ppq = beats;
        beats += block.getNumSamples() / sampleRate * playingBpm / 60.0;
    }
    harness.processBlock (block);
}

void runNoiseBlocks (benchmark::State& state, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    const auto source = VondTest::makeNoise (blockSize * sourceBlocks);
    juce::AudioBuffer<float> block (2, blockSize);
    int position = 0;
    for (auto _ : state)
    {
        // The block is refilled each time because process overwrites it in place. The copy is
        // inside the timed loop, so effect and reference rows both carry its cost.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, position * blockSize, blockSize);
        process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        position = (position + 1) % sourceBlocks;
    }
}

void reportPerFrame (benchmark::State& state)
{
    // Call this after the benchmark loop, when the iteration count is final. The rate flag divides
    // frames by measured time and the invert flag turns that over: 1000 iterations are 256000
    // frames, and if they took 25.6 ms the counter reads 100 ns.
    const double frames = (double) state.iterations() * blockSize;
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void recordPerFrame (const std::string& name, double secondsPerFrame)
{
    const std::lock_guard<std::mutex> lock (recordLock);
    // A name that is recorded again overwrites its earlier value, so the table shows the last run.
    recorded()[name] = secondsPerFrame;
}

void printRatioTable()
{
    const std::lock_guard<std::mutex> lock (recordLock);
    const auto& rows = recorded();
    bool any = false;
    double worst = 0.0;
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        const auto type = VondEffects::clampType (t);
        // These two are judged on their playing row, since their tempo-driven paths do not run
        // with the transport stopped.
        const bool gated = type == VondEffects::Type::tranceGate || type == VondEffects::Type::beatRepeater;
        const auto row = rows.find (effectRowName (type, true, gated));
        const auto ref = rows.find (referenceFor (type));
        if (row == rows.end() || ref == rows.end() || ref->second <= 0.0)
            continue;
        // The heading waits for the first complete pair, so a filtered run without one prints no
        // empty table.
        if (! any)
        {
            std::printf ("\n%-20s %10s   %-40s %10s %8s\n", "type (busy)", "ns/frame", "nearest framework processor", "ns/frame", "ratio");
            any = true;
        }
        // Both values are seconds per frame, so the unit cancels: 236 ns against 100 ns gives
        // 2.36x.
        const double ratio = row->second / ref->second;
        worst = std::max (worst, ratio);
        std::printf ("%-20s %10.1f   %-40s %10.1f %7.2fx%s\n", VondEffects::typeName (type), row->second * 1.0e9,
                     ref->first.c_str() + std::strlen ("reference/"), ref->second * 1.0e9, ratio, ratio > 4.0 ? "  over 4x" : "");
    }
    if (any)
        std::printf ("worst ratio %.2fx (target at most 4x)\n", worst);

    // The framework's FFT runs on its own fallback engine; the vocoder's transforms are FFTW's.
    const auto pitch = rows.find (effectRowName (VondEffects::Type::pitchShifter, true, false));
    // Looked up apart from the table, because this row is not the reference of any type in
    // referenceFor.
    const auto fftw = rows.find ("reference/FFTW pair 2048 every 512");
    if (pitch != rows.end() && fftw != rows.end() && fftw->second > 0.0)
        std::printf ("PITCH SHIFTER against the same FFT pair on FFTW: %.2fx\n", pitch->second / fftw->second);
    std::fflush (stdout);
}

int saveRenders (const std::string& folder)
{
    juce::File (folder).createDirectory();
    const auto cases = renderCases();
    for (const auto& renderCase : cases)
    {
        const auto samples = render (renderCase);
        std::ofstream file (renderFile (folder, renderCase), std::ios::binary);
        file.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
        // The first failing file ends the run with exit code 1; files written before it stay in
        // the folder.
        if (! file)
        {
            std::fprintf (stderr, "cannot write %s\n", renderFile (folder, renderCase).c_str());
            return 1;
        }
    }
    std::printf ("saved %d renders in %s\n", (int) cases.size(), folder.c_str());
    return 0;
}

int compareRenders (const std::string& folder, double limitDb)
{
    int failures = 0;
    const auto cases = renderCases();
    std::printf ("%-26s %12s\n", "type (busy)", "difference");
    for (const auto& renderCase : cases)
    {
        const auto now = render (renderCase);
        std::vector<float> before (now.size());
        std::ifstream file (renderFile (folder, renderCase), std::ios::binary);
        file.read (reinterpret_cast<char*> (before.data()), (std::streamsize) (before.size() * sizeof (float)));
        // A file shorter than the new render also fails the read, so it is reported as missing
        // too. The remaining cases are still compared.
        if (! file)
        {
            std::printf ("%-26s %12s\n", renderCase.name.c_str(), "missing");
            ++failures;
            continue;
        }
        double signal = 0.0, difference = 0.0;
        for (size_t i = 0; i < now.size(); ++i)
        {
            signal += (double) before[i] * before[i];
            const double d = (double) now[i] - before[i];
            // A NaN or infinity in the new render counts as a huge error. Added as it is, a NaN
            // would make db NaN, and the comparison with the limit would then be false and let the
            // render pass.
            difference += std::isfinite (d) ? d * d : 1.0e30;
        }
        // Ten times the logarithm of an energy ratio equals twenty times that of the RMS ratio: an
        // error energy of one ten-millionth of the signal's gives -70 dB. Identical renders give
        // minus infinity and pass, and the small floor avoids dividing by zero when the saved
        // render is silent.
        const double db = difference <= 0.0 ? -std::numeric_limits<double>::infinity()
                                             : 10.0 * std::log10 (difference / std::max (signal, 1.0e-30));
        const bool over = db > limitDb;
        failures += over ? 1 : 0;
        std::printf ("%-26s %9.1f dB%s\n", renderCase.name.c_str(), db, over ? "  over the limit" : "");
    }
    std::printf ("%s: %d of %d renders over %.0f dB\n", failures == 0 ? "renders match" : "renders differ",
                 failures, (int) cases.size(), limitDb);
    return failures == 0 ? 0 : 1;
}
} // namespace VondBench
