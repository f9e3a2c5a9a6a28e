// vondmurv-cli render: runs a WAV file through the processor, block by block, and writes the
// result (with the effects' tails) as 32-bit float WAV.

#include "Render.h"
#include "State.h"

#include "parameters/SlotIds.h"
#include "processor/OfflinePlayHead.h"
#include "processor/PluginProcessor.h"
#include "ui/theme/ColourRecallApply.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace
{
// Thrown by fail and caught at two places: renderCommand, which prints it, and
// applyCommandLineSet, which hands the text back to callers that do not use exceptions.
struct Failure
{
    juce::String message;
};

// Defaults stand for options not given: an empty File, a rate of 0 (use the input file's own) and
// a tempo of 0 (no tempo asked for).
struct RenderOptions
{
    juce::File input, output, state, midi;
    std::vector<std::pair<juce::String, juce::String>> sets;
    double rate = 0.0;
    int block = 512;
    // A test play head: the transport plays from sample 0 (--play) at this tempo (--tempo).
    bool play = false;
    double tempo = 0.0;
};

[[noreturn]] void fail (const juce::String& message) { throw Failure { message }; }

RenderOptions parseOptions (const std::vector<juce::String>& args)
{
    RenderOptions o;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        // Fetches an option's value on demand and moves the index past it, so --play can go
        // without one. The flag is a reference to the argument itself and still names the option
        // after the index has moved.
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                fail ("missing value after " + flag);
            return args[++i];
        };

        if (flag == "--in")          o.input = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (flag == "--out")    o.output = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (flag == "--state")  o.state = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (flag == "--midi")   o.midi = juce::File::getCurrentWorkingDirectory().getChildFile (value());
        else if (flag == "--set")
        {
            const auto assignment = value();
            if (! assignment.containsChar ('='))
                fail ("--set needs ID=VALUE, got '" + assignment + "'");
            o.sets.emplace_back (assignment.upToFirstOccurrenceOf ("=", false, false).trim(),
                                 assignment.fromFirstOccurrenceOf ("=", false, false).trim());
        }
        else if (flag == "--rate")
        {
            const auto text = value();
            o.rate = text.getDoubleValue();
            // The character test rules out signs, exponents and units. Empty text passes it but
            // converts to 0, which the lower bound then refuses.
            if (! text.containsOnly ("0123456789.") || o.rate < 1.0 || o.rate > 768000.0)
                fail ("--rate must be a sample rate in Hz, got '" + text + "'");
        }
        else if (flag == "--block")
        {
            const auto text = value();
            o.block = text.getIntValue();
            if (! text.containsOnly ("0123456789") || o.block < 1 || o.block > 65536)
                fail ("--block must be a block size from 1 to 65536, got '" + text + "'");
        }
        else if (flag == "--play")
            o.play = true;
        else if (flag == "--tempo")
        {
            const auto text = value();
            o.tempo = text.getDoubleValue();
            // The first and last dot must be the same one: "120.5" passes and "120.5.1" does not.
            // Without a dot both searches give -1, which also matches.
            if (! text.containsOnly ("0123456789.") || text.indexOfChar ('.') != text.lastIndexOfChar ('.')
                || ! (o.tempo >= 1.0 && o.tempo <= 999.0))
                fail ("--tempo must be a tempo in BPM from 1 to 999, got '" + text + "'");
        }
        else
            fail ("unknown option '" + flag + "'");
    }

    if (o.input == juce::File())
        fail ("render needs --in IN.wav");
    if (o.output == juce::File())
        fail ("render needs --out OUT.wav");
    return o;
}

bool isNumber (const juce::String& text)
{
    // A character test to run before getFloatValue, which would quietly read a word as 0. At least
    // one digit is required, so "e" or "." alone is not a number.
    return text.isNotEmpty() && text.trimStart().removeCharacters ("+-").containsOnly ("0123456789.eE")
           && text.containsAnyOf ("0123456789");
}

