#pragma once

// A 1024-point phase vocoder with 75 % overlap (hop 256) that transposes by a frequency ratio.
// Its output follows its input by 1024 samples. The channel states hold all per-channel
// storage in fixed arrays; the shifter itself holds the transforms, their buffers and the window.
//
// The transforms are FFTW's (single precision), planned out of place on the shifter's own
// aligned buffers, with the buffered solvers ruled out: those allocate while they run.
// Construction and destruction (message thread) plan and free under one lock, as FFTW's planner
// is not thread-safe; processFrame runs on the audio thread, allocates nothing, and serves one
// channel state at a time.

#include <array>

struct fftwf_plan_s;

class PhaseVocoderPitchShifter
{
public:
    static constexpr int fftOrder = 10;
    static constexpr int size = 1 << fftOrder;    // 1024
    static constexpr int hop = size / 4;          // 256
    static constexpr int bins = size / 2 + 1;     // 513
    static constexpr int outputLength = 4 * size; // 4096

    struct ChannelState
    {
        std::array<float, size> inputRing {};
        std::array<float, outputLength> outputRing {};
        std::array<float, bins> lastPhase {};
        std::array<float, bins> sumPhase {};
        std::array<float, bins> synthMagnitude {};
        std::array<float, bins> synthFrequency {};
        int inputIndex = 0;
        int outputIndex = 0;
        int hopCounter = 0;
        int inputCount = 0;
        bool hasPrevious = false;

        void clear() noexcept;

        // Pushes one input sample and returns one output sample (0 for the first 1024 after a
        // clear). Runs processFrame every 256th sample once 1024 samples have arrived.
        float push (PhaseVocoderPitchShifter& shifter, float input, float ratio) noexcept;
    };

    PhaseVocoderPitchShifter();
    ~PhaseVocoderPitchShifter();
    PhaseVocoderPitchShifter (const PhaseVocoderPitchShifter&) = delete;
    PhaseVocoderPitchShifter& operator= (const PhaseVocoderPitchShifter&) = delete;

    // Analyses the newest 1024 input samples and overlap-adds one transposed frame.
    void processFrame (ChannelState& state, float ratio) noexcept;

private:
    std::array<float, size> window {};
    float* samples = nullptr;        // size floats: the windowed frame, then the resynthesis
    float* spectrum = nullptr;       // 2 * bins floats: interleaved complex bins
    fftwf_plan_s* forward = nullptr;
    fftwf_plan_s* inverse = nullptr;
};
