// The designed factory presets: the bank's names and order, a faithful round trip of every
// document, and a render of each sound through the whole processor.

#include "VondMurvBinaryData.h"
#include "parameters/Destinations.h"
#include "parameters/SlotIds.h"
#include "presets/PresetFiles.h"
#include "processor/OfflinePlayHead.h"
#include "processor/PluginProcessor.h"
#include "support/ProcessorHelpers.h"
#include "support/DspHelpers.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace
{
// Compared with the bank index by index, so adding, renaming or moving a preset means changing
// this list at the same position. The names are in alphabetical order.
const char* const bankNames[] {
    "Amber Low-Pass Drift",        "Asymmetric Fold Fuzz",        "Audio-Rate Prism Growl",
    "Band-Pass Telephone Wire",    "Barberpole Endless Rise",     "Barberpole Falling Sync",
    "Buffer Shuffle Breakbeat",    "Cathedral Of Slow Light",     "Corroded Eight-Bit Grit",
    "Delay Before Reverb Wash",    "Detuned Shift Shimmer Hall",  "Doppler Orbit Feedback Ring",
    "Dotted Eighth Tape Wander",   "Envelope Follower Wah",       "Fifth-Up Harmony Shifter",
    "Folded Sine Harmonics",       "Free Ratchet Rolls Decel",    "Frequency Shift Spiral",
    "Frozen Grain Drone Bed",      "Gate Then Reverb Tail",       "Gated Half-Note Echo Wash",
    "Gated Plate Snare Bloom",     "Granular Cloud Smear",        "Granular Octave Sparkle",
    "Granular Slicer Stretch",     "Gravity Well Pitch Verb",     "Hit-Random Macro Scatter",
    "Input Pump Saturated Comb",   "Jet Flange Over Drums",       "LFO Breathes The Macro",
    "Macro Drives Everything",     "Metallic Comb Sweep",         "Mid-Side Widener Tilt",
    "Negative Comb Hollow Tube",   "Noise Ring Radio Static",     "Notch Sweep Through Drums",
    "Octave-Up Echo Cascade",      "Output Tremolo Dream Pad",    "Phaser Into Wavefolder",
    "Ping-Pong Eighth Echo",       "Pitched Ratchet Dive",        "Random Gate Choppy Pad",
    "Ratchet Glitch Rolls",        "Ratchet Stutter Climber",     "Resonant Body Knock",
    "Reverb Before Delay Wash",    "Reverse Shuffle Tape Jumble", "Ring Bell Carrier",
    "Seq Two Filter Bassline",     "Six-Voice Prism Chorus",      "Slot On-Off Random Layers",
    "Spectral Doppler Fly-By",     "Spectral Octave-Down Sub",    "Square LFO Sixteenth Gate",
    "Square Ring Robot Voice",     "Stepped Vowel Sequence",      "Synced Flange Quarter Pulse",
    "Three-Band Auto Panner",      "Time Slicer Slowdown",        "Tuned Resonator Chord Ring",
    "Twelve-Stage Phaser Swirl",   "Twin Sequencer Mangler",      "Vowel Morph Talker",
    "Wandering Macro Space Drift", "Wavefolder Into Phaser",      "Wide Vocal Doubler Tight",
};

std::vector<VondPresets::FactoryPreset> factoryPresets()
{
    return VondPresets::parseFactoryBank (VondMurvBinaryData::factory_presets_vmpbank,
                                          (size_t) VondMurvBinaryData::factory_presets_vmpbankSize);
}

// getValue() is normalised to 0..1, while the bank documents hold plain values, so it is converted
// before comparing.
float plainOf (const juce::RangedAudioParameter& parameter) { return parameter.convertFrom0to1 (parameter.getValue()); }

// The value a version-20 bank document means for one parameter once the version 22 and 23
// migrations have run: AFTERIMAGE divisions 9 and 10 stand for 1/2 and 1 Bar (2 Bars comes as
// a separate long-division key), and depths aimed at a COMB or RESONATOR tune span a wider range.
std::map<juce::String, float> meantValues (const juce::XmlElement& document)
{
    // Holds only the parameters the document names. An id missing from the map means the parameter
    // stays at its default, which the round trip test relies on.
    std::map<juce::String, float> values;
    for (auto* child : document.getChildWithTagNameIterator ("PARAM"))
        values[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");

    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        const auto afterimage = static_cast<VondEffects::Type> (8);
        const auto& division = VondEffects::slotParameterIdRef (slot, afterimage, "division");
        const auto& longDivision = VondEffects::slotParameterIdRef (slot, afterimage, "longDivision");
        // The mere presence of the long key decides, whatever its value, and it takes priority
        // over an ordinary division in the same slot.
        if (values.count (longDivision) != 0)
        {
            values[division] = 16.0f;
            // Removed because it is not a parameter of the current processor, and the round trip
            // test requires each id left in the map to name one.
            values.erase (longDivision);
        }
        else if (values.count (division) != 0 && (values[division] == 9.0f || values[division] == 10.0f))
            values[division] = values[division] == 9.0f ? 11.0f : 14.0f;
    }
    // Builds ids from mod01 to mod32. A row that names only an amount or only a destination is
    // left as it is.
    for (int row = 1; row <= 32; ++row)
    {
        const auto id = [row] (const char* what) { return "mod" + juce::String (row).paddedLeft ('0', 2) + what; };
        if (values.count (id ("Amount")) == 0 || values.count (id ("Destination")) == 0)
            continue;
        int slot = -1, key = -1;
        const int destination = juce::roundToInt (values[id ("Destination")]);
        // decodeSlotDestination fills in slot and key, so key may only be tested after the call
        // has succeeded. Destinations above 703 are left unscaled.
        if (! VondEffects::decodeSlotDestination (destination, slot, key) || destination > 703 || key != 5)
            continue;
        // A document without the type attribute falls back to the slot's own number, so slot 5
        // then counts as type 5.
        const int type = document.getIntAttribute (VondEffects::slotTypeIdRef (slot), slot);
        // The target's range is wider now, so the same sweep needs a smaller amount: a stored 0.5
        // becomes 0.454.
        if (type == 1 || type == 5)
            values[id ("Amount")] *= 0.908f;
    }
    return values;
}

// ---- rendering -------------------------------------------------------------------------------

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Must not exceed the 16384 points of the transform in fingerprint, which analyses one segment at
// a time and pads it with zeros.
constexpr int segmentLength = 12000;                 // a quarter second: one hit per segment at 120 bpm
// Together 10 segments, or 120000 samples. The tail lets echoes and reverbs count towards a
// preset's fingerprint.
constexpr int inputSegments = 8, tailSegments = 2;   // two seconds of signal, half a second of tail
constexpr int numBands = 16;

// Alternating low and bright noise hits on every eighth note over a sustained two-note tone.
juce::AudioBuffer<float> testSignal()
{
    const int length = segmentLength * (inputSegments + tailSegments);
    juce::AudioBuffer<float> signal (2, length);
    signal.clear();
    // The seed is fixed so that the signal, and with it the measured distances, are the same on
    // each run.
    juce::Random random (20261219);
    float low = 0.0f;
    // Only the input segments are written. The tail keeps the silence from clear().
    for (int i = 0; i < segmentLength * inputSegments; ++i)
    {
        const int hit = i / segmentLength;
        // Restarts at each hit, so the 55 Hz sine begins at zero phase and the decay at full
        // level. With a 40 ms time constant the burst has fallen to about 0.002 of its level when
        // the next hit starts.
        const double t = (double) (i % segmentLength) / sampleRate;
        const float noise = random.nextFloat() * 2.0f - 1.0f;
        // One-pole low-pass at roughly 390 Hz. It also runs through the bright hits, so its state
        // is continuous when the next low hit uses it.
        low += 0.05f * (noise - low);
        const float burst = (hit % 2 == 0 ? 3.0f * low + 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                          : noise)
                            * 0.5f * (float) std::exp (-t / 0.04);
        // Counts from the start of the signal, not of the hit, so the tone has no phase jumps at
        // segment borders.
        const double s = (double) i / sampleRate;
        const float tone = 0.12f * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * s)
                                            + std::sin (2.0 * juce::MathConstants<double>::pi * 329.63 * s));
        // Both channels are identical, so a difference between them in the output comes from the
        // processor.
        signal.setSample (0, i, burst + tone);
        signal.setSample (1, i, burst + tone);
    }
    return signal;
}

