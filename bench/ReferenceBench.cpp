// The framework's own processors doing work comparable to our effect types, in the same binary
// and at the same rate and block size, so each type is judged against the machine's speed of the
// moment ("reference/NAME" rows; the ratio table printed at the end maps each type to one).

#include "BenchSupport.h"

#include <juce_dsp/juce_dsp.h>

#include <fftw3.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using namespace VondBench;

// Each reference goes through the same noise loop and counter as the effect rows, which is what
// makes the ratios in the printed table meaningful.
void referenceRun (benchmark::State& state, const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    runNoiseBlocks (state, process);
    reportPerFrame (state);
}

// The block size here is the maximum the processors prepare for, so it must not be smaller than
// the blocks runNoiseBlocks delivers.
juce::dsp::ProcessSpec stereoSpec() { return { sampleRate, (juce::uint32) blockSize, 2 }; }

// Processes in place: AudioBlock only points at the buffer's samples, so the result lands in the
// block that was passed in.
template <typename Processor>
void replacing (Processor& processor, juce::AudioBuffer<float>& block)
{
    juce::dsp::AudioBlock<float> audio (block);
    processor.process (juce::dsp::ProcessContextReplacing<float> (audio));
}

void svfReference (benchmark::State& state)
{
    juce::dsp::StateVariableTPTFilter<float> filter;
    filter.prepare (stereoSpec());
    filter.setCutoffFrequency (1200.0f);
    filter.setResonance (2.0f);
    referenceRun (state, [&] (auto& block) { replacing (filter, block); });
}

void chorusReference (benchmark::State& state)
{
    juce::dsp::Chorus<float> chorus;
    chorus.prepare (stereoSpec());
    chorus.setRate (1.5f);
    chorus.setDepth (0.6f);
    chorus.setFeedback (0.3f);
    // Fully wet, matching the mix of 1 that settingFor gives the effect types that have one.
    chorus.setMix (1.0f);
    referenceRun (state, [&] (auto& block) { replacing (chorus, block); });
}

void phaserReference (benchmark::State& state)
{
    juce::dsp::Phaser<float> phaser;
    phaser.prepare (stereoSpec());
    phaser.setRate (1.0f);
    phaser.setDepth (0.8f);
    phaser.setFeedback (0.5f);
    phaser.setMix (1.0f);
    referenceRun (state, [&] (auto& block) { replacing (phaser, block); });
}

void reverbReference (benchmark::State& state)
{
    juce::dsp::Reverb reverb;
    reverb.prepare (stereoSpec());
    juce::dsp::Reverb::Parameters parameters;
    parameters.roomSize = 0.9f;
    // Wet signal only, like the effect rows that run with mix 1.
    parameters.wetLevel = 1.0f;
    parameters.dryLevel = 0.0f;
    reverb.setParameters (parameters);
    referenceRun (state, [&] (auto& block) { replacing (reverb, block); });
}

// Two delay lines read at a sine-modulated fractional delay through third-order Lagrange
// interpolation, with feedback.
void delayReference (benchmark::State& state)
{
    // Room for 96000 samples, two seconds at 48 kHz. The modulation below stays between 11600 and
    // 12400 samples, about 242 to 258 ms, well inside it.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Lagrange3rd> delay (96000);
    delay.prepare (stereoSpec());
    double phase = 0.0;
    // Phase step per sample for a 0.7 Hz sine.
    const double increment = juce::MathConstants<double>::twoPi * 0.7 / sampleRate;
    referenceRun (state, [&] (auto& block) {
        auto* left = block.getWritePointer (0);
        auto* right = block.getWritePointer (1);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            const float d = 12000.0f + 400.0f * (float) std::sin (phase);
            phase += increment;
            // Set once per frame and shared by both channels, so the sine is computed once for the
            // pair.
            delay.setDelay (d);
            // Both channels are read before they are written, because the value pushed contains
            // half of the value just popped as feedback.
            const float l = delay.popSample (0);
            const float r = delay.popSample (1);
            delay.pushSample (0, left[i] + 0.5f * l);
            delay.pushSample (1, right[i] + 0.5f * r);
            left[i] = l;
            right[i] = r;
        }
    });
}

