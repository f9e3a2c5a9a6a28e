// A small JACK client for the end-to-end test: it plays a sine into the application's inputs,
// listens to its first output, and reports whether the processed audio came back.
//
//     vondmurv-jack-probe CLIENT SECONDS [quiet]
// Exit code 0 when the RMS heard from CLIENT:out_1 over the last half of SECONDS is above 0.05
// (the sine of RMS 0.177 came back); with "quiet", when it came back but at least 20 dB down.
// The quiet level is judged by the median of 50 ms windows: on a loaded machine the dummy
// driver misses cycles, and in a missed cycle JACK can hand on a buffer the application has
// not finished (its input copied in, the gain not yet applied), which one window may show.

#include <jack/jack.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace
{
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
        if (phase > 6.283185307179586)
            phase -= 6.283185307179586;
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
} // namespace

int main (int argc, char** argv)
{
    const bool quiet = argc == 4 && std::string (argv[3]) == "quiet";
    if (argc != 3 && ! quiet)
    {
        std::fputs ("usage: vondmurv-jack-probe CLIENT SECONDS [quiet]\n", stderr);
        return 2;
    }
    const std::string client = argv[1];
    const double seconds = std::atof (argv[2]);

    jack_status_t status {};
    auto* jack = jack_client_open ("vondmurv-probe", JackNoStartServer, &status);
    if (jack == nullptr)
    {
        std::fputs ("probe: no JACK server\n", stderr);
        return 1;
    }

    phaseStep = 2.0 * 3.141592653589793 * 440.0 / jack_get_sample_rate (jack);
    windowLength = std::max (1L, (long) jack_get_sample_rate (jack) / 20);
    outPort = jack_port_register (jack, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    inPort = jack_port_register (jack, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (jack, process, nullptr);
    if (jack_activate (jack) != 0)
        return 1;

    bool connected = false;
    for (int attempt = 0; attempt < 100 && ! connected; ++attempt)
    {
        connected = jack_connect (jack, "vondmurv-probe:out", (client + ":in_1").c_str()) == 0
                 && jack_connect (jack, (client + ":out_1").c_str(), "vondmurv-probe:in") == 0;
        if (! connected)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (! connected)
    {
        std::fprintf (stderr, "probe: cannot connect to %s\n", client.c_str());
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
