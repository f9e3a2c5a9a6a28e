// A small JACK client for the end-to-end tests.
//
//     vondmurv-jack-probe CLIENT SECONDS [quiet]
// plays a sine into the application's inputs and listens to its first output. Exit code 0 when
// the RMS heard from CLIENT:out_1 over the last half of SECONDS is above 0.05 (the sine of RMS
// 0.177 came back); with "quiet", when it came back but at least 20 dB down. The quiet level is
// judged by the median of 50 ms windows: on a loaded machine the dummy driver misses cycles, and
// in a missed cycle JACK can hand on a buffer the application has not finished (its input copied
// in, the gain not yet applied), which one window may show.
//
//     vondmurv-jack-probe CLIENT record FILE
// plays a one-second drum-and-tone loop (kick, snare, hats and a two-note tone) into both
// inputs and records both outputs to FILE (interleaved 32-bit floats, written as they come, so
// the file's size tells how many frames were heard) until SIGTERM or SIGINT. Output frame F was
// answered to the loop played from its frame F - latency on.
//
// The analysis commands read such a recording (frames are counted from its start):
//     vondmurv-jack-probe residual FILE FROM TO
//         how far the output is from the loop over the frames: "residual DB lag FRAMES" (DB is
//         the RMS of the difference, at the best latency, against the loop's RMS)
//     vondmurv-jack-probe difference FILE FROM TO OTHER
//         how far the frames differ from those at the same point of the loop around frame OTHER
//         (OTHER moved back, by at most one loop, to whole loops before FROM): "difference DB"
//     vondmurv-jack-probe windows FILE FROM TO
//         the residual of each 250 ms window: "windows DB DB ..."
//     vondmurv-jack-probe check FILE [MARK...]
//         fails on a NaN or infinity anywhere, or on a click at a step change: near a mark (the
//         frame a gesture was made at, from 50 ms before to 700 ms after) no jump between two
//         samples may be larger than both the peak level and the largest jump of the output in
//         the two seconds before and after that window (a mark written FRAME:report only prints
//         it). The 200 ms before each xrun notice the
//         probe had (FILE.xruns) and the 50 ms after it are left out: a cycle the server
//         dropped is a gap, not the application's click.

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

jack_port_t* outPort = nullptr;
jack_port_t* inPort = nullptr;
double phase = 0.0;
double phaseStep = 0.0;
std::atomic<bool> measuring { false };
std::atomic<double> energy { 0.0 };
std::atomic<long> frames { 0 };
// RMS of each full 50 ms window while measuring (written by the process callback only).
std::array<double, 1200> windows {};
std::atomic<int> windowCount { 0 };
long windowLength = 2400, windowFrames = 0;
double windowEnergy = 0.0;

int process (jack_nframes_t n, void*)
{
    auto* out = static_cast<float*> (jack_port_get_buffer (outPort, n));
    const auto* in = static_cast<const float*> (jack_port_get_buffer (inPort, n));
    double sum = 0.0;
    const bool measure = measuring.load();
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        out[i] = 0.25f * (float) std::sin (phase);
        phase += phaseStep;
        if (phase > twoPi)
            phase -= twoPi;
        sum += (double) in[i] * in[i];
        if (! measure)
            continue;
        windowEnergy += (double) in[i] * in[i];
        const int count = windowCount.load();
        if (++windowFrames == windowLength && count < (int) windows.size())
        {
            windows[(size_t) count] = std::sqrt (windowEnergy / (double) windowLength);
            windowCount.store (count + 1);
            windowEnergy = 0.0;
            windowFrames = 0;
        }
    }
    if (measuring.load())
    {
        energy.store (energy.load() + sum);
        frames.fetch_add ((long) n);
    }
    return 0;
}

jack_client_t* openClient()
{
    jack_status_t status {};
    auto* jack = jack_client_open ("vondmurv-probe", JackNoStartServer, &status);
    if (jack == nullptr)
        std::fputs ("probe: no JACK server\n", stderr);
    return jack;
}

