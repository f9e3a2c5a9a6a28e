#pragma once

// A 1024-point phase vocoder with 75 % overlap (hop 256) that transposes by a frequency ratio.
// Its output follows its input by 1024 samples. The channel states hold all per-channel
// storage in fixed arrays; the shifter itself holds only the FFT and the window.
//
// Construction (message thread) creates the FFT; processFrame runs on the audio thread and
// allocates nothing.

#include <juce_dsp/juce_dsp.h>

#include <array>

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
        std::array<float, 2 * size> frame {};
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
        float push (const PhaseVocoderPitchShifter& shifter, float input, float ratio) noexcept;
    };

    PhaseVocoderPitchShifter();

    // Analyses the newest 1024 input samples and overlap-adds one transposed frame.
    void processFrame (ChannelState& state, float ratio) const noexcept;

private:
    juce::dsp::FFT fft { fftOrder };
    std::array<float, size> window {};
};
