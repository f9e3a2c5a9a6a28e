// The processor under the conditions a strict host validator puts it through: every common rate
// and block size (and a block larger than the prepared one) with random parameter values written
// between sub-blocks, a state round trip through a fresh instance, and a one-minute soak with
// every matrix row at an extreme amount. Outputs must stay finite, free of subnormals, and under
// the safety limiter's ceiling where it is active.

#include "parameters/ParameterIds.h"
#include "parameters/SlotIds.h"
#include "processor/PluginProcessor.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

namespace
{
struct Defects
{
    long nonFinite = 0, subnormal = 0;
    void scan (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const float x = buffer.getSample (c, i);
                if (! std::isfinite (x))
                    ++nonFinite;
                else if (x != 0.0f && std::abs (x) < FLT_MIN)
                    ++subnormal;
            }
    }
};

void randomTypesAndOrder (VondMurvAudioProcessor& p, std::mt19937& rng)
{
    std::array<int, 10> order { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    std::shuffle (order.begin(), order.end(), rng);
    p.setOrderProperty (order, nullptr);
    for (int s = 0; s < 10; ++s)
        p.setSlotType (s, VondEffects::clampType ((int) (rng() % VondEffects::numTypes)), false);
}

void writeRandomParameters (VondMurvAudioProcessor& p, std::mt19937& rng, int count)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int i = 0; i < count; ++i)
        p.parameterList[rng() % p.parameterList.size()]->setValueNotifyingHost (unit (rng));
}

struct MatrixCase
{
    double rate;
    int prepared, block;
};

class ValidationMatrix : public ::testing::TestWithParam<MatrixCase> {};
} // namespace

// Ten blocks of noise per case; before every 32 samples of audio one batch of random values goes
// to random parameters (for 32-sample blocks that is between every pair of blocks). The slot
// types and the order are drawn afresh every few blocks.
TEST_P (ValidationMatrix, NoiseWithRandomParametersStaysClean)
{
    const auto c = GetParam();
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        std::mt19937 rng (seed * 7919u + (unsigned) c.block);
        VondMurvAudioProcessor p;
        p.setPlayConfigDetails (2, 2, c.rate, c.prepared);
        randomTypesAndOrder (p, rng);
        p.prepareToPlay (c.rate, c.prepared);

        const auto noise = VondTest::makeNoise (c.block * 10, 2, 0.7f, seed);
        juce::AudioBuffer<float> buffer (2, c.block);
        juce::MidiBuffer midi;
        Defects defects;
        for (int b = 0; b < 10; ++b)
        {
            if (b % 4 == 3)
                randomTypesAndOrder (p, rng);
            writeRandomParameters (p, rng, 8 * std::max (1, c.block / 32));
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, noise, ch, b * c.block, c.block);
            p.processBlock (buffer, midi);
            defects.scan (buffer);
        }
        EXPECT_EQ (defects.nonFinite, 0) << "seed " << seed;
        EXPECT_EQ (defects.subnormal, 0) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, ValidationMatrix,
                          ::testing::ValuesIn ([] {
                              std::vector<MatrixCase> cases;
                              for (const double rate : { 44100.0, 48000.0, 96000.0 })
                              {
                                  for (const int block : { 32, 64, 256, 1024 })
                                      cases.push_back ({ rate, block, block });
                                  cases.push_back ({ rate, 256, 512 });   // twice the prepared size
                              }
                              return cases;
                          }()),
                          [] (const auto& info) {
                              return "r" + std::to_string ((int) info.param.rate) + "_p" + std::to_string (info.param.prepared)
                                     + "_b" + std::to_string (info.param.block);
                          });

TEST (Validation, StateRoundTripIsByteIdentical)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        VondMurvAudioProcessor source;
        randomTypesAndOrder (source, rng);
        for (auto* parameter : source.parameterList)
            parameter->setValueNotifyingHost (unit (rng));

        juce::MemoryBlock first;
        source.getStateInformation (first);

        VondMurvAudioProcessor restored;
        restored.setStateInformation (first.getData(), (int) first.getSize());
        juce::MemoryBlock second;
        restored.getStateInformation (second);

        EXPECT_EQ (first.getSize(), second.getSize()) << "seed " << seed;
        EXPECT_TRUE (first == second) << "seed " << seed;
        // Plain values: a switch keeps whatever normalised value it was given but means on or off.
        for (size_t i = 0; i < source.parameterList.size(); ++i)
            ASSERT_EQ (source.parameterList[i]->convertFrom0to1 (source.parameterList[i]->getValue()),
                       restored.parameterList[i]->convertFrom0to1 (restored.parameterList[i]->getValue()))
                << source.parameterList[i]->getParameterID() << " seed " << seed;
    }
}

// Every slot wet, every matrix row on at +-1 from a random source to a random destination, one
// minute of noise at 48 kHz. With the limiter active the output may not pass its ceiling.
TEST (Validation, OneMinuteSoakWithExtremeMatrix)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    std::mt19937 rng (2024);
    VondMurvAudioProcessor p;
    p.setPlayConfigDetails (2, 2, rate, block);
    randomTypesAndOrder (p, rng);

    auto setNormalised = [&p] (const juce::String& id, float value) {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (value);
    };
    auto setPlain = [&p] (const juce::String& id, float value) {
        auto* parameter = p.apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    int wetSlots = 0;
    for (int s = 0; s < 10; ++s)
    {
        const auto type = VondEffects::clampType ((int) p.apvts.state[VondEffects::slotTypeIdRef (s)]);
        const auto& mix = VondEffects::slotParameterIdRef (s, type, "mix");
        if (mix.isNotEmpty())
        {
            setNormalised (mix, 1.0f);
            ++wetSlots;
        }
    }
    ASSERT_GT (wetSlots, 0);
    for (int r = 0; r < 32; ++r)
    {
        auto* source = p.apvts.getParameter (VondParameters::modSource[r].get());
        auto* destination = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter (VondParameters::modDestination[r].get()));
        ASSERT_NE (destination, nullptr);
        const int sources = dynamic_cast<juce::AudioParameterChoice&> (*source).choices.size();
        const int destinations = destination->choices.size();
        setNormalised (VondParameters::modEnabled[r].get(), 1.0f);
        setNormalised (source->getParameterID(), source->convertTo0to1 ((float) (1 + rng() % (unsigned) (sources - 1))));
        // Spread over the whole destination list, one stratum per row.
        const int d = 1 + (int) ((r * (destinations - 1)) / 32 + rng() % (unsigned) std::max (1, (destinations - 1) / 32));
        setNormalised (destination->getParameterID(), destination->convertTo0to1 ((float) std::min (d, destinations - 1)));
        setPlain (VondParameters::modAmount[r].get(), (r % 2 == 0) ? 1.0f : -1.0f);
    }
    setPlain ("limiterAmount", 0.6f);
    p.prepareToPlay (rate, block);

    const auto noise = VondTest::makeNoise (block * 64, 2, 0.9f, 99);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    Defects defects;
    float highest = 0.0f;
    const int blocks = (int) (60.0 * rate) / block;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, (b % 64) * block, block);
        p.processBlock (buffer, midi);
        defects.scan (buffer);
        if (defects.nonFinite == 0)
            highest = std::max (highest, VondTest::peak (buffer));
    }
    EXPECT_EQ (defects.nonFinite, 0);
    EXPECT_EQ (defects.subnormal, 0);
    EXPECT_LE (highest, 1.0f + 1.0e-3f);
}
