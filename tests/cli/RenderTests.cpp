/*
 * Renders short generated sine files through the render command and reads the results back to
 * check format, length, level and timing. One helper writes the input, another opens the output,
 * and each test hands the command a full argument list. The last test uses the level in two
 * windows of the output to tell whether a tempo-driven gate was running. Files live in the
 * temporary folder under fixed names and are overwritten on later runs.
 */
#include "Render.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// Writes the same 440 Hz sine at half of full scale to each channel as 24-bit WAV, starting at
// phase zero so that tests can compute any sample from its index.
juce::File writeSineWav (const juce::File& file, double rate, int numSamples, int channels)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate));

    // A JUCE file output stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes over the released stream. Its destruction at the end of the function
    // completes the file, so the caller can read it at once.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate,
                                                                          (unsigned int) channels, 24, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

// The reader owns the stream and keeps the file open for as long as it lives. The result is null
// when the file is not a readable WAV.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

int render (std::initializer_list<juce::String> args) { return renderCommand (std::vector<juce::String> (args)); }
} // namespace

TEST (CliRender, ProcessesAFileAndItsTailAsFloatWav)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto in = writeSineWav (dir.getChildFile ("in.wav"), 44100.0, 44100, 1);
    const auto out = dir.getChildFile ("out.wav");

    // The input is mono at 44100 Hz, and 300-sample blocks divide its 44100 samples into exactly
    // 147 blocks.
    ASSERT_EQ (render ({ "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "300",
                         "--set", "outputDb=-6", "--set", "effectOrder=9,8,7,6,5,4,3,2,1,0", "--set", "slot02Type=3" }), 0);

    auto reader = openWav (out);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // The input plus one second of digital silence after it ends (every mix is 0: no tail).
    EXPECT_GE (reader->lengthInSamples, 44100 + 44100);
    // The end may be rounded up to a whole block, hence the allowance of 300 samples over 88200.
    EXPECT_LE (reader->lengthInSamples, 44100 + 44100 + 300);

    juce::AudioBuffer<float> result (2, 1000);
    reader->read (&result, 0, 1000, 1000, true, true);
    // -6 dB is a factor of about 0.501, so the expected sine peaks near 0.251. Comparing the right
    // channel shows that mono input reaches both outputs, and using the input's own sample index
    // shows that the output is not delayed.
    const float expectedGain = std::pow (10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 1000; i += 97)
        EXPECT_NEAR (result.getSample (1, i),
                     expectedGain * 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (1000 + i) / 44100.0),
                     1.0e-4f);
}

TEST (CliRender, BadArgumentsWriteNothing)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto in = writeSineWav (dir.getChildFile ("in2.wav"), 48000.0, 4800, 2);
    const auto out = dir.getChildFile ("never.wav");
    out.deleteFile();

    // The refused order has ten entries but names 0 twice and omits 9. The last case ends with
    // --tempo and no value.
    const std::vector<std::vector<juce::String>> cases {
        { "--in", in.getFullPathName() },
        { "--out", out.getFullPathName() },
        { "--in", dir.getChildFile ("missing.wav").getFullPathName(), "--out", out.getFullPathName() },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", "noSuchParameter=1" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", "inputDb=loud" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", "effectOrder=0,0,1,2,3,4,5,6,7,8" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--set", "slot01Type=24" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--block", "0" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--rate", "fast" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--bogus" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--tempo", "0" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--tempo", "fast" },
        { "--in", in.getFullPathName(), "--out", out.getFullPathName(), "--play", "--tempo" },
    };
    for (const auto& args : cases)
    {
        EXPECT_EQ (renderCommand (args), 2) << juce::StringArray (args.data(), (int) args.size()).joinIntoString (" ");
        // Checked after each case, so a file written by one of them is noticed right after the
        // case that wrote it.
        EXPECT_FALSE (out.exists());
    }
}

// A TRANCE GATE at "1/16" with its default quarter-note pattern: without a transport (as the
// standalone plays) it holds its first step open; with --play its steps run at the given tempo.
TEST (CliRender, PlayAndTempoGiveATransportOnlyWhenAsked)
{
    const auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto in = writeSineWav (dir.getChildFile ("gate-in.wav"), 48000.0, 48000, 2);
    const auto out = dir.getChildFile ("gate-out.wav");

    // RMS of the rendered left channel over [from, from + 1000).
    auto levelAt = [&] (std::initializer_list<juce::String> extra, int from)
    {
        std::vector<juce::String> args { "--in", in.getFullPathName(), "--out", out.getFullPathName(),
                                         "--set", "slot01Type=18", "--set", "slot01_trancegate_mix=1",
                                         "--set", "slot01_trancegate_smooth=1" };
        args.insert (args.end(), extra);
        // EXPECT is used because ASSERT returns without a value, which a lambda returning a level
        // cannot do.
        EXPECT_EQ (renderCommand (args), 0);
        auto reader = openWav (out);
        juce::AudioBuffer<float> part (2, 1000);
        reader->read (&part, 0, 1000, from, true, true);
        return part.getRMSLevel (0, 0, 1000);
    };

    // One step lasts 6000 samples at 120 BPM and 3000 at 240; the gate of the first step closes
    // after 0.82 of it and step 2 is off.
    const struct { std::initializer_list<juce::String> options; bool openAt7000, openAt4000; } cases[] {
        { {},                              true,  true  },
        { { "--tempo", "240" },            true,  true  },
        { { "--play" },                    false, true  },
        { { "--play", "--tempo", "240" },  false, false },
    };
    // At 120 BPM the gate closes at sample 4920, so the window from 4000 is mostly open, while the
    // one from 7000 lies in step 2 (6000 to 12000). At 240 BPM the windows fall in steps 2 and 3,
    // both off.
    for (const auto& row : cases)
    {
        const auto options = juce::StringArray (std::vector<juce::String> (row.options).data(), (int) row.options.size());
        // An open gate passes a sine of amplitude 0.5, whose RMS is about 0.354; a closed one
        // leaves almost nothing. The threshold of 0.2 lies between them.
        EXPECT_EQ (levelAt (row.options, 7000) > 0.2f, row.openAt7000) << options.joinIntoString (" ");
        EXPECT_EQ (levelAt (row.options, 4000) > 0.2f, row.openAt4000) << options.joinIntoString (" ");
    }
}
