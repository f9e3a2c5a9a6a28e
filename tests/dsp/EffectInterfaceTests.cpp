// Parameter binding and lookup of the effect interface: the address-keyed cache, raw and mod
// readings, destination indices, and the factory.

#include "dsp/Effect.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using VondEffects::TargetKey;
using VondEffects::Type;

constexpr auto aperture = Type::apertureFilter;

std::atomic<float>& rawValue (VondTest::EffectHarness& h, const char* id)
{
    return *h.processor.tree.getRawParameterValue (VondEffects::slotParameterIdRef (h.slot, h.type, id));
}
} // namespace

TEST (EffectInterface, FnvHashAndBindingOrder)
{
    EXPECT_EQ (VondSlotDSP::Effect::fnv1a (""), 0xcbf29ce484222325ull);
    EXPECT_EQ (VondSlotDSP::Effect::fnv1a ("a"), 0xaf63dc4c8601ec8cull);

    VondTest::EffectHarness h (aperture);
    const auto& handles = h.effect->boundHandles();
    ASSERT_EQ (handles.size(), VondEffects::specsFor (aperture).size());
    for (size_t i = 1; i < handles.size(); ++i)
        EXPECT_LE (handles[i - 1].hash, handles[i].hash);
    for (const auto& handle : handles)
    {
        EXPECT_NE (handle.value, nullptr) << handle.id;
        EXPECT_EQ (handle.hash, VondSlotDSP::Effect::fnv1a (handle.id));
    }
}

TEST (EffectInterface, FindParameterIsKeyedByAddress)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 4);
    const auto* cutoff = h.effect->findParameter ("cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_STREQ (cutoff->id, "cutoff");
    EXPECT_EQ (cutoff->value, &rawValue (h, "cutoff"));

    // Missing ids give null, again from the cache.
    EXPECT_EQ (h.effect->findParameter ("tune"), nullptr);
    EXPECT_EQ (h.effect->findParameter ("tune"), nullptr);

    // Two addresses with the same text give the same handle.
    char first[] = "resonance";
    char second[] = "resonance";
    EXPECT_EQ (h.effect->findParameter (first), h.effect->findParameter (second));
    EXPECT_NE (h.effect->findParameter (first), nullptr);

    // Far more addresses than cache entries still resolve, uncached.
    std::vector<std::string> copies (300, std::string ("drive"));
    for (const auto& copy : copies)
        ASSERT_EQ (h.effect->findParameter (copy.c_str()), h.effect->findParameter ("drive"));
}

TEST (EffectInterface, BindingForgetsCachedLookupsAndMisses)
{
    VondTest::EffectHarness h (aperture);
    char text[16] = "nothing";
    EXPECT_EQ (h.effect->findParameter (text), nullptr);
    std::strcpy (text, "cutoff");
    EXPECT_EQ (h.effect->findParameter (text), nullptr) << "the miss is remembered for the address";

    h.effect->bindParameters (h.processor.tree, 7);
    const auto* handle = h.effect->findParameter (text);
    ASSERT_NE (handle, nullptr);
    EXPECT_EQ (handle->value, h.processor.tree.getRawParameterValue (VondEffects::slotParameterIdRef (7, aperture, "cutoff")));
}

TEST (EffectInterface, RawReadsTheStoredValue)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 2);
    h.set ({ { "cutoff", 1234.0f }, { "type", 2.0f }, { "slope", 1.0f } });
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (h.context, aperture, "cutoff"), 1234.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (h.context, aperture, "type"), 2.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (h.context, aperture, "slope"), 1.0f);

    auto withoutEffect = h.context;
    withoutEffect.effect = nullptr;   // read through the tree by full id
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (withoutEffect, aperture, "cutoff"), 1234.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::mod (withoutEffect, aperture, "cutoff", TargetKey::Cutoff), 1234.0f);

    // Ids the type lacks read as 0 both ways.
    EXPECT_EQ (VondSlotDSP::raw (h.context, aperture, "tune"), 0.0f);
    EXPECT_EQ (VondSlotDSP::mod (h.context, aperture, "tune", TargetKey::Tune), 0.0f);
    EXPECT_EQ (VondSlotDSP::raw (withoutEffect, aperture, "tune"), 0.0f);
}

