#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A play head for offline renders: a transport that plays (or stands) at a fixed tempo from
// sample 0. The renderer advances `samples` after each block. Without one the processor
// renders as the standalone application plays: stopped, no tempo, so 120 BPM.
struct OfflinePlayHead final : juce::AudioPlayHead
{
    OfflinePlayHead (double rate, double tempoBpm, bool isPlaying) noexcept
        : sampleRate (rate), bpm (tempoBpm), playing (isPlaying) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / sampleRate * bpm / 60.0);
        return info;
    }

    double sampleRate, bpm;
    bool playing;
    juce::int64 samples = 0;
};