// As the standalone application plays (no transport, 120 BPM), or with a host transport
// playing at 120 BPM from the start, which the transport-locked effects need.
enum class Transport { standalone, playing };

// Processes a copy of the input block by block and returns it at the same length. The callers pass
// a newly built processor, so no tail from an earlier render leaks in.
juce::AudioBuffer<float> render (VondMurvAudioProcessor& processor, const juce::AudioBuffer<float>& input, Transport transport)
{
    // Lives only as long as this call, which is why the processor's pointer to it is cleared
    // before returning.
    OfflinePlayHead playHead (sampleRate, 120.0, true);
    processor.setPlayHead (transport == Transport::playing ? &playHead : nullptr);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // 120000 samples do not divide evenly by 512, so after 234 full blocks the last one has
        // 192 samples.
        const int n = std::min (blockSize, output.getNumSamples() - start);
        // Refers to the channels of output without copying, so processBlock writes its result
        // straight into output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
        midi.clear();
        processor.processBlock (block, midi);
        // Advanced after the block, so that the processor sees the position of the block's first
        // sample while it runs.
        playHead.samples += n;
    }
    processor.releaseResources();
    processor.setPlayHead (nullptr);
    return output;
}

// The parameters that shape the sound outside the slots, as normalised values.
constexpr const char* levelIds[] { "limiterAmount", "inputDb", "outputDb" };
using Levels = std::array<float, std::size (levelIds)>;

