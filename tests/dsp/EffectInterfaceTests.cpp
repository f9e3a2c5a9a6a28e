// Parameter binding of the effect interface: every catalogue row resolved once per binding,
// declared parameters pointed at their rows, raw and mod readings, destination indices from the
// rows' keys, and the factory.

#include "dsp/Effect.h"
#include "modulation/ModulationEngine.h"
#include "parameters/Destinations.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SlotIds.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
using VondEffects::TargetKey;
using VondEffects::Type;

constexpr auto aperture = Type::apertureFilter;

// An effect of any type that declares the parameters it is given and processes nothing.
class Probe final : public VondSlotDSP::Effect
{
public:
    // Each id becomes one Parameter tied to this probe, which is how a later bindParameters on the
    // probe reaches it. The order of the ids is the index that operator[] takes.
    Probe (Type t, std::initializer_list<const char*> ids) : probeType (t)
    {
        for (const auto* id : ids)
            parameters.push_back (std::make_unique<Parameter> (*this, id));
    }

    Type type() const override { return probeType; }
    void prepare (double, int) override {}
    void reset() override {}
    void process (juce::AudioBuffer<float>&, const VondSlotDSP::Context&) override {}

    // The index is not checked, so it must be below the number of ids given to the constructor.
    const Parameter& operator[] (size_t index) const { return *parameters[index]; }

private:
    Type probeType;
    // Held by pointer so that a Parameter keeps its address while the vector grows.
    std::vector<std::unique_ptr<Parameter>> parameters;
};

// Gives the stored atomic itself, so a test can write a value that the parameter's own setter
// would snap to a step. The tree returns null for an id it lacks, so the id must name a row of the
// harness's type.
std::atomic<float>& rawValue (VondTest::EffectHarness& h, const char* id)
{
    return *h.processor.tree.getRawParameterValue (VondEffects::slotParameterIdRef (h.slot, h.type, id));
}
} // namespace

TEST (EffectInterface, BindingResolvesEveryRowAndEveryDeclaredId)
{
    // The real effects of every type, bound to slot 6: each row's value, parameter and the
    // destination of its own key; every id an effect reads names a row of its type.
    VondTest::LayoutProcessor processor;
    for (int t = 0; t < VondEffects::numTypes; ++t)
    {
        // The cast relies on the types being numbered without gaps from 0 to numTypes - 1.
        const auto type = static_cast<Type> (t);
        auto effect = VondSlotDSP::create (type);
        effect->bindParameters (processor.tree, 6);
        EXPECT_EQ (effect->boundSlot(), 6);

        const auto& specs = VondEffects::specsFor (type);
        const auto& handles = effect->boundHandles();
        // Must be an ASSERT, because the loop below uses one index for both lists. A mismatch ends
        // the whole test, so later types are then not checked.
        ASSERT_EQ (handles.size(), specs.size()) << VondEffects::typeName (type);
        for (size_t i = 0; i < specs.size(); ++i)
        {
            const auto& fullId = VondEffects::slotParameterIdRef (6, type, specs[i].id);
            // Compares addresses: a handle points at the catalogue row itself, not at a copy with
            // equal contents.
            EXPECT_EQ (handles[i].spec, &specs[i]);
            EXPECT_EQ (handles[i].value, processor.tree.getRawParameterValue (fullId)) << fullId;
            EXPECT_EQ (handles[i].parameter, processor.tree.getParameter (fullId)) << fullId;
            // Needed beside the two comparisons above, which would also hold if both sides were
            // null.
            EXPECT_NE (handles[i].value, nullptr) << fullId;
            EXPECT_EQ (handles[i].destination, VondEffects::slotDestination (6, specs[i].targetKey)) << fullId;
        }

        for (const auto* id : effect->unknownParameterIds())
            ADD_FAILURE() << VondEffects::typeName (type) << " reads \"" << id << "\", which is no row of its type";
    }
}