// Applies one --set: a parameter by its plain value, or the effect order / a slot type.
void applySet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value)
{
    if (id == "effectOrder")
    {
        const auto order = VondMurvAudioProcessor::orderFromString (value);
        // A list is accepted only if turning it into an order and back gives the same text, spaces
        // aside. This leaves the judgement of what is a valid order to the processor's own
        // functions.
        if (VondMurvAudioProcessor::orderToString (order) != value.removeCharacters (" "))
            fail ("effectOrder must be a permutation of 0 to 9, got '" + value + "'");
        processor.setOrderProperty (order, nullptr);
        return;
    }

    // Slot types are matched by id before the parameter lookup, since they are set through
    // setSlotType and take a whole type number.
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        if (id == VondEffects::slotTypeIdRef (slot))
        {
            const int type = value.getIntValue();
            // Only digits are allowed, which also excludes negative numbers; the empty text needs
            // its own test because it contains no forbidden character.
            if (! value.containsOnly ("0123456789") || value.isEmpty() || type > 23)
                fail (id + " must be an effect type from 0 to 23, got '" + value + "'");
            processor.setSlotType (slot, static_cast<VondEffects::Type> (type), false);
            return;
        }
    }

    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        fail ("unknown parameter id '" + id + "'");
    if (! isNumber (value))
        fail ("value of " + id + " must be a number, got '" + value + "'");

    const auto plain = value.getFloatValue();
    // Text such as "1e99" passes isNumber but is too large for a float, so it is stopped here.
    if (! std::isfinite (plain))
        fail ("value of " + id + " must be finite");
    // The host side works with values from 0 to 1, hence the conversion. It first snaps the plain
    // value to the parameter's range, so one beyond the range ends at the nearest limit.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

struct TimedMidi
{
    juce::int64 sample;
    juce::MidiMessage message;
};

std::vector<TimedMidi> readMidiFile (const juce::File& file, double sampleRate)
{
    juce::FileInputStream stream (file);
    juce::MidiFile midiFile;
    if (! stream.openedOk() || ! midiFile.readFrom (stream))
        fail ("cannot read MIDI file " + file.getFullPathName());

    // Must run before any timestamp is read: it applies the tempo changes held in the MIDI file
    // itself. The --tempo option has no influence on when these events fall.
    midiFile.convertTimestampTicksToSeconds();
    std::vector<TimedMidi> events;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (! holder->message.isMetaEvent() && ! holder->message.isSysEx())
                events.push_back ({ (juce::int64) std::llround (holder->message.getTimeStamp() * sampleRate), holder->message });

    // The tracks were appended one after another, so they need merging by time. A stable sort
    // keeps the original order of events on the same sample, such as a controller change placed
    // ahead of its note.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

// Silence means exact zeros in each channel; a tail that is merely very quiet still counts as
// sound.
bool blockIsSilent (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* data = buffer.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
            if (data[i] != 0.0f)
                return false;
    }
    return true;
}