// Keeps the values normalised, so they can be set on another processor without conversion and
// serve as an exact map key.
Levels levelsOf (const VondMurvAudioProcessor& processor)
{
    Levels levels {};
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = processor.apvts.getParameter (levelIds[i])->getValue();
    return levels;
}

// The input as a preset's own gains and limiter leave it with nothing else sounding: one
// TRANCE GATE of depth 0 keeps the limiter active (a slot with mix on) and passes the signal
// unchanged. A preset must audibly differ from this, not only from the raw input.
juce::AudioBuffer<float> dryThroughLimiter (const Levels& levels, const juce::AudioBuffer<float>& input, Transport transport)
{
    VondMurvAudioProcessor dry;
    // Follows the order of levelIds, the same order levelsOf used. Other parameters keep their
    // defaults, apart from the gate below.
    for (size_t i = 0; i < levels.size(); ++i)
        dry.apvts.getParameter (levelIds[i])->setValueNotifyingHost (levels[i]);
    // Slot 0 in calls is slot01 in parameter ids.
    dry.setSlotType (0, VondEffects::Type::tranceGate, false);
    VondTest::setPlain (dry, "slot01_trancegate_mix", 1.0f);
    VondTest::setPlain (dry, "slot01_trancegate_depth", 0.0f);
    return render (dry, input, transport);
}

