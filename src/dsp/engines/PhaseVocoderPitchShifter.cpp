#include "dsp/engines/PhaseVocoderPitchShifter.h"

#include "dsp/engines/FastMath.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>
#include <stdexcept>

namespace
{
constexpr float pi = 3.14159265358979f;
constexpr float twoPi = 6.28318530717959f;
constexpr float halfPi = 1.57079632679490f;   // expected phase advance per bin per hop
constexpr float centreReference = pi * (float) (PhaseVocoderPitchShifter::size - 1) / (float) PhaseVocoderPitchShifter::size;

// Into [-pi, pi] by whole turns; non-finite values become 0. Branch-free, so the bin loops vectorise.
float wrapPhase (float x) noexcept
{
    const float wrapped = x - twoPi * VondFast::floor ((x + pi) / twoPi);
    return VondFast::isFinite (x) ? wrapped : 0.0f;
}

// FFTW's planner and its plan destruction are not thread-safe.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

PhaseVocoderPitchShifter::PhaseVocoderPitchShifter()
{
    for (int i = 0; i < size; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * i / (size - 1)));

    const std::lock_guard<std::mutex> lock (plannerLock());
    samples = fftwf_alloc_real (size);
    spectrum = reinterpret_cast<float*> (fftwf_alloc_complex (bins));
    if (samples == nullptr || spectrum == nullptr)
        throw std::bad_alloc();
    std::fill (samples, samples + size, 0.0f);
    std::fill (spectrum, spectrum + 2 * bins, 0.0f);
    const unsigned flags = FFTW_ESTIMATE | FFTW_NO_BUFFERING;
    forward = fftwf_plan_dft_r2c_1d (size, samples, reinterpret_cast<fftwf_complex*> (spectrum), flags);
    inverse = fftwf_plan_dft_c2r_1d (size, reinterpret_cast<fftwf_complex*> (spectrum), samples, flags);
    if (forward == nullptr || inverse == nullptr)
        throw std::runtime_error ("FFTW could not plan the phase vocoder's transforms");
}

PhaseVocoderPitchShifter::~PhaseVocoderPitchShifter()
{
    const std::lock_guard<std::mutex> lock (plannerLock());
    if (forward != nullptr)
        fftwf_destroy_plan (forward);
    if (inverse != nullptr)
        fftwf_destroy_plan (inverse);
    fftwf_free (samples);
    fftwf_free (spectrum);
}

void PhaseVocoderPitchShifter::ChannelState::clear() noexcept
{
    inputRing.fill (0.0f);
    outputRing.fill (0.0f);
    lastPhase.fill (0.0f);
    sumPhase.fill (0.0f);
    synthMagnitude.fill (0.0f);
    synthFrequency.fill (0.0f);
    inputIndex = outputIndex = hopCounter = inputCount = 0;
    hasPrevious = false;
}

float PhaseVocoderPitchShifter::ChannelState::push (PhaseVocoderPitchShifter& shifter, float input, float ratio) noexcept
{
    inputRing[(size_t) inputIndex] = input;
    inputIndex = (inputIndex + 1) & (size - 1);

    const bool frameDue = hopCounter > hop - 2 && inputCount > size - 2;
    ++hopCounter;
    if (inputCount < size)   // only whether it has passed 1023 matters
        ++inputCount;

    float out = outputRing[(size_t) outputIndex];
    outputRing[(size_t) outputIndex] = 0.0f;
    outputIndex = (outputIndex + 1) & (outputLength - 1);

    if (frameDue)
    {
        hopCounter = 0;
        shifter.processFrame (*this, ratio);
    }

    return std::isfinite (out) ? out : 0.0f;
}