void oversampledTanhReference (benchmark::State& state)
{
    // Two channels and two doubling stages, so 2 to the power of 2 gives 4x: a block of 256
    // becomes 1024 samples per channel for the tanh loop.
    juce::dsp::Oversampling<float> oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true);
    // Sizes the internal buffers, so it must come before the first block and cover the largest
    // one.
    oversampling.initProcessing ((size_t) blockSize);
    referenceRun (state, [&] (auto& block) {
        juce::dsp::AudioBlock<float> audio (block);
        auto up = oversampling.processSamplesUp (audio);
        for (size_t c = 0; c < up.getNumChannels(); ++c)
        {
            auto* x = up.getChannelPointer (c);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                x[i] = std::tanh (2.0f * x[i]);
        }
        // Writes the filtered result back into the samples of the original block, which audio
        // still points at.
        oversampling.processSamplesDown (audio);
    });
}

// Per channel, a forward and an inverse 2048-point real transform of the newest samples every
// 512 samples, with a Hann window and overlap-add. `transformPair` takes the windowed frame in
// `frame` (at least 2048 floats, as much room as the transform needs) and leaves the
// resynthesis there, scaled as the forward-then-inverse identity.
void fftPairRun (benchmark::State& state, float* frame, const std::function<void()>& transformPair)
{
    // A hop of a quarter of the frame means four frames overlap at each output sample.
    constexpr int size = 2048, hop = 512;
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<float> history[2], output[2];
    for (int c = 0; c < 2; ++c)
    {
        history[c].assign ((size_t) size, 0.0f);
        output[c].assign ((size_t) size, 0.0f);
    }
    // Counts the samples received since the last transform. Blocks of 256 reach 512 on every
    // second call, so the transforms run in alternate blocks and the per-frame figure averages
    // over both kinds. The count restarts from zero, so the spacing is exactly one hop only while
    // the block size divides 512.
    int filled = 0;
    referenceRun (state, [&] (auto& block) {
        const int n = block.getNumSamples();
        for (int c = 0; c < 2; ++c)
        {
            auto& h = history[c];
            // Drops the oldest n samples and puts the new ones at the end, so history holds the
            // latest 2048 in time order. Moving towards the front makes the overlapping ranges
            // valid; n must not exceed 2048.
            std::move (h.begin() + n, h.end(), h.begin());
            std::copy (block.getReadPointer (c), block.getReadPointer (c) + n, h.end() - n);
        }
        filled += n;
        if (filled >= hop)
        {
            filled = 0;
            for (int c = 0; c < 2; ++c)
            {
                // The frame is a copy because windowing and transforms overwrite it, while the
                // history is needed unwindowed for the next three hops.
                std::copy (history[c].begin(), history[c].end(), frame);
                window.multiplyWithWindowingTable (frame, (size_t) size);
                transformPair();
                auto& o = output[c];
                // Moves the overlap sum on by one hop and zeroes the part that opens at the end,
                // before the new frame is added over the full length.
                std::move (o.begin() + hop, o.end(), o.begin());
                std::fill (o.end() - hop, o.end(), 0.0f);
                for (int i = 0; i < size; ++i)
                    o[(size_t) i] += frame[i] * 0.25f;
            }
        }
        for (int c = 0; c < 2; ++c)
            std::copy (output[c].begin(), output[c].begin() + n, block.getWritePointer (c));
    });
}

// The pair on the framework's FFT.
void fftReference (benchmark::State& state)
{
    // The argument is the order, not the size: 2 to the power of 11 is 2048.
    juce::dsp::FFT fft (11);
    // The real-only transforms work in place and need twice the transform size, since the spectrum
    // is stored as interleaved complex values.
    std::vector<float> frame (2 * 2048);
    fftPairRun (state, frame.data(), [&] {
        // The flag limits the work to the non-negative frequencies, which is enough for real
        // input.
        fft.performRealOnlyForwardTransform (frame.data(), true);
        fft.performRealOnlyInverseTransform (frame.data());
    });
}

// The same pair on FFTW, the library the phase vocoder calls, planned as the vocoder plans.
void fftwReference (benchmark::State& state)
{
    constexpr int size = 2048;
    float* samples = fftwf_alloc_real (size);
    // A real transform of 2048 points has 1025 distinct bins; the rest mirror them.
    fftwf_complex* spectrum = fftwf_alloc_complex (size / 2 + 1);
    std::fill (samples, samples + size, 0.0f);
    // A plan is bound to the arrays it was made with, and fftwf_execute always works on those.
    // That is why samples itself is passed to fftPairRun as the frame.
    auto* forward = fftwf_plan_dft_r2c_1d (size, samples, spectrum, FFTW_ESTIMATE | FFTW_NO_BUFFERING);
    auto* inverse = fftwf_plan_dft_c2r_1d (size, spectrum, samples, FFTW_ESTIMATE | FFTW_NO_BUFFERING);
    fftPairRun (state, samples, [&] {
        fftwf_execute (forward);
        fftwf_execute (inverse);
        // FFTW leaves its transforms unscaled, so forward then inverse multiplies by 2048; this
        // restores the identity fftPairRun asks for. The scaling is part of the timed work.
        for (int i = 0; i < size; ++i)
            samples[i] *= 1.0f / size;
    });
    // Plans and buffers are released by hand, and only after the loop that executes them has
    // finished. Memory from the fftwf_alloc functions has to go back through fftwf_free.
    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (samples);
    fftwf_free (spectrum);
}