// Log energies of 16 bands from 30 Hz to 20 kHz, per channel and quarter second.
std::vector<double> fingerprint (const juce::AudioBuffer<float>& audio)
{
    // 16384 points at 48 kHz put the bins about 2.9 Hz apart. The lowest band, 30 to 45 Hz,
    // therefore still holds five bins; a much shorter transform would leave it nearly empty.
    constexpr int order = 14, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window ((size_t) segmentLength);
    // A Hann window, zero at both ends, so that cutting the audio at segment borders does not
    // spread false energy over the bands.
    for (int i = 0; i < segmentLength; ++i)
        window[(size_t) i] = 0.5f - 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * i / (segmentLength - 1));

    // One more edge than there are bands, spaced evenly in pitch: each edge is about 1.5 times the
    // one before.
    std::vector<double> edges;
    for (int b = 0; b <= numBands; ++b)
        edges.push_back (30.0 * std::pow (20000.0 / 30.0, (double) b / numBands));

    std::vector<double> result;
    // The in-place transform needs room for twice its size in floats, although only the first
    // segmentLength entries receive audio.
    std::vector<float> data ((size_t) size * 2);
    for (int channel = 0; channel < 2; ++channel)
        for (int segment = 0; segment < inputSegments + tailSegments; ++segment)
        {
            // The transform overwrites the whole buffer with its result, so it is cleared before
            // each segment to keep the padding at zero.
            std::fill (data.begin(), data.end(), 0.0f);
            for (int i = 0; i < segmentLength; ++i)
                data[(size_t) i] = audio.getSample (channel, segment * segmentLength + i) * window[(size_t) i];
            fft.performFrequencyOnlyForwardTransform (data.data());
            std::vector<double> energy (numBands, 0.0);
            // Starts at 1 to leave out the constant offset and stops below half the sample rate.
            for (int bin = 1; bin < size / 2; ++bin)
            {
                const double frequency = bin * sampleRate / size;
                // A bin exactly on an edge belongs to the upper band only. Bins below 30 Hz or
                // from 20 kHz up match no band and are dropped.
                for (int b = 0; b < numBands; ++b)
                    if (frequency >= edges[(size_t) b] && frequency < edges[(size_t) b + 1])
                        energy[(size_t) b] += (double) data[(size_t) bin] * data[(size_t) bin];
            }
            // An empty band becomes -30 dB instead of minus infinity, which keeps distance finite
            // on silent tails.
            for (double e : energy)
                result.push_back (10.0 * std::log10 (e + 1.0e-3));   // a floor far below the test signal
        }
    return result;
}

// Root mean square difference in dB over all bands, channels and segments.
double distance (const std::vector<double>& a, const std::vector<double>& b)
{
    // Squaring makes a large change in few bands count. One band 4 dB off throughout gives sqrt(16
    // / 16) = 1 dB, while 2 dB off in that band gives only 0.5 dB.
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt (sum / (double) a.size());
}

// The distance must be greater than this, both from a preset to its dry reference and between two
// presets.
constexpr double audiblyDifferent = 1.0;   // dB
} // namespace

TEST (FactoryPresets, BankHoldsTheDesignedPresetsInOrder)
{
    const auto presets = factoryPresets();
    // Fatal, because the loop indexes bankNames with the bank's size.
    ASSERT_EQ (presets.size(), std::size (bankNames));
    for (size_t i = 0; i < presets.size(); ++i)
    {
        EXPECT_EQ (presets[i].name, juce::String (bankNames[i])) << i;
        // Counts UTF-8 bytes and not characters, so an accented letter uses up more than one of
        // the 43 allowed.
        const auto bytes = presets[i].name.getNumBytesAsUTF8();
        EXPECT_TRUE (bytes >= 13 && bytes <= 43) << presets[i].name;
    }
}

TEST (FactoryPresets, EachLoadsAndWritesBackTheParametersOfItsDocument)
{
    for (const auto& preset : factoryPresets())
    {
        SCOPED_TRACE (preset.name.toStdString());
        const auto document = VondMurvAudioProcessor::openStateBlob (preset.data.getData(), (int) preset.data.getSize());
        ASSERT_NE (document, nullptr);
        // Worked out here independently of the processor's own migration, so the two check each
        // other.
        const auto meant = meantValues (*document);

        VondMurvAudioProcessor loaded;
        ASSERT_TRUE (loaded.loadPresetFromData (preset.data.getData(), (int) preset.data.getSize()));
        EXPECT_EQ (VondMurvAudioProcessor::orderToString (loaded.chainOrder()), document->getStringAttribute ("effectOrder"));
        // The fallback of -1 requires the document to state the type of each slot, unlike
        // meantValues, which accepts a missing one.
        for (int slot = 0; slot < VondEffects::numSlots; ++slot)
            EXPECT_EQ ((int) loaded.chainSlotType (slot), document->getIntAttribute (VondEffects::slotTypeIdRef (slot), -1));

        // Named parameters carry the document's value, every other one its default.
        for (auto* parameter : loaded.parameterList)
        {
            // Defaults must match exactly. Named values get a tolerance that grows with their
            // size, since they pass through normalising and back: 0.0001 up to a value of 1, and
            // 0.5 for a value of 5000.
            const auto found = meant.find (parameter->getParameterID());
            if (found == meant.end())
                EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getParameterID();
            else
                EXPECT_NEAR (plainOf (*parameter), found->second, 1.0e-4f * std::max (1.0f, std::abs (found->second)))
                    << parameter->getParameterID();
        }
        // The loop above walks the parameters and would not notice an id in the document that
        // matches none of them, such as a misspelt one.
        for (const auto& [id, value] : meant)
            EXPECT_NE (loaded.apvts.getParameter (id), nullptr) << id << " names no parameter";

        // What it writes back loads as the same sound.
        juce::MemoryBlock written;
        // Goes through writeState and loadStateBlob, the path of a saved state and not that of a
        // bank preset. The result must match bit for bit.
        loaded.writeState (written);
        VondMurvAudioProcessor again;
        ASSERT_TRUE (again.loadStateBlob (written.getData(), (int) written.getSize()));
        EXPECT_EQ (again.chainOrder(), loaded.chainOrder());
        for (size_t i = 0; i < loaded.parameterList.size(); ++i)
            EXPECT_EQ (again.parameterList[i]->getValue(), loaded.parameterList[i]->getValue())
                << loaded.parameterList[i]->getParameterID();
    }
}