TEST (EffectInterface, DeclaredParametersFollowEachBinding)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 7);
    Probe probe (aperture, { "cutoff", "nothing" });
    EXPECT_EQ (VondSlotDSP::raw (probe[0]), 0.0f) << "unbound";

    h.set ("cutoff", 1234.0f);
    // The harness is on slot 7, so this gives slot 2 a different value for the same parameter, and
    // each reading below shows which slot is bound.
    VondTest::setParameter (h.processor, VondEffects::slotParameterIdRef (2, aperture, "cutoff"), 567.0f);
    probe.bindParameters (h.processor.tree, 7);
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (probe[0]), 1234.0f);
    // Binding again without a reset in between must move the existing Parameter objects to the new
    // slot.
    probe.bindParameters (h.processor.tree, 2);
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (probe[0]), 567.0f);
    // Same address, so the parameter refers to the effect's own handle. Index 1 is the place of
    // cutoff among the rows of this type, and a row put in front of it would change the number.
    EXPECT_EQ (&probe[0].handle(), &probe.boundHandles()[1]);

    // An id the type lacks stays unbound, reads 0 both ways and is reported.
    EXPECT_EQ (VondSlotDSP::raw (probe[1]), 0.0f);
    EXPECT_EQ (VondSlotDSP::mod (h.context, probe[1]), 0.0f);
    // Still one entry after two bindings, so the list is rebuilt by each binding and does not
    // grow. The ASSERT also protects the call to front() below.
    ASSERT_EQ (probe.unknownParameterIds().size(), 1u);
    EXPECT_STREQ (probe.unknownParameterIds().front(), "nothing");
}

TEST (EffectInterface, RawReadsTheStoredValue)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 2);
    Probe probe (aperture, { "cutoff", "type", "slope" });
    probe.bindParameters (h.processor.tree, 2);
    // Set after the binding, so the readings below pass only if raw follows the live value and not
    // one taken when binding.
    h.set ({ { "cutoff", 1234.0f }, { "type", 2.0f }, { "slope", 1.0f } });
    h.engine.offsets[VondEffects::slotDestination (2, TargetKey::Cutoff)] = 0.5f;
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (probe[0]), 1234.0f) << "raw ignores modulation";
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (probe[1]), 2.0f);
    EXPECT_FLOAT_EQ (VondSlotDSP::raw (probe[2]), 1.0f);
}

TEST (EffectInterface, ParametersMissingFromTheTreeReadAsZero)
{
    // A tree without effect parameters: every handle is bound with null pointers.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "other", 1 }, "Other", 0.0f, 1.0f, 0.5f));
    // The least a processor must implement to own a parameter tree.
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
    // The tree keeps a reference to the processor, so plain is declared first and therefore
    // destroyed last.
    juce::AudioProcessorValueTreeState tree (plain, nullptr, "T", std::move (layout));

    Probe probe (aperture, { "cutoff" });
    probe.bindParameters (tree, 0);
    VondModulation::Engine engine;
    VondSlotDSP::Context context;
    context.engine = &engine;
    EXPECT_EQ (probe[0].handle().value, nullptr);
    EXPECT_EQ (VondSlotDSP::raw (probe[0]), 0.0f);
    // With a zero offset mod could return the stored value early. A non-zero one leads it towards
    // the range conversion, where the parameter pointer is null, and the result must still be 0.
    engine.offsets[VondEffects::slotDestination (0, TargetKey::Cutoff)] = 0.3f;
    EXPECT_EQ (VondSlotDSP::mod (context, probe[0]), 0.0f);
}