int runRender (const RenderOptions& options)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (options.input));
    if (reader == nullptr)
        fail ("cannot read audio file " + options.input.getFullPathName());
    // The cast applies before the shift, so the limit is 2147483648 samples, about 12.4 hours at
    // 48 kHz.
    if (reader->numChannels < 1 || reader->lengthInSamples < 0 || reader->lengthInSamples > (juce::int64) 1 << 31)
        fail ("unsupported audio file " + options.input.getFullPathName());

    // Nothing is resampled. A given --rate only changes the rate at which the same samples are
    // processed and labelled, so a 44100 Hz file rendered with --rate 88200 lasts half as long.
    const double rate = options.rate > 0.0 ? options.rate : reader->sampleRate;
    // Written as a negation so that a rate that is not a number is refused too.
    if (! (rate >= 1.0))
        fail ("the input file has no usable sample rate; give --rate");

    VondMurvAudioProcessor processor;

    if (options.state != juce::File())
    {
        if (const auto error = loadCommandLineState (processor, options.state); error.isNotEmpty())
            fail (error);
    }

    for (const auto& [id, value] : options.sets)
        applySet (processor, id, value);

    const auto midiEvents = options.midi != juce::File() ? readMidiFile (options.midi, rate) : std::vector<TimedMidi> {};

    // Everything is checked; only now is the output created.
    options.output.deleteFile();
    // The old file is deleted first because a JUCE output stream opened on an existing file would
    // append to it.
    auto outputStream = options.output.createOutputStream();
    if (outputStream == nullptr)
        fail ("cannot write " + options.output.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (outputStream.get(), rate, 2, 32, {}, 0));
    // On failure the stream still belongs to outputStream and is closed by it; only a created
    // writer takes it over, which is why the release comes after this test.
    if (writer == nullptr)
        fail ("cannot write " + options.output.getFullPathName());
    outputStream.release(); // the writer owns the stream now

    const int block = options.block;
    std::optional<OfflinePlayHead> playHead;
    // Either option brings in a play head. With --play alone the tempo is 120; with --tempo alone
    // the transport is given a tempo but is not playing.
    if (options.play || options.tempo > 0.0)
    {
        playHead.emplace (rate, options.tempo > 0.0 ? options.tempo : 120.0, options.play);
        processor.setPlayHead (&*playHead);
    }
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    const auto inputLength = reader->lengthInSamples;
    // The tail ends after ten seconds at most, or sooner after one unbroken second of silence.
    const auto tailLimit = (juce::int64) std::llround (rate * 10.0);
    const auto silenceNeeded = (juce::int64) std::llround (rate);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    juce::int64 position = 0, silentRun = 0;

    while (true)
    {
        // Both limits are tested between blocks, so the tail is a whole number of blocks. At 48
        // kHz with blocks of 512, one second of silence is noticed after 94 blocks (48128
        // samples), and the ten-second limit after 938.
        const bool inTail = position >= inputLength;
        if (inTail && (position - inputLength >= tailLimit || silentRun >= silenceNeeded))
            break;

        // The last input block is shortened so that the tail starts exactly where the input ends:
        // 1000 samples in blocks of 512 run as 512, then 488, then full tail blocks.
        const int n = inTail ? block : (int) std::min<juce::int64> (block, inputLength - position);
        // The last argument reuses the memory already allocated when the size changes. The old
        // samples may still be there, so the buffer is cleared; in the tail that silence is the
        // processor's input.
        buffer.setSize (2, n, false, false, true);
        buffer.clear();
        if (! inTail)
        {
            // Two channels at most are read. A mono file fills the left channel, which is then
            // copied to the right.
            reader->read (&buffer, 0, n, position, true, reader->numChannels > 1);
            if (reader->numChannels == 1)
                buffer.copyFrom (1, 0, buffer, 0, 0, n);
        }

        midi.clear();
        // Takes the events up to, but not including, the block's end, and places each relative to
        // its start: an event at sample 1100 in a block starting at 1024 gets offset 76. This goes
        // on through the tail, while events after the render's end are never sent.
        while (nextEvent < midiEvents.size() && midiEvents[nextEvent].sample < position + n)
        {
            const auto offset = (int) std::max<juce::int64> (0, midiEvents[nextEvent].sample - position);
            midi.addEvent (midiEvents[nextEvent].message, offset);
            ++nextEvent;
        }

        processor.processBlock (buffer, midi);
        // Moved on only after the block, so during processBlock the play head shows the block's
        // first sample.
        if (playHead)
            playHead->samples += n;
        writer->writeFromAudioSampleBuffer (buffer, 0, n);

        // Silence counts only in the tail, so a pause within the input cannot end the render, and
        // one sample of sound starts the count again.
        silentRun = inTail && blockIsSilent (buffer, n) ? silentRun + n : 0;
        position += n;
    }

    processor.releaseResources();
    // The play head was declared after the processor and is destroyed before it, so the processor
    // must let go of its address first.
    processor.setPlayHead (nullptr);
    // Destroying the writer completes the WAV header and closes the file. It happens before the
    // clock is read, so the reported time includes it.
    writer.reset();

    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const double audioSeconds = (double) position / rate;
    // A real-time factor above 1 is faster than playback: 12 s of audio in 0.5 s gives 24.0.
    std::fprintf (stderr, "processed %.3f s of audio in %.3f s (real-time factor %.1f)\n",
                  audioSeconds, seconds, seconds > 0.0 ? audioSeconds / seconds : 0.0);
    return 0;
}
} // namespace

// Lets the randomise command share applySet. A thrown Failure becomes the returned text, and an
// empty string means success.
juce::String applyCommandLineSet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value)
{
    try
    {
        applySet (processor, id, value);
        return {};
    }
    catch (const Failure& failure)
    {
        return failure.message;
    }
}

// Returns an error text, empty on success, for both commands: runRender passes it to its own fail,
// and randomise prints it and returns.
juce::String loadCommandLineState (VondMurvAudioProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock blob;
    if (! readStateFile (file, blob))
        return "cannot read state file " + file.getFullPathName();
    VondTheme::registerColourRecall();   // colours a state carries reach the settings file
    if (! processor.loadStateBlob (blob.getData(), (int) blob.getSize()))
        return "not a VondMurv state: " + file.getFullPathName();
    return {};
}

int renderCommand (const std::vector<juce::String>& args)
{
    try
    {
        // Failures from parsing and from rendering both end in the handler below, which makes them
        // one line on stderr and exit code 2.
        return runRender (parseOptions (args));
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "vondmurv-cli render: %s\n", failure.message.toRawUTF8());
        return 2;
    }
}