bool connectTo (jack_client_t* jack, const std::string& client, const std::vector<std::pair<std::string, std::string>>& links)
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        bool connected = true;
        for (const auto& [from, to] : links)
        {
            const auto result = jack_connect (jack, from.c_str(), to.c_str());
            connected = connected && (result == 0 || result == EEXIST);
        }
        if (connected)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    std::fprintf (stderr, "probe: cannot connect to %s\n", client.c_str());
    return false;
}

int runLevelCheck (const std::string& client, double seconds, bool quiet)
{
    auto* jack = openClient();
    if (jack == nullptr)
        return 1;

    phaseStep = twoPi * 440.0 / jack_get_sample_rate (jack);
    windowLength = std::max (1L, (long) jack_get_sample_rate (jack) / 20);
    outPort = jack_port_register (jack, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    inPort = jack_port_register (jack, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (jack, process, nullptr);
    if (jack_activate (jack) != 0)
        return 1;

    if (! connectTo (jack, client, { { "vondmurv-probe:out", client + ":in_1" }, { client + ":out_1", "vondmurv-probe:in" } }))
    {
        jack_client_close (jack);
        return 1;
    }
    jack_connect (jack, "vondmurv-probe:out", (client + ":in_2").c_str());

    std::this_thread::sleep_for (std::chrono::duration<double> (seconds / 2.0));
    measuring = true;
    std::this_thread::sleep_for (std::chrono::duration<double> (seconds / 2.0));
    measuring = false;
    jack_client_close (jack);

    const long n = frames.load();
    const double rms = n > 0 ? std::sqrt (energy.load() / (double) n) : 0.0;
    const int count = windowCount.load();
    std::sort (windows.begin(), windows.begin() + count);
    const double median = count > 0 ? windows[(size_t) count / 2] : 0.0;
    std::printf ("probe: %ld frames heard, rms %.4f, median of %d windows %.4f\n", n, rms, count, median);
    if (quiet)
        return count > 0 && median > 0.001 && median < 0.0177 ? 0 : 1;
    return n > 0 && rms > 0.05 ? 0 : 1;
}

// ---- The drum-and-tone loop ---------------------------------------------------------------

// One second at the given rate (two beats at 120 BPM): a kick on each beat, a snare on the
// second, hats on the eighths and a tone of one note a beat, A3 then E4. Every sound starts and
// ends smoothly, so the loop itself has no click.
std::vector<float> makeLoop (double rate)
{
    const auto length = (size_t) std::lround (rate);
    std::vector<float> loop (length, 0.0f);
    const auto beat = length / 2, eighth = length / 4;
    unsigned noise = 12345u;
    const auto nextNoise = [&noise]
    {
        noise = noise * 1664525u + 1013904223u;
        return (float) ((double) (noise >> 8) / 8388608.0 - 1.0);
    };
    const auto fade = [] (double t, double total)
    {
        const double edge = 0.004;
        return std::min ({ 1.0, t / edge, std::max (0.0, (total - t) / edge) });
    };
    for (size_t b = 0; b < 2; ++b)
    {
        // Kick: a falling sine.
        double kickPhase = 0.0;
        for (size_t i = 0; i < beat; ++i)
        {
            const double t = (double) i / rate;
            kickPhase += twoPi * (50.0 + 90.0 * std::exp (-t / 0.04)) / rate;
            loop[b * beat + i] += (float) (0.45 * std::exp (-t / 0.12) * fade (t, 0.45) * std::sin (kickPhase));
        }
        // Tone.
        static constexpr double notes[2] = { 220.0, 329.63 };
        for (size_t i = 0; i < beat; ++i)
        {
            const double t = (double) i / rate;
            loop[b * beat + i] += (float) (0.12 * fade (t, (double) beat / rate) * std::sin (twoPi * notes[b] * t));
        }
        // Snare on the second beat.
        if (b == 1)
            for (size_t i = 0; i < beat / 2; ++i)
            {
                const double t = (double) i / rate;
                loop[b * beat + i] += (float) (fade (t, 0.2) * std::exp (-t / 0.06)
                                               * (0.15 * nextNoise() + 0.1 * std::sin (twoPi * 185.0 * t)));
            }
    }
    for (size_t e = 0; e < 4; ++e)
    {
        float previous = 0.0f;
        for (size_t i = 0; i < eighth / 2; ++i)
        {
            const double t = (double) i / rate;
            const float white = nextNoise();
            loop[e * eighth + i] += (float) (0.06 * fade (t, 0.1) * std::exp (-t / 0.02)) * (white - previous) * 0.5f;
            previous = white;
        }
    }
    return loop;
}

// ---- Recording ----------------------------------------------------------------------------

struct Recorder
{
    std::vector<float> loop;
    size_t loopPosition = 0;
    jack_port_t *sendLeft = nullptr, *sendRight = nullptr, *hearLeft = nullptr, *hearRight = nullptr;
    // A single-producer, single-consumer ring of interleaved frames, drained by the main thread.
    std::vector<float> ring;
    std::atomic<size_t> written { 0 }, read { 0 };
    std::atomic<long> overruns { 0 };
    // The frames at which the server's xrun notices arrived (they come a little late).
    std::atomic<int> xrunNotices { 0 };
    int xrunsSeen = 0;
    std::array<size_t, 4096> xrunFrames {};
    std::atomic<int> xrunCount { 0 };
};

Recorder recorder;
std::atomic<bool> stopRequested { false };

int recordProcess (jack_nframes_t n, void*)
{
    auto& r = recorder;
    auto* sendL = static_cast<float*> (jack_port_get_buffer (r.sendLeft, n));
    auto* sendR = static_cast<float*> (jack_port_get_buffer (r.sendRight, n));
    const auto* hearL = static_cast<const float*> (jack_port_get_buffer (r.hearLeft, n));
    const auto* hearR = static_cast<const float*> (jack_port_get_buffer (r.hearRight, n));
    const auto frameCapacity = r.ring.size() / 2;
    auto w = r.written.load (std::memory_order_relaxed);
    if (w + n - r.read.load (std::memory_order_acquire) > frameCapacity)
        r.overruns.fetch_add (1);
    for (jack_nframes_t i = 0; i < n; ++i)
    {
        sendL[i] = sendR[i] = r.loop[r.loopPosition];
        if (++r.loopPosition == r.loop.size())
            r.loopPosition = 0;
        const auto slot = ((w + i) % frameCapacity) * 2;
        r.ring[slot] = hearL[i];
        r.ring[slot + 1] = hearR[i];
    }
    r.written.store (w + n, std::memory_order_release);
    if (const int notices = r.xrunNotices.load(); notices != r.xrunsSeen)
    {
        r.xrunsSeen = notices;
        if (const int count = r.xrunCount.load(); count < (int) r.xrunFrames.size())
        {
            r.xrunFrames[(size_t) count] = w;
            r.xrunCount.store (count + 1);
        }
    }
    return 0;
}

int runRecording (const std::string& client, const char* path)
{
    auto* file = std::fopen (path, "wb");
    if (file == nullptr)
    {
        std::fprintf (stderr, "probe: cannot write %s\n", path);
        return 1;
    }
    auto* jack = openClient();
    if (jack == nullptr)
        return 1;
    auto& r = recorder;
    r.loop = makeLoop (jack_get_sample_rate (jack));
    r.ring.assign ((size_t) 1 << 22, 0.0f);
    r.sendLeft = jack_port_register (jack, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    r.sendRight = jack_port_register (jack, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    r.hearLeft = jack_port_register (jack, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    r.hearRight = jack_port_register (jack, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    std::signal (SIGTERM, [] (int) { stopRequested = true; });
    std::signal (SIGINT, [] (int) { stopRequested = true; });
    jack_set_process_callback (jack, recordProcess, nullptr);
    jack_set_xrun_callback (jack, [] (void*) { recorder.xrunNotices.fetch_add (1); return 0; }, nullptr);
    if (jack_activate (jack) != 0
        || ! connectTo (jack, client, { { "vondmurv-probe:out_1", client + ":in_1" }, { "vondmurv-probe:out_2", client + ":in_2" },
                                        { client + ":out_1", "vondmurv-probe:in_1" }, { client + ":out_2", "vondmurv-probe:in_2" } }))
    {
        jack_client_close (jack);
        std::fclose (file);
        return 1;
    }
    std::puts ("probe: recording");
    std::fflush (stdout);

    const auto frameCapacity = r.ring.size() / 2;
    const auto drain = [&]
    {
        const auto w = r.written.load (std::memory_order_acquire);
        auto from = r.read.load (std::memory_order_relaxed);
        while (from < w)
        {
            const auto start = from % frameCapacity;
            const auto count = std::min (w - from, frameCapacity - start);
            std::fwrite (&r.ring[start * 2], sizeof (float) * 2, count, file);
            from += count;
        }
        r.read.store (from, std::memory_order_release);
        std::fflush (file);
    };
    while (! stopRequested)
    {
        drain();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    jack_deactivate (jack);
    drain();
    jack_client_close (jack);
    std::fclose (file);
    if (auto* xruns = std::fopen ((std::string (path) + ".xruns").c_str(), "w"))
    {
        for (int i = 0; i < r.xrunCount.load(); ++i)
            std::fprintf (xruns, "%zu\n", r.xrunFrames[(size_t) i]);
        std::fclose (xruns);
    }
    if (r.overruns.load() > 0)
    {
        std::fputs ("probe: the recording fell behind\n", stderr);
        return 1;
    }
    return 0;
}

// ---- Analysis -----------------------------------------------------------------------------

struct Recording
{
    std::vector<float> left, right;
    std::vector<float> loop;
    std::vector<long> xruns;   // the frames of the xrun notices
    long size() const { return (long) left.size(); }
};

bool readRecording (const char* path, Recording& recording)
{
    auto* file = std::fopen (path, "rb");
    if (file == nullptr)
    {
        std::fprintf (stderr, "probe: cannot read %s\n", path);
        return false;
    }
    std::array<float, 2048> block {};
    size_t got = 0;
    while ((got = std::fread (block.data(), sizeof (float) * 2, block.size() / 2, file)) > 0)
        for (size_t i = 0; i < got; ++i)
        {
            recording.left.push_back (block[i * 2]);
            recording.right.push_back (block[i * 2 + 1]);
        }
    std::fclose (file);
    if (auto* xruns = std::fopen ((std::string (path) + ".xruns").c_str(), "r"))
    {
        long frame = 0;
        while (std::fscanf (xruns, "%ld", &frame) == 1)
            recording.xruns.push_back (frame);
        std::fclose (xruns);
        std::sort (recording.xruns.begin(), recording.xruns.end());
    }
    recording.loop = makeLoop (48000.0);  // the rate the recordings are made at
    return true;
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 1.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

double toDb (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1.0e-9)); }

struct Span
{
    long from = 0, to = 0;
};

bool readSpan (const Recording& recording, const char* from, const char* to, Span& span)
{
    span = { std::atol (from), std::atol (to) };
    span.from = std::clamp (span.from, 0L, recording.size());
    span.to = std::clamp (span.to, span.from, recording.size());
    if (span.to - span.from < 4800)
    {
        std::fprintf (stderr, "probe: %s..%s holds less than 0.1 s of the %ld frames recorded\n", from, to, recording.size());
        return false;
    }
    return true;
}

// The output's difference from the loop over the span, at the given latency, against the loop's
// RMS: the median of 50 ms windows, so a cycle the machine dropped (a window or two) does not count.
double residualAt (const Recording& recording, Span span, long lag)
{
    const auto length = (long) recording.loop.size();
    std::vector<double> ratios;
    for (long start = std::max (span.from, lag); start + 2400 <= span.to; start += 2400)
    {
        double difference = 0.0, reference = 0.0;
        for (long f = start; f < start + 2400; ++f)
        {
            const double dry = recording.loop[(size_t) ((f - lag) % length)];
            const double l = recording.left[(size_t) f] - dry, r = recording.right[(size_t) f] - dry;
            difference += l * l + r * r;
            reference += 2.0 * dry * dry;
        }
        ratios.push_back (reference > 0.0 ? std::sqrt (difference / reference) : 1.0);
    }
    return median (ratios);
}

// The latency at which the output comes closest to the loop, looked for over the first
// half second of the span, and the residual over the whole span at that latency.
std::pair<double, long> bestResidual (const Recording& recording, Span span)
{
    const Span probe { span.from, std::min (span.to, span.from + 24000) };
    long best = 0;
    double bestValue = 1.0e9;
    for (long lag = 0; lag <= 8192; ++lag)
        if (const auto value = residualAt (recording, probe, lag); value < bestValue)
        {
            bestValue = value;
            best = lag;
        }
    return { residualAt (recording, span, best), best };
}

int printResidual (const Recording& recording, Span span)
{
    const auto [residual, lag] = bestResidual (recording, span);
    std::printf ("residual %.1f lag %ld\n", toDb (residual), lag);
    return 0;
}

int printWindows (const Recording& recording, Span span)
{
    const auto lag = bestResidual (recording, span).second;
    std::printf ("windows");
    for (long f = span.from; f + 12000 <= span.to; f += 12000)
        std::printf (" %.1f", toDb (residualAt (recording, { f, f + 12000 }, lag)));
    std::printf ("\n");
    return 0;
}

int printDifference (const Recording& recording, Span span, long other)
{
    const auto length = (long) recording.loop.size();
    // The other frames at the same point of the loop: whole loops before the span, at most one
    // loop before OTHER (so they hear the sound OTHER heard, when it lasted that long).
    if (other < span.from)
        other = span.from - (span.from - other + length - 1) / length * length;
    else
        other = span.from + (other - span.from) / length * length;
    const auto count = std::min (span.to - span.from, recording.size() - other);
    if (count < 4800 || other < 0)
    {
        std::fputs ("probe: the other frames lie outside the recording\n", stderr);
        return 1;
    }
    std::vector<double> ratios;
    for (long start = 0; start + 2400 <= count; start += 2400)
    {
        double difference = 0.0, reference = 0.0;
        for (long i = start; i < start + 2400; ++i)
        {
            const auto a = (size_t) (span.from + i), b = (size_t) (other + i);
            const double l = recording.left[a] - recording.left[b], r = recording.right[a] - recording.right[b];
            difference += l * l + r * r;
            reference += (double) recording.left[a] * recording.left[a] + (double) recording.right[a] * recording.right[a];
        }
        ratios.push_back (reference > 0.0 ? std::sqrt (difference / reference) : (difference > 0.0 ? 1.0 : 0.0));
    }
    std::printf ("difference %.1f\n", toDb (median (ratios)));
    return 0;
}

struct Levels
{
    double peak = 0.0, jump = 0.0;
};

Levels levelsOf (const Recording& recording, long from, long to)
{
    Levels levels;
    from = std::clamp (from, 1L, recording.size());
    to = std::clamp (to, from, recording.size());
    const auto nearXrun = [&recording] (long f)
    {
        // The first notice later than 50 ms before f: f lies near it when it came within 200 ms after f.
        const auto next = std::upper_bound (recording.xruns.begin(), recording.xruns.end(), f - 2400);
        return next != recording.xruns.end() && *next < f + 9600;
    };
    for (const auto* channel : { &recording.left, &recording.right })
        for (long f = from; f < to; ++f)
        {
            if (nearXrun (f))
                continue;
            levels.peak = std::max (levels.peak, (double) std::abs ((*channel)[(size_t) f]));
            levels.jump = std::max (levels.jump, (double) std::abs ((*channel)[(size_t) f] - (*channel)[(size_t) f - 1]));
        }
    return levels;
}

struct Mark
{
    long frame = 0;
    bool reportOnly = false;   // "FRAME:report": a jump there is printed, not failed
};

int checkRecording (const Recording& recording, const std::vector<Mark>& marks)
{
    for (const auto* channel : { &recording.left, &recording.right })
        for (size_t f = 0; f < channel->size(); ++f)
            if (! std::isfinite ((*channel)[f]))
            {
                std::fprintf (stderr, "probe: the output holds a NaN or infinity at frame %zu\n", f);
                return 1;
            }
    int failures = 0;
    for (const auto& [mark, reportOnly] : marks)
    {
        const long from = mark - 2400, to = mark + 33600;
        const auto change = levelsOf (recording, from, to);
        const auto before = levelsOf (recording, from - 96000, from), after = levelsOf (recording, to, to + 96000);
        const double peak = std::max (before.peak, after.peak), jump = std::max (before.jump, after.jump);
        const bool click = change.jump > std::max (peak, jump) * 1.01 + 1.0e-4;
        std::printf ("mark %ld: largest jump %.4f, around it peak %.4f and largest jump %.4f%s\n", mark, change.jump, peak,
                     jump, click ? (reportOnly ? ": a click (reported)" : ": a click") : "");
        failures += click && ! reportOnly ? 1 : 0;
    }
    return failures == 0 ? 0 : 1;
}

int runAnalysis (int argc, char** argv)
{
    const std::string command = argv[1];
    Recording recording;
    if (! readRecording (argv[2], recording))
        return 1;
    Span span;
    if (command == "residual" && argc == 5)
        return readSpan (recording, argv[3], argv[4], span) ? printResidual (recording, span) : 1;
    if (command == "windows" && argc == 5)
        return readSpan (recording, argv[3], argv[4], span) ? printWindows (recording, span) : 1;
    if (command == "difference" && argc == 6)
        return readSpan (recording, argv[3], argv[4], span) ? printDifference (recording, span, std::atol (argv[5])) : 1;
    if (command == "check")
    {
        std::vector<Mark> marks;
        for (int i = 3; i < argc; ++i)
            marks.push_back ({ std::atol (argv[i]), std::string (argv[i]).ends_with (":report") });
        return checkRecording (recording, marks);
    }
    return -1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto usage = []
    {
        std::fputs ("usage: vondmurv-jack-probe CLIENT SECONDS [quiet]\n"
                    "       vondmurv-jack-probe CLIENT record FILE\n"
                    "       vondmurv-jack-probe residual|windows FILE FROM TO\n"
                    "       vondmurv-jack-probe difference FILE FROM TO OTHER\n"
                    "       vondmurv-jack-probe check FILE [MARK...]\n",
                    stderr);
        return 2;
    };
    if (argc < 3)
        return usage();
    const std::string first = argv[1];
    if (first == "residual" || first == "windows" || first == "difference" || first == "check")
    {
        const auto result = runAnalysis (argc, argv);
        return result < 0 ? usage() : result;
    }
    if (argc == 4 && std::string (argv[2]) == "record")
        return runRecording (first, argv[3]);

    const bool quiet = argc == 4 && std::string (argv[3]) == "quiet";
    if (argc != 3 && ! quiet)
        return usage();
    return runLevelCheck (first, std::atof (argv[2]), quiet);
}
