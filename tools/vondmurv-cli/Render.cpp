// vondmurv-cli render: runs a WAV file through the processor, block by block, and writes the
// result (with the effects' tails) as 32-bit float WAV.

#include "Render.h"
#include "State.h"

#include "CliFiles.h"

#include "parameters/SlotIds.h"
#include "processor/OfflinePlayHead.h"
#include "processor/PluginProcessor.h"
#include "ui/theme/ColourRecallApply.h"
#include "xml/Fields.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace
{
using VondCli::fail;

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

constexpr double maxSampleRate = 768000.0;

RenderOptions parseOptions (const std::vector<juce::String>& args)
{
    RenderOptions o;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const auto& flag = args[i];
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                fail ("missing value after " + flag);
            return args[++i];
        };

        if (flag == "--in")          o.input = VondCli::argumentFile (value());
        else if (flag == "--out")    o.output = VondCli::argumentFile (value());
        else if (flag == "--state")  o.state = VondCli::argumentFile (value());
        else if (flag == "--midi")   o.midi = VondCli::argumentFile (value());
        else if (flag == "--set")    o.sets.push_back (VondCli::splitAssignment (value()));
        else if (flag == "--rate")   o.rate = VondCli::numberArgument ("--rate (a sample rate in Hz)", value(), 1.0, maxSampleRate);
        else if (flag == "--block")  o.block = VondCli::integerArgument ("--block", value(), 1, 65536);
        else if (flag == "--play")   o.play = true;
        else if (flag == "--tempo")  o.tempo = VondCli::numberArgument ("--tempo (a tempo in BPM from 1 to 999)", value(), 1.0, 999.0);
        else
            fail ("unknown option '" + flag + "'");
    }

    if (o.input == juce::File())
        fail ("render needs --in IN.wav");
    if (o.output == juce::File())
        fail ("render needs --out OUT.wav");
    return o;
}

juce::String rangeText (float start, float end) { return juce::String (start) + " to " + juce::String (end); }

// One --set; a refusal throws, a clamp is returned as a notice.
juce::String applySet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value)
{
    if (id == "effectOrder")
    {
        const auto order = VondMurvAudioProcessor::orderFromString (value);
        if (VondMurvAudioProcessor::orderToString (order) != value.removeCharacters (" "))
            fail ("effectOrder must be a permutation of 0 to 9, got '" + value + "'");
        processor.setOrderProperty (order, nullptr);
        return {};
    }

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        if (id == VondEffects::slotTypeIdRef (slot))
        {
            const auto type = VondXml::parseInteger (value);
            if (! type || *type < 0 || *type >= VondEffects::numTypes)
                fail (id + " must be an effect type from 0 to " + juce::String (VondEffects::numTypes - 1) + ", got '" + value + "'");
            processor.setSlotType (slot, static_cast<VondEffects::Type> (*type), false);
            return {};
        }
    }

    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        fail ("unknown parameter id '" + id + "'");
    const auto plain = VondXml::parseNumber (value);
    if (! plain)
        fail ("value of " + id + " must be a finite number, got '" + value + "'");

    const auto& range = parameter->getNormalisableRange();
    const auto clamped = juce::jlimit (range.start, range.end, (float) *plain);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (clamped));
    if (*plain < range.start || *plain > range.end)
        return id + "=" + value + " is outside " + rangeText (range.start, range.end) + "; clamped to " + juce::String (clamped);
    return {};
}

struct TimedMidi
{
    juce::int64 sample;
    juce::MidiMessage message;
};

std::vector<TimedMidi> readMidiFile (const juce::File& file, double sampleRate)
{
    const auto data = VondCli::readInputFile (file, "MIDI file");
    juce::MemoryInputStream stream (data, false);
    juce::MidiFile midiFile;
    if (! midiFile.readFrom (stream))
        fail ("cannot read MIDI file " + file.getFullPathName());

    midiFile.convertTimestampTicksToSeconds();
    std::vector<TimedMidi> events;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        for (const auto* holder : *midiFile.getTrack (t))
            if (! holder->message.isMetaEvent() && ! holder->message.isSysEx())
                events.push_back ({ (juce::int64) std::llround (holder->message.getTimeStamp() * sampleRate), holder->message });

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.sample < b.sample; });
    return events;
}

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