void PhaseVocoderPitchShifter::processFrame (ChannelState& state, float ratio) noexcept
{
    float* const frame = spectrum;

    // The ring from the oldest sample on, in its two contiguous parts.
    const int firstPart = size - state.inputIndex;
    for (int i = 0; i < firstPart; ++i)
        samples[i] = state.inputRing[(size_t) (state.inputIndex + i)] * window[(size_t) i];
    for (int i = firstPart; i < size; ++i)
        samples[i] = state.inputRing[(size_t) (i - firstPart)] * window[(size_t) i];

    fftwf_execute (forward);

    // Per bin, in loops without branches: magnitude, phase and the bin's true frequency (in
    // bins) from the phase advance since the previous frame.
    std::array<float, bins> real, imaginary, magnitude, phase, trueBin;
    for (int k = 0; k < bins; ++k)
    {
        const float re = frame[2 * k];
        const float im = frame[2 * k + 1];
        // A non-finite input must not poison the phase memory. x * 0 is 0 for finite x only:
        // one comparison for both parts, without the branch of &&.
        const bool finite = re * 0.0f + im * 0.0f == 0.0f;
        real[(size_t) k] = finite ? re : 0.0f;
        imaginary[(size_t) k] = finite ? im : 0.0f;
    }

    for (int k = 0; k < bins; ++k)
    {
        const double re = real[(size_t) k];
        const double im = imaginary[(size_t) k];
        magnitude[(size_t) k] = (float) std::sqrt (re * re + im * im);   // hypot, without its cost
    }

    for (int k = 0; k < bins; ++k)
        phase[(size_t) k] = VondFast::atan2 (imaginary[(size_t) k], real[(size_t) k]);

    const bool previous = state.hasPrevious;
    for (int k = 0; k < bins; ++k)
    {
        const float ph = phase[(size_t) k];
        const float d = wrapPhase ((ph - state.lastPhase[(size_t) k]) - (float) k * halfPi);
        trueBin[(size_t) k] = previous ? d / halfPi + (float) k : (float) k;
        state.lastPhase[(size_t) k] = ph;
    }

    state.synthMagnitude.fill (0.0f);
    state.synthFrequency.fill (0.0f);

    // With no previous frame the synthesis phase is seeded from the analysis phase of the
    // strongest contributor to each output bin. Referred to the frame centre (the window's
    // linear phase is pi (N - 1) / N per bin), so that the bins of one partial stay coherent
    // wherever the ratio moves them; at a ratio of 1 the seed is the analysis phase itself and
    // the input is resynthesised exactly, without a constant phase error per bin.
    const bool seed = ! previous;
    std::array<float, bins> seedMagnitude;
    if (seed)
        seedMagnitude.fill (-1.0f);

    for (int k = 0; k < bins; ++k)
    {
        // std::nearbyint (to even on a tie) by the float rounding of adding 1.5 * 2^23; exact
        // while |k * ratio| < 2^22, and the ratio is at most 4.
        const float target = ((float) k * ratio + 12582912.0f) - 12582912.0f;
        if (target >= 0.0f && target <= (float) (bins - 1))
        {
            const auto t = (size_t) target;
            const float mag = magnitude[(size_t) k];
            state.synthMagnitude[t] += mag;
            state.synthFrequency[t] += trueBin[(size_t) k] * ratio * mag;
            if (seed && mag > seedMagnitude[t])
            {
                seedMagnitude[t] = mag;
                state.sumPhase[t] = wrapPhase (phase[(size_t) k] + centreReference * (float) (k - (int) t));
            }
        }
    }

    state.hasPrevious = true;

    // Bins without energy stay silent and keep their phase; a seeded phase is used as it is.
    if (! seed)
        for (int k = 0; k < bins; ++k)
        {
            const float m = state.synthMagnitude[(size_t) k];
            const bool sounding = m > 1.0e-12f;
            const float held = state.sumPhase[(size_t) k];
            const float advanced = wrapPhase (held + state.synthFrequency[(size_t) k] / (sounding ? m : 1.0f) * halfPi);
            state.sumPhase[(size_t) k] = sounding ? advanced : held;
        }

    for (int k = 0; k < bins; ++k)
    {
        const float m = state.synthMagnitude[(size_t) k];
        const bool sounding = m > 1.0e-12f;
        float sine, cosine;
        VondFast::sincos (state.sumPhase[(size_t) k], sine, cosine);
        frame[2 * k] = sounding ? cosine * m : 0.0f;
        frame[2 * k + 1] = sounding ? sine * m : 0.0f;
    }

    frame[1] = 0.0f;
    frame[2 * (bins - 1) + 1] = 0.0f;
    fftwf_execute (inverse);   // unscaled: forward then inverse multiplies by size

    // 2/3 makes the squared Hann windows at four-fold overlap sum to 1.
    constexpr float scale = 1.0f / (float) size;
    const int outputStart = state.outputIndex;
    const int firstOut = std::min (size, outputLength - outputStart);
    auto overlapAdd = [&] (int from, int to, float* out) {
        for (int i = from; i < to; ++i)
        {
            const float v = samples[i] * scale * window[(size_t) i] * 0.6666667f;
            out[i - from] += VondFast::isFinite (v) ? v : 0.0f;
        }
    };
    overlapAdd (0, firstOut, state.outputRing.data() + outputStart);
    overlapAdd (firstOut, size, state.outputRing.data());
}
