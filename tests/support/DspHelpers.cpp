/*
 * Makes test signals, measures buffers and drives one effect or a whole chain on a real parameter
 * tree. A test usually builds a signal, sets plain values through the harness, processes the
 * buffer in place and then measures or compares it. The harness owns the tree, the engine and the
 * context its effect uses, so settings made between two blocks reach the effect through that tree.
 * Measurements only read their buffers.
 */
#include "support/DspHelpers.h"

#include "parameters/SlotIds.h"

#include <cmath>
#include <cstring>

namespace VondTest
{
juce::AudioBuffer<float> makeSine (double frequency, double sampleRate, int numSamples, int channels, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> makeImpulse (int numSamples, int channels, int position, float amplitude)
{
    auto buffer = makeSilence (numSamples, channels);
    // A position outside the buffer leaves plain silence.
    if (position >= 0 && position < numSamples)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, position, amplitude);
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int numSamples, int channels, float amplitude, juce::int64 seed)
{
    // One generator fills the channels in turn, so they differ from each other, while the same
    // seed and sizes give the same noise again.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, numSamples);
    // nextFloat lies in [0, 1), so samples lie in [-amplitude, amplitude).
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    return buffer;
}

juce::AudioBuffer<float> makeSilence (int numSamples, int channels)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    buffer.clear();
    return buffer;
}

juce::AudioBuffer<float> makeConstant (int numSamples, float value, int channels)
{
    juce::AudioBuffer<float> buffer (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);
    return buffer;
}

juce::AudioBuffer<float> makeRamp (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // Sample 230 reads 0.0023 on the left and -0.0023 on the right, so a delay or a channel
        // swap shows in the value itself.
        buffer.setSample (0, i, (float) i * 1e-5f);
        buffer.setSample (1, i, -(float) i * 1e-5f);
    }
    return buffer;
}

double amplitudeAt (const juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate, int start, int length)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    const auto* data = buffer.getReadPointer (channel);
    for (int i = 0; i < length; ++i)
    {
        // The Hann window fades both ends to zero, which limits leakage when the range holds no
        // whole number of cycles. The length must be at least 2, since it is divided by length -
        // 1.
        const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (length - 1));
        const double phase = 2.0 * juce::MathConstants<double>::pi * frequency * (start + i) / sampleRate;
        re += w * data[start + i] * std::cos (phase);
        im += w * data[start + i] * std::sin (phase);
        windowSum += w;
    }
    // A sine of amplitude A correlates to about A / 2 times the window sum, hence the factor 2.
    // Taking the magnitude of both parts makes the result independent of the sine's phase.
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

double rms (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    // A negative length means up to the end: start 100 in 480 samples measures 380. An empty range
    // gives 0.
    if (length < 0)
        length = buffer.getNumSamples() - start;
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
        sum += (double) buffer.getSample (channel, start + i) * buffer.getSample (channel, start + i);
    return length > 0 ? std::sqrt (sum / length) : 0.0;
}

float peak (const juce::AudioBuffer<float>& buffer)
{
    float p = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            p = std::max (p, std::abs (buffer.getSample (c, i)));
    return p;
}

std::string firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return "sizes differ";
    // Comparing bytes tells +0.0 from -0.0 and accepts a NaN with the same bits. Channel 0 is
    // searched to its end before channel 1, so the place reported is not always the earliest in
    // time.
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                return "channel " + std::to_string (c) + ", sample " + std::to_string (i);
    return {};
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}

bool bitExactSilence (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (c, i);
            std::uint32_t bits;
            // Comparing with 0.0f would let -0.0 through, but its sign bit makes the bits non-zero
            // here.
            std::memcpy (&bits, &v, sizeof bits);
            if (bits != 0)
                return false;
        }
    return true;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Compares by value, unlike firstDifference: +0.0 equals -0.0, and a NaN never equals
    // anything, even itself.
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;
    return true;
}

void setParameter (LayoutProcessor& processor, const juce::String& id, float plainValue)
{
    auto* p = processor.tree.getParameter (id);
    // The assertion acts in debug builds only; elsewhere an unknown id changes nothing.
    jassert (p != nullptr);
    if (p != nullptr)
        p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

void setSlotValues (LayoutProcessor& processor, int slot, VondEffects::Type type,
                    const std::vector<std::pair<std::string, float>>& values)
{
    for (const auto& [id, value] : values)
        setParameter (processor, VondEffects::slotParameterIdRef (slot, type, id.c_str()), value);
}

EffectHarness::EffectHarness (VondEffects::Type t, double rate, int block, int s)
    : effect (VondSlotDSP::create (t)), type (t), sampleRate (rate), blockSize (block), slot (s)
{
    // The context points at the harness's own engine, so offsets a test sets there are seen by the
    // next block.
    context.engine = &engine;
    context.slot = slot;
    // The effect is declared after the processor, so it is destroyed before the tree it is bound
    // to.
    effect->bindParameters (processor.tree, slot);
    effect->prepare (sampleRate, blockSize);
    effect->reset();
}

void EffectHarness::set (const std::vector<std::pair<std::string, float>>& values)
{
    setSlotValues (processor, slot, type, values);
}

void EffectHarness::set (const std::string& id, float plainValue) { set ({ { id, plainValue } }); }

void EffectHarness::processBlock (juce::AudioBuffer<float>& block)
{
    effect->process (block, context);
    // These flags last one block: a test sets them before a call, and they are cleared so that
    // later blocks do not see the same event again.
    context.noteOn = false;
    context.onset = false;
    context.restarted = false;
}

void EffectHarness::process (juce::AudioBuffer<float>& buffer, int size)
{
    if (size <= 0)
        size = blockSize;
    for (int start = 0; start < buffer.getNumSamples(); start += size)
    {
        // The last block takes what is left: 600 samples at size 256 run as 256, 256 and 88.
        const int n = std::min (size, buffer.getNumSamples() - start);
        // The view shares the buffer's memory, so the effect's output lands in the caller's buffer
        // without a copy.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processBlock (view);
    }
}


ChainRig::ChainRig()
{
    for (auto& amount : engine.slotOnAmount)
        amount = 1.0f;
    chain.setParameterState (&processor.tree);
}
} // namespace VondTest
