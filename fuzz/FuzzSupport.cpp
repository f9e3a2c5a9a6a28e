/*
 * Judges loads of fuzz input into one processor that stays alive between inputs. A target takes
 * the processor from freshProcessor, loads its input, and passes the result to checkLoad, which
 * compares the state with the recorded start after a refusal or checks the whole new state after a
 * success. The changed flag carries that outcome to the next freshProcessor call, which then loads
 * the starting state again. The statics are shared without a lock, so calls have to come from one
 * thread at a time.
 */
#include "FuzzSupport.h"

#include "parameters/SlotIds.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace VondFuzz
{
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 64;

std::unique_ptr<VondTest::TemporaryHome> home;
std::unique_ptr<VondMurvAudioProcessor> processor;
juce::MemoryBlock startingState;
bool changed = false;

// Undoes setUp in reverse: the processor goes while the message manager and the home folder it was
// built under still exist.
void tearDown()
{
    processor.reset();
    juce::MessageManager::deleteInstance();
    home.reset();
}
} // namespace

void setUp()
{
    // The home pointer doubles as the "already set up" mark, which also keeps tearDown from being
    // registered twice.
    if (home != nullptr)
        return;
    home = std::make_unique<VondTest::TemporaryHome>();
    juce::MessageManager::getInstance();
    std::atexit (tearDown);
}

void fail (const char* what)
{
    std::fprintf (stderr, "fuzz property failed: %s\n", what);
    std::fflush (stderr);
    // abort skips atexit handlers, so tearDown does not run here, and the message has to be
    // flushed by hand first.
    std::abort();
}

juce::File writeInputFile (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    setUp();
    auto file = juce::File (juce::String (home->path())).getChildFile ("tmp").getChildFile (name);
    // JUCE deletes the file when the size is 0, so an empty input reaches the reader as a missing
    // file.
    check (file.replaceWithData (data, size), "the input file could not be written");
    return file;
}

juce::MemoryBlock stateOf (VondMurvAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

VondMurvAudioProcessor& freshProcessor()
{
    setUp();
    if (processor == nullptr)
    {
        processor = std::make_unique<VondMurvAudioProcessor>();
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        // Taken once, after preparation; refused loads are compared with these bytes and accepted
        // ones are rolled back to them.
        startingState = stateOf (*processor);
        changed = false;
    }
    else if (changed)
    {
        check (processor->loadStateBlob (startingState.getData(), (int) startingState.getSize()),
               "the starting state did not load again");
        changed = false;
    }
    return *processor;
}

namespace
{
void checkWholeValidState (VondMurvAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        check (ranged != nullptr, "a parameter without a range");
        const float normalised = ranged->getValue();
        check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f, "a parameter outside 0..1");

        const auto* raw = p.apvts.getRawParameterValue (ranged->getParameterID());
        check (raw != nullptr, "a parameter without its value in the tree");
        const float plain = raw->load();
        const auto& range = ranged->getNormalisableRange();
        check (std::isfinite (plain) && plain >= range.start && plain <= range.end, "a plain value outside its range");
    }

    const auto order = p.chainOrder();
    check (VondMurvAudioProcessor::isPermutation (order), "the effect order is not a permutation");
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        const int type = static_cast<int> (p.chainSlotType (slot));
        check (type >= 0 && type < VondEffects::numTypes, "an unknown slot type");
    }

    // The state reads back to itself.
    const auto written = stateOf (p);
    // The round trip loads into p itself, so the noise below runs through the reloaded state.
    check (p.loadStateBlob (written.getData(), (int) written.getSize()), "the written state does not load");
    check (stateOf (p) == written, "the written state does not read back to itself");

    juce::AudioBuffer<float> buffer (2, blockSize);
    // A fixed seed gives the same noise on each call, so a failing input fails again on replay. A
    // draw of 0.25 becomes the sample -0.5.
    juce::Random random (1);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            check (std::isfinite (buffer.getSample (channel, i)), "a loaded state sends a non-finite sample");
}

void checkUnchanged (VondMurvAudioProcessor& p)
{
    check (stateOf (p) == startingState, "a refused load changed the state");
}
} // namespace

void checkLoad (VondMurvAudioProcessor& p, bool loaded)
{
    if (! loaded)
    {
        // The comparison holds only if p came from freshProcessor just before this one load. The
        // changed flag stays false, so the next input skips the reload.
        checkUnchanged (p);
        return;
    }
    changed = true;
    checkWholeValidState (p);
}
} // namespace VondFuzz
