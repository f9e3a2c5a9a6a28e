// The audio road: preparation, the bus rule and the block callback. processBlock runs on the
// audio thread and takes no lock, allocates nothing and makes no system call.

#include "processor/PluginProcessor.h"

#include "parameters/ParameterLayout.h"

#include <cmath>

namespace
{
float dbToGain (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

void multiply (juce::AudioBuffer<float>& buffer, float gain) noexcept
{
    // JUCE drops the cleared mark as soon as a write pointer is taken, so a silent buffer is left
    // alone and later stages can still skip it.
    if (buffer.hasBeenCleared())
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), gain, buffer.getNumSamples());
}

// Far above full scale (+60 dBFS): no normal signal comes near it, but a sound pushed to the
// float maximum, whose output gain would make it infinite, stays finite.
constexpr float outputCeiling = 1000.0f;

// Everything is kept within the ceiling (an infinity becomes the ceiling), and a NaN becomes 0.
void keepFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.hasBeenCleared())
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c);
        // The NaN test must come before the limit: comparisons with NaN are false, so jlimit would
        // pass it through.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = std::isnan (data[i]) ? 0.0f : juce::jlimit (-outputCeiling, outputCeiling, data[i]);
    }
}

bool isOn (const std::atomic<float>* value) noexcept
{
    return value != nullptr && value->load (std::memory_order_relaxed) >= 0.5f;
}
} // namespace

void VondMurvAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = std::max (sampleRate, 1.0);
    syncSlotsFromState();
    effectChain.prepare (currentSampleRate, maximumExpectedSamplesPerBlock);

    modulationEngine.prepare (apvts, currentSampleRate);
    modulationEngine.reset();

    const auto channels = (juce::uint32) std::max (1, getTotalNumOutputChannels());
    limiter.prepare ({ currentSampleRate, (juce::uint32) std::max (1, maximumExpectedSamplesPerBlock), channels });
    limiter.setRelease (45.0f);
    limiter.reset();

    // With transportWasPlaying false, the first playing block after this reports a restart; the
    // cleared followers let the first loud block count as an onset.
    levelFollower = onsetFollower = 0.0f;
    onsetHold = 0;
    transportWasPlaying = false;
    lastPpqValid = false;
    fadeRemaining = 0;
}

void VondMurvAudioProcessor::releaseResources()
{
    effectChain.reset();
    modulationEngine.reset();
    limiter.reset();
}

bool VondMurvAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

bool VondMurvAudioProcessor::detectOnset (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    float peak = 0.0f;
    if (! buffer.hasBeenCleared())
        for (int c = 0; c < std::min (buffer.getNumChannels(), 2); ++c)
            peak = std::max (peak, buffer.getMagnitude (c, 0, n));

    // Taken before the update below, which lifts the follower to at least the current peak: a peak
    // of 0.063 or more would otherwise fail the 0.045 test in the same block.
    const float previousOnsetFollower = onsetFollower;
    levelFollower = std::max (levelFollower * 0.94f, peak);
    onsetFollower = std::max (onsetFollower * 0.91f, peak);
    modulationEngine.inputLevel = juce::jlimit (0.0f, 1.0f, levelFollower);

    bool holdOver = true;
    if (onsetHold > 0)
    {
        // The hold counts samples and is reduced before it is tested: at 48 kHz it starts near
        // 2160, so with blocks of 512 the fifth following block is the first that can fire again.
        onsetHold -= n;
        holdOver = onsetHold <= 0;
    }

    // Needs a loud block after a quiet spell. The follower shrinks by 0.91 per call, so after a
    // peak of 0.5 it takes 26 silent blocks to fall below the lower threshold.
    const bool onset = peak >= 0.063095726f && holdOver && previousOnsetFollower < 0.045428924f;
    if (onset)
        onsetHold = (int) (currentSampleRate * 0.045);
    return onset;
}

void VondMurvAudioProcessor::armStopFade() noexcept
{
    // This is 25 ms, for example 1200 samples at 48 kHz; the minimum of 1 keeps the division by
    // fadeLength in applyStopFade defined.
    fadeLength = fadeRemaining = std::max (1, (int) std::round (currentSampleRate * 0.025));
}

VondMurvAudioProcessor::Transport VondMurvAudioProcessor::readPlayHead() noexcept
{
    Transport t;
    juce::Optional<juce::AudioPlayHead::PositionInfo> position;
    if (auto* head = getPlayHead())
        position = head->getPosition();

    if (! position.hasValue())
    {
        transportPlaying.store (false, std::memory_order_relaxed);
        lastPpqValid = false;
        // A host that gives no position counts as stopped. The fade is armed on the change from
        // playing, so later stopped blocks do not start it again.
        if (transportWasPlaying)
            armStopFade();
        transportWasPlaying = false;
        return t;
    }

    if (const auto bpm = position->getBpm())
        t.bpm = *bpm;
    if (const auto ppq = position->getPpqPosition())
        t.ppq = *ppq;
    t.playing = position->getIsPlaying();
    transportPlaying.store (t.playing, std::memory_order_relaxed);

    if (! t.playing)
    {
        if (transportWasPlaying)
            armStopFade();
        transportWasPlaying = false;
    }
    else
    {
        // Must be evaluated before transportWasPlaying is set. A loop from beat 8 back to 4 counts
        // as a restart, while a step back of up to 0.01 or a jump forward does not.
        t.restarted = ! transportWasPlaying
                   || (t.ppq.has_value() && lastPpqValid && lastPpq > *t.ppq + 0.01);
        transportWasPlaying = true;
    }

    if (t.ppq.has_value())
    {
        lastPpq = *t.ppq;
        lastPpqValid = true;
    }
    else
    {
        lastPpqValid = false;
    }
    return t;
}