TEST (FactoryPresets, EverySoundIsSafeAudibleAndItsOwnAsTheStandaloneAndAHostPlayIt)
{
    const auto input = testSignal();
    const auto presets = factoryPresets();
    for (const auto transport : { Transport::standalone, Transport::playing })
    {
        const auto mode = transport == Transport::standalone ? "standalone" : "playing transport";
        SCOPED_TRACE (mode);
        VondMurvAudioProcessor defaultSound;
        // The comparisons below depend on this: if an untouched processor coloured the sound, the
        // dry references would be coloured too.
        ASSERT_LT (distance (fingerprint (render (defaultSound, input, transport)), fingerprint (input)), 0.1)
            << "the default sound is not dry";

        // Most presets share their gains and limiter amount, so each reference is rendered once.
        std::map<Levels, std::vector<double>> dryPrints;
        // Returning a reference is sound because adding to a std::map does not move existing
        // entries. The lambda uses the current transport, so the map must be renewed for each one.
        auto dryPrintFor = [&] (const Levels& levels) -> const std::vector<double>&
        {
            auto found = dryPrints.find (levels);
            if (found == dryPrints.end())
                found = dryPrints.emplace (levels, fingerprint (dryThroughLimiter (levels, input, transport))).first;
            return found->second;
        };

        std::vector<std::vector<double>> prints;
        for (const auto& preset : presets)
        {
            SCOPED_TRACE (preset.name.toStdString());
            VondMurvAudioProcessor processor;
            ASSERT_TRUE (processor.loadPresetFromData (preset.data.getData(), (int) preset.data.getSize()));
            const auto output = render (processor, input, transport);
            // Fatal, because one NaN or infinity would make the levels and the fingerprint below
            // meaningless.
            ASSERT_TRUE (VondTest::allFinite (output));
            EXPECT_LE (VondTest::peak (output), 1.0f);
            // Adds the RMS of both channels, so a preset that sounds on one side only can still
            // pass.
            EXPECT_GT (VondTest::rms (output, 0) + VondTest::rms (output, 1), 0.01);
            prints.push_back (fingerprint (output));
            // Uses the levels read back after loading, so a preset cannot pass merely because its
            // gains or limiter change the input.
            EXPECT_GT (distance (prints.back(), dryPrintFor (levelsOf (processor))), audiblyDifferent)
                << "sounds like the dry signal through its limiter";
        }

        // Compares each pair once within the same transport. With 66 presets that is 2145 pairs.
        // prints and presets share their indices because the loop above adds one print per preset
        // or ends the test.
        for (size_t a = 0; a < prints.size(); ++a)
            for (size_t b = a + 1; b < prints.size(); ++b)
                EXPECT_GT (distance (prints[a], prints[b]), audiblyDifferent) << presets[a].name << " and " << presets[b].name;
    }
}
