// Properties every effect type must keep, run over all 24 types through the factory, each bound to
// a real parameter tree. Types whose algorithm has not landed yet pass audio through and pass
// trivially. Exceptions are rows of the table below, each with its reason.

#include "dsp/EffectChain.h"
#include "parameters/SlotIds.h"
#include "support/AllocationCounter.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
 #include <xmmintrin.h>
#endif

namespace
{
using VondEffects::Type;

// ---- Exceptions the effect descriptions justify ----------------------------------------------
struct PropertyException
{
    Type type;
    // Must cover the whole decay. For example, 118 repeats of 250 ms take 29.5 s, which fits in
    // the 32 s of the first row.
    double silenceTailSeconds;   // silence in must be bit-exact silence out after this long
    bool defaultIsDry;           // a fresh slot at its defaults leaves the signal bit-identical
    // Shown as the skip message when defaultIsDry is false.
    const char* reason;
};

constexpr double defaultTailSeconds = 5.0;

// One row per type that needs one, e.g. { Type::nullspaceReverb, 20.0, true, "a 16 s decay" }.
const std::vector<PropertyException> exceptions = {
    { Type::afterimageDelay, 32.0, true,
      "repeats fall by the default feedback 0.42 every 250 ms: about 118 repeats reach the smallest denormal" },
    { Type::granularDelay, 15.0, true, "its default feedback repeats every 380 ms and needs about 10 s to fall below -300 dB" },
};

// Returns null for a type without a row, so callers must check. If a type had two rows, the first
// would count.
const PropertyException* exceptionFor (Type type)
{
    for (const auto& e : exceptions)
        if (e.type == type)
            return &e;
    return nullptr;
}

double tailSecondsFor (Type type)
{
    const auto* e = exceptionFor (type);
    return e != nullptr ? e->silenceTailSeconds : defaultTailSeconds;
}

bool defaultIsDry (Type type)
{
    const auto* e = exceptionFor (type);
    // No row means dry. A row added only for a longer tail must still say true here, or the type's
    // dry test is skipped.
    return e == nullptr || e->defaultIsDry;
}

// ---- Helpers ---------------------------------------------------------------------------------
// Denormals must be caught, so flush-to-zero and denormals-are-zero are off while a test runs.
class ScopedDenormalsOn
{
public:
    ScopedDenormalsOn()
    {
#if defined(__SSE__) || defined(__x86_64__)
        saved = _mm_getcsr();
        // Clears the two mode bits, 0x8000 for flush-to-zero and 0x0040 for denormals-are-zero,
        // and leaves the rest of the register alone.
        _mm_setcsr (saved & ~0x8040u);
#endif
    }
    ~ScopedDenormalsOn()
    {
#if defined(__SSE__) || defined(__x86_64__)
        // Puts the earlier mode back, since the register belongs to the thread and would otherwise
        // carry over into later tests. On other processors the class does nothing.
        _mm_setcsr (saved);
#endif
    }

private:
    unsigned int saved = 0;
};

enum class Setting { defaultsMixOne, busy, allMinimum, allMaximum };

const char* settingName (Setting s)
{
    switch (s)
    {
        case Setting::defaultsMixOne: return "defaults, mix 1";
        case Setting::busy:           return "busy setting";
        case Setting::allMinimum:     return "every parameter at its minimum, mix 1";
        case Setting::allMaximum:     return "every parameter at its maximum";
    }
    // Reached only by a value outside the enum; each named setting returns above.
    return "";
}

// Takes a position in 0..1, not a real value, so 0 and 1 are the two ends of every parameter
// whatever its unit.
void setAllNormalised (VondTest::EffectHarness& h, float normalised)
{
    for (const auto& id : VondEffects::slotParameterIds (h.slot, h.type))
        if (auto* p = h.processor.tree.getParameter (id))
            p->setValueNotifyingHost (normalised);
}

bool hasMix (Type type)
{
    for (const auto& spec : VondEffects::specsFor (type))
        if (std::strcmp (spec.id, "mix") == 0)
            return true;
    return false;
}

// Expects a newly made harness, because defaultsMixOne changes nothing but the mix and relies on
// the rest still being at its defaults.
void apply (VondTest::EffectHarness& h, Setting setting)
{
    switch (setting)
    {
        case Setting::defaultsMixOne: break;
        case Setting::busy:
            // A type without a busy setting keeps its defaults, so its busy run equals the
            // defaults run.
            if (const auto* busy = VondTest::busySettingFor (h.type))
                h.set (busy->values);
            break;
        case Setting::allMinimum: setAllNormalised (h, 0.0f); break;
        case Setting::allMaximum: setAllNormalised (h, 1.0f); break;
    }
    // Comes last so that it overrides a mix of 0 left by the minimum setting, or any mix in the
    // busy values. With the mix at 0 a test could see just the dry signal. The maximum setting has
    // already put the mix at its top.
    if (setting != Setting::allMaximum && hasMix (h.type))
        h.set ("mix", 1.0f);
}

juce::AudioBuffer<float> copyOf (const juce::AudioBuffer<float>& b)
{
    juce::AudioBuffer<float> c;
    c.makeCopyOf (b);
    return c;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Checked first, because memcmp reads as many samples from b as a holds.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

constexpr double rate = 48000.0;
constexpr int block = 256;

class EffectProperty : public ::testing::TestWithParam<int>
{
protected:
    Type type() const { return static_cast<Type> (GetParam()); }
    std::string name() const { return VondEffects::typeName (type()); }
};

// Test names may hold only letters, digits and underscores, so the prefix must too. The number in
// front keeps names unique even if two prefixes were equal.
std::string typeLabel (const ::testing::TestParamInfo<int>& info)
{
    std::string s = VondEffects::prefix (static_cast<Type> (info.param));
    return std::to_string (info.param) + "_" + s;
}
} // namespace

TEST_P (EffectProperty, OutputStaysFiniteForNoiseSilenceAndExtremeSettings)
{
    const ScopedDenormalsOn denormals;
    struct Input { const char* name; float amplitude; };
    // The loud input is 8.0 / 0.5 = 16 times the first, which is about 24 dB.
    const Input inputs[] = { { "noise", 0.5f }, { "loud noise (+24 dB)", 8.0f }, { "silence", 0.0f } };

    for (const auto setting : { Setting::defaultsMixOne, Setting::busy, Setting::allMinimum, Setting::allMaximum })
        for (const auto& input : inputs)
        {
            // A new harness for each of the twelve combinations, so no state or setting carries
            // over from the one before.
            VondTest::EffectHarness h (type(), rate, block);
            apply (h, setting);
            auto buffer = input.amplitude > 0.0f ? VondTest::makeNoise ((int) rate / 2, 2, input.amplitude)
                                                 : VondTest::makeSilence ((int) rate / 2);
            h.process (buffer);
            EXPECT_TRUE (VondTest::allFinite (buffer)) << name() << ", " << settingName (setting) << ", " << input.name;
        }
}

TEST_P (EffectProperty, NanBurstThroughTheChainDoesNotLatch)
{
    VondTest::ChainRig rig;
    auto& processor = rig.processor;
    auto& engine = rig.engine;
    auto& chain = rig.chain;
    constexpr int slot = 3;
    chain.setSlotType (slot, type());
    chain.prepare (rate, block);
    if (hasMix (type()))
        VondTest::setParameter (processor, VondEffects::slotParameterIdRef (slot, type(), "mix"), 1.0f);
    // Applied after the mix, so a mix among the busy values wins here, unlike in apply.
    if (const auto* busy = VondTest::busySettingFor (type()))
        VondTest::setSlotValues (processor, slot, type(), busy->values);

    auto run = [&] (juce::AudioBuffer<float>& b) { chain.processSlot (slot, b, processor.tree, engine, 120.0, false, false, false, false, std::nullopt); };

    // Fills the effect's state first: 40 blocks of 256 samples are about 0.21 s.
    for (int i = 0; i < 40; ++i)
    {
        auto b = VondTest::makeNoise (block, 2, 0.5f, i);
        run (b);
    }

    auto burst = VondTest::makeNoise (block, 2, 0.5f, 99);
    // Hits samples 10, 47, 84, 121, 158, 195 and 232. The odd step makes the channel alternate,
    // and 84 and 195, divisible by 3, get infinity, one on each channel. The other five get NaN.
    for (int i = 10; i < block; i += 37)
        burst.setSample (i & 1, i, i % 3 == 0 ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN());
    run (burst);
    EXPECT_TRUE (VondTest::allFinite (burst)) << name() << ": the burst block itself";

    // About 1.07 s of clean input, long enough for a bad value kept in a delay to come round
    // again.
    for (int i = 0; i < 200; ++i)
    {
        auto b = VondTest::makeNoise (block, 2, 0.5f, 1000 + i);
        run (b);
        // An ASSERT, so a latched effect reports its first bad block and not all that follow.
        ASSERT_TRUE (VondTest::allFinite (b)) << name() << ": block " << i << " after the burst";
    }
}

TEST_P (EffectProperty, SilenceInGivesBitExactSilenceAfterTheTail)
{
    const ScopedDenormalsOn denormals;
    VondTest::EffectHarness h (type(), rate, block);
    apply (h, Setting::defaultsMixOne);

    auto noise = VondTest::makeNoise ((int) rate / 2);
    h.process (noise);

    // The output of this stretch is not checked; it only gives the effect its allowed time to
    // decay.
    auto tail = VondTest::makeSilence ((int) (rate * tailSecondsFor (type())));
    h.process (tail);

    // One more second, so a repeat that arrives late is caught too.
    auto after = VondTest::makeSilence ((int) rate);
    h.process (after);
    EXPECT_TRUE (VondTest::bitExactSilence (after))
        << name() << " still gives sound (or denormals) " << tailSecondsFor (type()) << " s after the input stopped; peak "
        << VondTest::peak (after);
}

TEST_P (EffectProperty, ProcessAllocatesAndFreesNothing)
{
    for (const auto setting : { Setting::defaultsMixOne, Setting::busy })
    {
        VondTest::EffectHarness h (type(), rate, block);
        apply (h, setting);
        auto warm = VondTest::makeNoise (block * 8);
        h.process (warm);   // first reads fill the lookup cache

        auto buffer = VondTest::makeNoise (block * 40, 2, 0.5f, 7);
        juce::AudioBuffer<float> mono (1, block * 4);
        mono.copyFrom (0, 0, buffer, 0, 0, block * 4);

        // Starts after the noise and mono buffers are built and the warm-up has run, so their
        // allocations are not counted.
        const VondTest::ScopedAllocationCounter counter;
        h.process (buffer);
        // A change from two channels to one must not make the effect resize anything.
        h.process (mono);
        juce::AudioBuffer<float> empty (2, 0);
        h.processBlock (empty);
        EXPECT_EQ (counter.allocations(), 0u) << name() << ", " << settingName (setting);
        EXPECT_EQ (counter.frees(), 0u) << name() << ", " << settingName (setting);
    }
}

TEST_P (EffectProperty, FreshSlotAtItsDefaultsLeavesTheSoundDry)
{
    if (! defaultIsDry (type()))
        GTEST_SKIP() << name() << ": " << exceptionFor (type())->reason;

    VondTest::EffectHarness h (type(), rate, block);
    auto buffer = VondTest::makeNoise ((int) rate / 2);
    // Processing overwrites the buffer, so the input is kept for the comparison.
    const auto input = copyOf (buffer);
    h.process (buffer);
    EXPECT_TRUE (identical (buffer, input)) << name() << " changes the sound at its default settings (mix 0)";
}

// Range leaves out its end, so the parameters are 0 to numTypes - 1, and a new type is covered as
// soon as numTypes grows.
INSTANTIATE_TEST_SUITE_P (AllTypes, EffectProperty, ::testing::Range (0, VondEffects::numTypes), typeLabel);