TEST (EffectInterface, ModAddsTheOffsetInNormalisedSpace)
{
    VondTest::EffectHarness h (aperture, 48000.0, 256, 3);
    Probe probe (aperture, { "cutoff", "type" });
    probe.bindParameters (h.processor.tree, 3);
    auto& cutoff = h.processor.parameter (VondEffects::slotParameterIdRef (3, aperture, "cutoff"));
    const int d = VondEffects::slotDestination (3, TargetKey::Cutoff);

    // A zero offset returns the stored value exactly, even off the parameter's step.
    rawValue (h, "cutoff").store (1234.5678f);
    // Compared exactly, because a trip to the normalised range and back could round or snap the
    // value.
    EXPECT_EQ (VondSlotDSP::mod (h.context, probe[0]), 1234.5678f);

    struct Row { float offset; float expected; };
    h.set ("cutoff", 1000.0f);
    const float n = cutoff.convertTo0to1 (1000.0f);
    // Offsets add to the normalised position and the sum is held within 0..1, so 5 and -5 end at
    // the limits 20000 and 20. The offset 0.1 moves the position n by a tenth of the range, not
    // the frequency by a tenth.
    const Row rows[] = { { 5.0f, 20000.0f }, { -5.0f, 20.0f }, { 0.1f, cutoff.convertFrom0to1 (n + 0.1f) } };
    for (const auto& row : rows)
    {
        h.engine.offsets[d] = row.offset;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, probe[0]), row.expected) << "offset " << row.offset;
    }

    // Without an engine the stored value.
    auto withoutEngine = h.context;
    // The copy leaves h.context with its engine. The last offset, 0.1, is still stored there, so a
    // reading that used it would not give 1000.
    withoutEngine.engine = nullptr;
    EXPECT_FLOAT_EQ (VondSlotDSP::mod (withoutEngine, probe[0]), 1000.0f);

    // A modulated choice gives a whole number.
    rawValue (h, "type").store (1.3f);
    EXPECT_EQ (VondSlotDSP::mod (h.context, probe[1]), 1.3f);
    h.engine.offsets[VondEffects::slotDestination (3, TargetKey::None)] = 0.01f;
    const float moved = VondSlotDSP::mod (h.context, probe[1]);
    // Also shows that the offset arrived: an unmoved 1.3 is not whole and would fail here.
    EXPECT_EQ (moved, std::round (moved));
}

TEST (EffectInterface, ModReadsOnlyTheDestinationOfTheBoundSlotAndTheRowsKey)
{
    // Keys 0..64 count per slot, 65..73 per key: both branches of the numbering, first and
    // last slot.
    struct Row { int slot; Type type; const char* id; float low; float high; int destination; };
    // Written as numbers so that a change in the numbering fails here. Slot destinations start at
    // 54. With 65 keys per slot, slot 9 key 4 is 54 + 9 * 65 + 4 = 643. Ten slots use 650 numbers,
    // so the per-key part starts at 704 with ten slots to a key: slot 4 of the sixth such key is
    // 704 + 50 + 4 = 758, and slot 9 of the ninth is 704 + 80 + 9 = 793.
    const Row rows[] = { { 0, aperture, "drive", 0.0f, 24.0f, 54 + 4 },
                         { 9, aperture, "drive", 0.0f, 24.0f, 54 + 585 + 4 },
                         { 4, Type::multibandPanner, "lowPan", -1.0f, 1.0f, 54 + 700 + 4 },
                         { 9, Type::multibandPanner, "msBalance", -1.0f, 1.0f, 793 } };
    for (const auto& row : rows)
    {
        VondTest::EffectHarness h (row.type, 48000.0, 256, row.slot);
        Probe probe (row.type, { row.id });
        probe.bindParameters (h.processor.tree, row.slot);
        // The value sits at the bottom of its range, so an offset of 1 from any destination would
        // carry it to the top.
        h.set (row.id, row.low);
        for (auto& o : h.engine.offsets)
            o = 1.0f;
        // All other destinations stay at 1, so reading the low end proves that none of them leaks
        // in. Setting this one to 1 must then give the high end.
        h.engine.offsets[row.destination] = 0.0f;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, probe[0]), row.low) << "slot " << row.slot << " " << row.id;
        h.engine.offsets[row.destination] = 1.0f;
        EXPECT_FLOAT_EQ (VondSlotDSP::mod (h.context, probe[0]), row.high) << "slot " << row.slot << " " << row.id;
    }
}

TEST (EffectInterface, TempoGuard)
{
    struct Row { double in, out; };
    // Zero, negative and NaN tempos fall back to 120, while the positive ones are held to 20..400,
    // so 19 gives 20 and 401 gives 400. NaN needs its own row because it fails every ordered
    // comparison.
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
        // Stops before the pointer is used if the factory has nothing for a type.
        ASSERT_NE (effect, nullptr);
        EXPECT_EQ (effect->type(), static_cast<Type> (t));
        // A new effect has no handles until bindParameters is called, and its visual step reads
        // -1.
        EXPECT_TRUE (effect->boundHandles().empty());
        EXPECT_EQ (effect->visualStep(), -1);
    }
    // Only these three types are asked for; the answer for the others is not tested.
    for (const auto t : { Type::apertureFilter, Type::comb, Type::vowel })
        EXPECT_TRUE (VondSlotDSP::isBuilt (t));
}