void limiterReference (benchmark::State& state)
{
    juce::dsp::Limiter<float> limiter;
    limiter.prepare (stereoSpec());
    limiter.setThreshold (-12.0f);
    limiter.setRelease (80.0f);
    referenceRun (state, [&] (auto& block) { replacing (limiter, block); });
}

// An oscillator per channel (the framework's, computing std::sin per sample) times the input.
void oscillatorReference (benchmark::State& state)
{
    juce::dsp::Oscillator<float> oscillators[2] = { juce::dsp::Oscillator<float> ([] (float x) { return std::sin (x); }),
                                                    juce::dsp::Oscillator<float> ([] (float x) { return std::sin (x); }) };
    for (auto& oscillator : oscillators)
    {
        // Each oscillator serves a single channel and keeps its own phase, hence the channel count
        // of 1 in place of stereoSpec.
        oscillator.prepare ({ sampleRate, (juce::uint32) blockSize, 1 });
        // The true sets the frequency at once, without a glide from the default at the start of
        // the run.
        oscillator.setFrequency (440.0f, true);
    }
    referenceRun (state, [&] (auto& block) {
        for (int c = 0; c < 2; ++c)
        {
            // processSample adds its argument to the oscillator's output, so passing 0 yields the
            // bare sine to multiply by.
            auto* x = block.getWritePointer (c);
            for (int i = 0; i < block.getNumSamples(); ++i)
                x[i] *= oscillators[c].processSample (0.0f);
        }
    });
}

// A three-band stereo crossover: two fourth-order Linkwitz-Riley splits, the high part of the
// first split again at the second frequency, and the low part through an all-pass at it.
void crossoverReference (benchmark::State& state)
{
    using Filter = juce::dsp::LinkwitzRileyFilter<float>;
    // Each filter keeps separate state per channel, selected by the channel index given to
    // processSample, so one object serves both sides.
    Filter lowMid, midHigh, lowAllPass;
    for (auto* f : { &lowMid, &midHigh, &lowAllPass })
        f->prepare (stereoSpec());
    lowMid.setCutoffFrequency (300.0f);
    midHigh.setCutoffFrequency (3000.0f);
    lowAllPass.setCutoffFrequency (3000.0f);
    lowAllPass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    referenceRun (state, [&] (auto& block) {
        for (int c = 0; c < 2; ++c)
        {
            auto* x = block.getWritePointer (c);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                float low, high, mid, top;
                lowMid.processSample (c, x[i], low, high);
                // Splitting the high part at 3 kHz also turns the phase of mid and top. The low
                // part skips this split, so the all-pass at the same frequency gives it the
                // matching phase before the bands are summed; the two cutoffs must change
                // together.
                midHigh.processSample (c, high, mid, top);
                x[i] = lowAllPass.processSample (c, low) * 0.8f + mid + top * 1.2f;
            }
        }
    });
}

// The initialiser runs during static initialisation, so the rows exist before main starts the
// benchmarks; the bool itself only gives it a place to run.
const bool registered = []
{
    // A renamed row must also be renamed in BenchSupport.cpp, in referenceFor or, for the FFTW
    // pair, in printRatioTable, which find rows by this text. The "reference/" prefix matters as
    // well, as the table cuts off that many characters before printing.
    const std::pair<const char*, void (*) (benchmark::State&)> rows[] = {
        { "reference/SVF", svfReference },
        { "reference/Chorus", chorusReference },
        { "reference/Phaser", phaserReference },
        { "reference/Reverb", reverbReference },
        { "reference/modulated Lagrange delay", delayReference },
        { "reference/4x oversampled tanh", oversampledTanhReference },
        { "reference/FFT pair 2048 every 512", fftReference },
        { "reference/FFTW pair 2048 every 512", fftwReference },
        { "reference/Limiter", limiterReference },
        { "reference/oscillator x input", oscillatorReference },
        { "reference/3-band Linkwitz-Riley crossover", crossoverReference },
    };
    for (const auto& [name, function] : rows)
        benchmark::RegisterBenchmark (name, function)->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