TEST (EffectInterface, ParametersMissingFromTheTreeReadAsZero)
{
    // A tree without effect parameters: every handle is bound with null pointers.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "other", 1 }, "Other", 0.0f, 1.0f, 0.5f));
    struct Plain : juce::AudioProcessor
    {
        const juce::String getName() const override { return "p"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
    } plain;
    juce::AudioProcessorValueTreeState tree (plain, nullptr, "T", std::move (layout));

    auto effect = VondSlotDSP::create (aperture);
    effect->bindParameters (tree, 0);
    VondModulation::Engine engine;
    VondSlotDSP::Context context;
    context.state = &tree;
    context.engine = &engine;
    context.effect = effect.get();
    ASSERT_NE (effect->findParameter ("cutoff"), nullptr);
    EXPECT_EQ (effect->findParameter ("cutoff")->value, nullptr);
    EXPECT_EQ (VondSlotDSP::raw (context, aperture, "cutoff"), 0.0f);
    engine.offsets[VondEffects::slotDestination (0, TargetKey::Cutoff)] = 0.3f;
    EXPECT_EQ (VondSlotDSP::mod (context, aperture, "cutoff", TargetKey::Cutoff), 0.0f);
}

TEST (EffectInterface, ModAddsTheOffsetInNormalisedSpace)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 3);
    auto& cutoff = h.processor.parameter (VondEffects::slotParameterIdRef (3, aperture, "cutoff"));
    const int d = VondEffects::slotDestination (3, TargetKey::Cutoff);

    // A zero offset returns the stored value exactly, even off the parameter's step.
    rawValue (h, "cutoff").store (1234.5678f);
    EXPECT_EQ (VondSlotDSP::mod (h.context, aperture, "cutoff", TargetKey::Cutoff), 1234.5678f);

    struct Row { float offset; float expected; };
    h.set ("cutoff", 1000.0f);
    const float n = cutoff.convertTo0to1 (1000.0f);
    const Row rows[] = { { 5.0f, 20000.0f }, { -5.0f, 20.0f }, { 0.1f, cutoff.convertFrom0to1 (n + 0.1f) } };
    for (const auto& row : rows)
    {
        h.engine.offsets[d] = row.offset;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "cutoff", TargetKey::Cutoff), row.expected) << "offset " << row.offset;
    }

    // A modulated choice gives a whole number.
    rawValue (h, "type").store (1.3f);
    EXPECT_EQ (VondSlotDSP::mod (h.context, aperture, "type", TargetKey::None), 1.3f);
    h.engine.offsets[VondEffects::slotDestination (3, TargetKey::None)] = 0.01f;
    const float moved = VondSlotDSP::mod (h.context, aperture, "type", TargetKey::None);
    EXPECT_EQ (moved, std::round (moved));
}

TEST (EffectInterface, ModReadsTheDestinationOfSlotAndKey)
{
    struct Row { int slot; int key; int destination; };
    const Row rows[] = { { 0, 0, 54 }, { 2, 0, 184 }, { 3, 65, 707 }, { 9, 73, 793 }, { 4, 66, 714 + 4 }, { 9, 64, 54 + 585 + 64 } };
    for (const auto& row : rows)
    {
        VondTest::EffectHarness h (aperture, 48000.0, 256, row.slot);
        h.set ("drive", 0.0f);
        h.engine.offsets[row.destination] = 1.0f;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "drive", static_cast<TargetKey> (row.key)), 24.0f)
            << "slot " << row.slot << ", key " << row.key;
        h.engine.offsets[row.destination] = 0.0f;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "drive", static_cast<TargetKey> (row.key)), 0.0f);
    }

    // Keys and slots without a destination leave the value unmodulated.
    VondTest::EffectHarness h (aperture);
    for (auto& o : h.engine.offsets)
        o = 1.0f;
    h.set ("drive", 6.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "drive", static_cast<TargetKey> (74)), 6.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "drive", static_cast<TargetKey> (-1)), 6.0f);
    h.context.slot = 11;
    h.context.effect = nullptr;
    EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, aperture, "drive", TargetKey::Drive), 0.0f);
}

TEST (EffectInterface, TempoGuard)
{
    struct Row { double in, out; };
    const Row rows[] = { { 120.0, 120.0 }, { 0.0, 120.0 }, { -1.0, 120.0 }, { std::nan (""), 120.0 },
                         { 19.0, 20.0 }, { 401.0, 400.0 }, { 87.5, 87.5 } };
    for (const auto& row : rows)
        EXPECT_EQ (VondSlotDSP::guardedBpm (row.in), row.out) << row.in;
}

TEST (EffectInterface, FactoryMakesEveryTypeUnboundAndReportsTheBuiltOnes)
{
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        auto effect = VondSlotDSP::create (static_cast<Type> (t));
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->type(), static_cast<Type> (t));
        EXPECT_TRUE (effect->boundHandles().empty());
        EXPECT_EQ (effect->visualStep(), -1);
    }
    for (const auto t : { Type::apertureFilter, Type::comb, Type::vowel })
        EXPECT_TRUE (VondSlotDSP::isBuilt (t));
}