float VondMurvAudioProcessor::wetActivity() const noexcept
{
    // Multiplies the dry shares of the active slots: two mixes at 0.5 leave 0.25 dry, so the
    // result is 0.75. Bypassed slots and effects without a mix leave the product unchanged.
    float dryProduct = 1.0f;
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
    {
        if (isOn (slotBypassValues[(size_t) slot]))
            continue;
        const auto type = static_cast<int> (chainSlotType (slot));
        if (! slotHasMix[(size_t) slot][(size_t) type])
            continue;
        const auto* mix = slotMixValues[(size_t) slot][(size_t) type];
        const float m = juce::jlimit (0.0f, 1.0f, mix != nullptr ? mix->load (std::memory_order_relaxed) : 0.0f);
        dryProduct *= 1.0f - m;
    }
    return 1.0f - dryProduct;
}

void VondMurvAudioProcessor::applyLimiter (juce::AudioBuffer<float>& buffer) noexcept
{
    const float amount = juce::jlimit (0.0f, 1.0f, limiterAmountValue != nullptr ? limiterAmountValue->load (std::memory_order_relaxed) : 0.0f);
    // The negated form also sends a NaN amount here. Resetting keeps old gain reduction from
    // carrying over to the moment the limiter is used again.
    if (! (amount > 1.0e-4f && wetActivity() > 1.0e-6f))
    {
        limiter.reset();
        return;
    }

    // An amount of 0.5 gives about -4.2 dB and 1 gives -12 dB; the release shortens from 150
    // towards 80 ms over the same range.
    const float threshold = -(std::pow (amount, 1.53f) * 11.9f) - 0.1f;
    limiter.setThreshold (threshold);
    limiter.setRelease (150.0f - 70.0f * amount);

    juce::dsp::AudioBlock<float> block (buffer);
    limiter.process (juce::dsp::ProcessContextReplacing<float> (block));
    multiply (buffer, dbToGain (threshold));
}

void VondMurvAudioProcessor::applyStopFade (juce::AudioBuffer<float>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (fadeRemaining <= 0 || n <= 0)
        return;

    const int fadeStart = fadeRemaining;
    const bool cleared = buffer.hasBeenCleared();
    for (int i = 0; i < fadeStart && i < n; ++i)
    {
        // Counted down before the division, so the last faded sample is exactly zero. The count
        // spans blocks: 1200 samples in blocks of 512 end 176 samples into the third.
        --fadeRemaining;
        const float gain = (float) fadeRemaining / (float) fadeLength;
        if (! cleared)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.getWritePointer (c)[i] *= gain;
    }

    if (fadeRemaining == 0)
    {
        if (fadeStart < n && ! cleared)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.clear (c, fadeStart, n - fadeStart);
        // The output has reached silence here, so dropping the effect tails and the limiter state
        // cannot be heard as a cut.
        effectChain.reset();
        limiter.reset();
        levelFollower = onsetFollower = 0.0f;
        onsetHold = 0;
    }
}

void VondMurvAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) VOND_NONBLOCKING
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    for (auto c = getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    if (panicRequested.exchange (false))
    {
        effectChain.reset();
        limiter.reset();
    }

    const bool noteOn = handleMidi (midi);

    // Cleared before detectOnset, so a bypassed input yields neither level nor onset, while the
    // effects still run and their tails can ring out.
    if (isOn (inputBypassValue))
        buffer.clear();

    const bool onset = detectOnset (buffer);
    const auto transport = readPlayHead();

    // Runs once MIDI, level and transport are known for this block, and before the first apply
    // call, which reads the modulation.
    modulationEngine.processAfterMidi (apvts, transport.bpm, n, noteOn, transport.ppq, transport.playing, transport.restarted);
    writeSourceRing (n);

    const float inputDb = modulationEngine.apply (apvts, "inputDb", VondModulation::destinationInput);
    if (std::abs (inputDb) > 1.0e-7f)
        multiply (buffer, dbToGain (inputDb));

    const auto order = chainOrder();
    for (const auto slot : order)
        effectChain.processSlot (slot, buffer, apvts, modulationEngine, transport.bpm, noteOn, onset,
                                 transport.playing, transport.restarted, transport.ppq);

    const float outputDb = modulationEngine.apply (apvts, "outputDb", VondModulation::destinationOutput);
    if (std::abs (outputDb) > 1.0e-7f)
        multiply (buffer, dbToGain (outputDb));
    // Done before the limiter, whose internal state a NaN could otherwise spoil for later blocks.
    keepFinite (buffer);

    applyLimiter (buffer);

    if (isOn (outputBypassValue))
        buffer.clear();

    applyStopFade (buffer);
}

void VondMurvAudioProcessor::writeSourceRing (int numSamples) noexcept
{
    // Engine source 0 is skipped, so entry i of the stored values holds source i + 1.
    for (int i = 0; i < VondParameters::numInternalSources; ++i)
        modSourceValues[(size_t) i].store (modulationEngine.sources[i + 1], std::memory_order_relaxed);

    if (modSourceRingReaders.load (std::memory_order_relaxed) < 1)
        return;

    const auto index = modSourceRingWriteIndex.load (std::memory_order_relaxed);
    auto& entry = modSourceRing[sourceRingEntry (index)];
    for (int i = 0; i < VondParameters::numInternalSources; ++i)
        entry.values[(size_t) i].store (modulationEngine.sources[i + 1], std::memory_order_relaxed);
    entry.numSamples.store (numSamples, std::memory_order_relaxed);
    // The release store comes last: a reader that loads the index with acquire then also sees the
    // entry written before it.
    modSourceRingWriteIndex.store (index + 1, std::memory_order_release);
}