// The header's own claims are checked against the file: a rate outside 1 to 768000 Hz (unless
// --rate replaces it), no audio at all, or uncompressed audio longer than the file.
std::unique_ptr<juce::AudioFormatReader> openInput (const RenderOptions& options)
{
    const auto& file = options.input;
    VondCli::checkInputFile (file, "audio file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        fail ("cannot read audio file " + file.getFullPathName());
    if (reader->numChannels < 1 || reader->lengthInSamples < 0 || reader->lengthInSamples > (juce::int64) 1 << 31)
        fail ("unsupported audio file " + file.getFullPathName());
    if (reader->lengthInSamples == 0)
        fail ("no audio in " + file.getFullPathName() + " (an empty or cut-off file)");

    const bool uncompressed = reader->getFormatName() == "WAV file" || reader->getFormatName() == "AIFF file";
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) ((reader->bitsPerSample + 7) / 8);
    if (uncompressed && reader->lengthInSamples * bytesPerFrame > file.getSize())
        fail ("the audio data of " + file.getFullPathName() + " claims to be longer than the file");

    if (options.rate <= 0.0)
    {
        if (! (reader->sampleRate >= 1.0))
            fail ("the input file has no usable sample rate; give --rate");
        if (reader->sampleRate > maxSampleRate)
            fail ("the input file's sample rate of " + juce::String (reader->sampleRate) + " Hz is outside 1 to 768000; give --rate");
    }
    return reader;
}

int runRender (const RenderOptions& options)
{
    auto reader = openInput (options);
    const double rate = options.rate > 0.0 ? options.rate : reader->sampleRate;
    VondCli::checkOutputPath (options.output);

    VondMurvAudioProcessor processor;

    if (options.state != juce::File())
    {
        if (const auto error = loadCommandLineState (processor, options.state); error.isNotEmpty())
            fail (error);
    }

    if (const auto error = applyCommandLineSets (processor, options.sets, "render"); error.isNotEmpty())
        fail (error);

    const auto midiEvents = options.midi != juce::File() ? readMidiFile (options.midi, rate) : std::vector<TimedMidi> {};

    // Everything is checked; only now is the output written.
    juce::int64 position = 0;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    VondCli::writeOutputFile (options.output, [&] (std::unique_ptr<juce::FileOutputStream>& stream)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
        if (writer == nullptr)
            return false;
        stream.release(); // the writer owns the stream now and closes it when it is deleted

        const int block = options.block;
        std::optional<OfflinePlayHead> playHead;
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
        const auto tailLimit = (juce::int64) std::llround (rate * 10.0);
        const auto silenceNeeded = (juce::int64) std::llround (rate);
        juce::int64 silentRun = 0;
        bool written = true;

        while (written)
        {
            const bool inTail = position >= inputLength;
            if (inTail && (position - inputLength >= tailLimit || silentRun >= silenceNeeded))
                break;

            const int n = inTail ? block : (int) std::min<juce::int64> (block, inputLength - position);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            if (! inTail)
            {
                reader->read (&buffer, 0, n, position, true, reader->numChannels > 1);
                if (reader->numChannels == 1)
                    buffer.copyFrom (1, 0, buffer, 0, 0, n);
            }

            midi.clear();
            while (nextEvent < midiEvents.size() && midiEvents[nextEvent].sample < position + n)
            {
                const auto offset = (int) std::max<juce::int64> (0, midiEvents[nextEvent].sample - position);
                midi.addEvent (midiEvents[nextEvent].message, offset);
                ++nextEvent;
            }

            processor.processBlock (buffer, midi);
            if (playHead)
                playHead->samples += n;
            written = writer->writeFromAudioSampleBuffer (buffer, 0, n);

            silentRun = inTail && blockIsSilent (buffer, n) ? silentRun + n : 0;
            position += n;
        }

        processor.releaseResources();
        processor.setPlayHead (nullptr);
        writer.reset();
        return written;
    });

    const double seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const double audioSeconds = (double) position / rate;
    std::fprintf (stderr, "processed %.3f s of audio in %.3f s (real-time factor %.1f)\n",
                  audioSeconds, seconds, seconds > 0.0 ? audioSeconds / seconds : 0.0);
    return 0;
}
} // namespace

juce::String applyCommandLineSet (VondMurvAudioProcessor& processor, const juce::String& id, const juce::String& value,
                                  juce::String& notice)
{
    try
    {
        notice = applySet (processor, id, value);
        return {};
    }
    catch (const VondCli::Failure& failure)
    {
        return failure.message;
    }
}

juce::String applyCommandLineSets (VondMurvAudioProcessor& processor, const std::vector<std::pair<juce::String, juce::String>>& sets,
                                   const char* command)
{
    for (const auto& [id, value] : sets)
    {
        juce::String notice;
        if (const auto error = applyCommandLineSet (processor, id, value, notice); error.isNotEmpty())
            return error;
        if (notice.isNotEmpty())
            std::fprintf (stderr, "vondmurv-cli %s: %s\n", command, notice.toRawUTF8());
    }
    return {};
}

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
        return runRender (parseOptions (args));
    }
    catch (const VondCli::Failure& failure)
    {
        std::fprintf (stderr, "vondmurv-cli render: %s\n", failure.message.toRawUTF8());
        return 2;
    }
}
