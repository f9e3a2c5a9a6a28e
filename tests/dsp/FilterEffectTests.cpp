// The filter engine against analytic values: SVF gains at the cutoff, formant tables, comb delays
// and echoes, key tracking, clamps and the silence short cut.

#include "dsp/effects/LegacyComb.h"
#include "dsp/engines/VondFilter.h"
#include "parameters/SlotIds.h"
#include "support/DspHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
constexpr double rate = 48000.0;

// Returned by value after prepare, so a test that calls this inside its row loop starts each row
// with fresh filter memory and no glide left over from the row before.
VondFilter preparedFilter()
{
    VondFilter f;
    f.prepare (rate, 256);
    return f;
}

// Filters the buffer in place, block by block, with the same parameters and note throughout. The
// last block may be shorter: 48000 samples at 256 give 187 full blocks and one of 128.
void run (VondFilter& f, juce::AudioBuffer<float>& buffer, const VondFilter::Parameters& p, float note = 60.0f, int block = 256)
{
    for (int start = 0; start < buffer.getNumSamples(); start += block)
    {
        const int n = std::min (block, buffer.getNumSamples() - start);
        // This constructor refers to the caller's samples from start on instead of copying them,
        // so what process writes lands directly in buffer.
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        f.process (view, p, note);
    }
}

// Mix 1 leaves the blend no dry share that could hide a wrong wet signal. Fields not set here keep
// their defaults, and several expected values below depend on those.
VondFilter::Parameters wet (int mode)
{
    VondFilter::Parameters p;
    p.mode = mode;
    p.mix = 1.0f;
    return p;
}

// Shows the sign of a zero, which a float comparison hides because -0.0f == 0.0f is true. The
// memcpy reads the bits without breaking the aliasing rules.
std::uint32_t bitsOf (float v)
{
    std::uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}
} // namespace

// Drive, resonance and slope are set well away from neutral, so any wet signal that leaks through
// at mix 0 alters the output. The memcmp then catches even a last-bit rounding difference or a
// changed zero sign.
TEST (VondFilter, MixZeroLeavesTheInputExactlyInEveryMode)
{
    for (int mode = 0; mode <= 5; ++mode)
    {
        auto f = preparedFilter();
        auto p = wet (mode);
        p.mix = 0.0f;
        p.drive = 18.0f;
        p.resonance = 0.9f;
        p.slope = 1;
        auto buffer = VondTest::makeNoise (4096);
        juce::AudioBuffer<float> input;
        input.makeCopyOf (buffer);
        run (f, buffer, p);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), input.getReadPointer (c), 4096 * sizeof (float)), 0) << "mode " << mode;
    }
}

TEST (VondFilter, GainAtTheCutoffFollowsTheResonance)
{
    // For the topology-preserving SVF the low-, band- and high-pass outputs all have the gain Q
    // at the cutoff, two equal stages Q squared, and the notch (input minus band-pass) |1 - Q|.
    struct Row { const char* name; int mode; int slope; float q; double expected; };
    // The expected column follows from q: 0.7071 squared is 0.5 for two low-pass stages, 0.5
    // squared is 0.25 for two high-pass stages, and the notch gives 1 - 0.5 = 0.5 or, at resonance
    // 1, full cancellation.
    const Row rows[] = {
        { "low-pass 12 dB", 0, 0, 0.70710677f, 0.70710677 },
        { "low-pass 24 dB", 0, 1, 0.70710677f, 0.5 },
        { "band-pass", 1, 0, 0.4f, 0.4 },
        { "high-pass", 2, 0, 0.9f, 0.9 },
        { "high-pass 24 dB", 2, 1, 0.5f, 0.25 },
        { "notch", 3, 0, 0.5f, 0.5 },
        { "notch, resonance 1", 3, 0, 1.0f, 0.0 },
    };
    constexpr double cutoff = 1000.0;
    constexpr float amplitude = 1.0e-3f;   // small, so both tanh stages are linear

    for (const auto& row : rows)
    {
        auto f = preparedFilter();
        auto p = wet (row.mode);
        p.cutoff = (float) cutoff;
        p.resonance = row.q;
        p.slope = row.slope;
        auto buffer = VondTest::makeSine (cutoff, rate, 48000, 2, amplitude);
        run (f, buffer, p);
        // Only the second half of the one-second sine is measured, after the start-up transient
        // has died away. The 24000 samples hold exactly 500 cycles of 1 kHz, and dividing by the
        // input amplitude turns the reading into a gain.
        const double gain = VondTest::amplitudeAt (buffer, 0, cutoff, rate, 24000, 24000) / amplitude;
        EXPECT_NEAR (gain, row.expected, 0.01) << row.name;
    }
}

TEST (VondFilter, CutoffStaysInsideItsRangeWhateverTheModulation)
{
    struct Row { float cutoff, envelope, keyTrack, note, input; float expected; };
    // The first two rows push far past both ends and must stop at 0.45 x 48000 = 21600 Hz and at
    // 20 Hz. The others follow cutoff x 2^(keyTrack x (note - 60) / 12): half tracking over two
    // octaves, note 84, gives 1000 x 2^(0.5 x 24 / 12) = 2000 Hz.
    const Row rows[] = {
        { 20000.0f, 1.0f, 1.0f, 127.0f, 0.9f, 0.45f * (float) rate },
        { 20.0f, -1.0f, 1.0f, 0.0f, 0.9f, 20.0f },
        { 1000.0f, 0.0f, 1.0f, 72.0f, 0.5f, 2000.0f },   // key tracking 1, one octave up
        { 1000.0f, 0.0f, 1.0f, 60.0f, 0.5f, 1000.0f },
        { 1000.0f, 0.0f, 0.5f, 84.0f, 0.5f, 2000.0f },
    };
    for (const auto& row : rows)
    {
        auto f = preparedFilter();
        auto p = wet (0);
        p.cutoff = row.cutoff;
        p.envelope = row.envelope;
        p.keyTrack = row.keyTrack;
        auto buffer = VondTest::makeNoise (256, 2, row.input);
        // One block has to be enough: the stage's cutoff is read straight afterwards and must
        // already be at the target, within one part in 100000.
        f.process (buffer, p, row.note);
        EXPECT_NEAR (f.getStage (0).getCutoff(), row.expected, row.expected * 1.0e-5f) << "cutoff " << row.cutoff << ", note " << row.note;
    }
}

TEST (VondFilter, SecondStageTakesTheBiasShiftedCutoffAndResonance)
{
    struct Row { float bias; float cutoffFactor; };
    // The second stage's cutoff moves by 8 % per unit of bias, with its sign: 1 + 0.08 x 0.5 =
    // 1.04 and 1 - 0.08 = 0.92.
    const Row rows[] = { { 0.0f, 1.0f }, { 0.5f, 1.04f }, { -1.0f, 0.92f } };
    for (const auto& row : rows)
    {
        auto f = preparedFilter();
        auto p = wet (0);
        p.cutoff = 1000.0f;
        p.resonance = 0.5f;
        p.bias = row.bias;
        p.slope = 1;
        auto buffer = VondTest::makeNoise (256, 2, 0.1f);
        f.process (buffer, p, 60.0f);
        // The size of the bias, not its sign, raises the first stage's resonance, while the second
        // stage scales that raised value by the signed bias. For bias -1, q is 0.6 and the second
        // stage gets 1.12 x 0.6 = 0.672.
        const float q = std::abs (row.bias) * 0.1f + 0.5f;
        EXPECT_FLOAT_EQ (f.getStage (0).getResonance(), q) << "bias " << row.bias;
        EXPECT_NEAR (f.getStage (1).getCutoff(), 1000.0f * row.cutoffFactor, 1.0e-2f) << "bias " << row.bias;
        EXPECT_NEAR (f.getStage (1).getResonance(), std::clamp ((1.0f - 0.12f * row.bias) * q, 0.1f, 1.0f), 1.0e-6f) << "bias " << row.bias;
    }
}

TEST (VondFilter, MorphSelectsAndBlendsTheVowelRows)
{
    // Spread 1 leaves F1 and F2 in place and scales F3 by 0.96 and F4 by 0.92 + 0.26 / 3.
    const float scale[4] = { 1.0f, 1.0f, 0.96f, 0.92f + 0.25999993f / 3.0f };
    const auto& rows = VondFilter::vowelFrequencies;
    struct Row { float morph; int lower, upper; float t; };
    // Morph times 4 is the position among the five vowel rows. 0.125 lands at 0.5, halfway between
    // rows 0 and 1, while 1.0 lands on row 4, which must serve as its own upper neighbour because
    // there is no row 5.
    const Row table[] = { { 0.0f, 0, 0, 0.0f }, { 1.0f, 4, 4, 0.0f }, { 0.5f, 2, 2, 0.0f }, { 0.25f, 1, 1, 0.0f }, { 0.125f, 0, 1, 0.5f } };

    for (const auto& row : table)
    {
        auto f = preparedFilter();
        // The spread is not set, so the scale factors above hold only while its default is 1. A
        // changed default would fail the F3 and F4 checks.
        auto p = wet (5);
        p.morph = row.morph;
        p.resonance = 0.55f;   // Q0 = 0.45 x 8 + 1.8 = 5.4
        auto buffer = VondTest::makeNoise (256, 2, 0.1f);
        f.process (buffer, p, 60.0f);
        // Each formant has its own share of Q0 = 5.4, so the four expected values are 4.968, 5.4,
        // 5.724 and 5.94. They do not depend on the morph.
        const float resonances[4] = { 0.92f * 5.4f, 5.4f, 1.06f * 5.4f, 1.1f * 5.4f };
        for (int n = 0; n < 4; ++n)
        {
            const float expected = (rows[row.lower][n] + (rows[row.upper][n] - rows[row.lower][n]) * row.t) * scale[n];
            EXPECT_NEAR (f.getFormant (n).getCutoff(), expected, expected * 1.0e-5f) << "morph " << row.morph << ", formant " << n + 1;
            EXPECT_NEAR (f.getFormant (n).getResonance(), resonances[n], 1.0e-4f) << "morph " << row.morph << ", formant " << n + 1;
            EXPECT_EQ (f.getFormant (n).getType(), 1);
        }
    }
}

TEST (VondFilter, CombDelayIsOnePeriodAndGlidesByClickReduction)
{
    struct Row { float clickReduction; int samplesAfterJump; float expectedDelay; };
    const float from = (float) rate / 440.0f, to = (float) rate / 220.0f;   // 109.09 and 218.18 samples
    // After one time constant e^-1, about 37 %, of the jump is still to go: 218.18 - 109.09 x
    // 0.368 = 178.05 samples. Halving the click reduction from 100 to 50 quarters the time
    // constant, from 80 ms to 20 ms.
    const Row rows[] = {
        { 0.0f, 1, to },                                                    // takes effect at once
        { 100.0f, 3840, to + (from - to) * std::exp (-1.0f) },             // 80 ms time constant
        { 50.0f, 960, to + (from - to) * std::exp (-1.0f) },               // 20 ms at the default
    };
    for (const auto& row : rows)
    {
        auto f = preparedFilter();
        auto p = wet (4);
        p.tune = 440.0f;
        p.clickReduction = row.clickReduction;
        auto buffer = VondTest::makeNoise (256, 2, 0.1f);
        // The first block after prepare must set the delay at once, even with click reduction 100.
        // The glide measured below therefore starts exactly at from.
        f.process (buffer, p, 60.0f);
        EXPECT_NEAR (f.getSmoothedDelay(), from, 1.0e-3f);

        p.tune = 220.0f;
        auto more = VondTest::makeNoise (row.samplesAfterJump, 2, 0.1f);
        f.process (more, p, 60.0f);
        EXPECT_NEAR (f.getSmoothedDelay(), row.expectedDelay, 0.05f) << "click reduction " << row.clickReduction;
    }
}

TEST (VondFilter, CombKeyTrackingAndFloor)
{
    struct Row { float tune, floor, keyTrack, note, expectedHz; };
    // Tracking doubles 440 Hz at note 72 and leaves it alone at note 60. With tracking off, the
    // floor decides whether 22 Hz stands or becomes 35 Hz. In the last row three octaves up would
    // be 64000 Hz, so the 8000 Hz ceiling holds.
    const Row rows[] = {
        { 440.0f, 35.0f, 1.0f, 72.0f, 880.0f }, { 440.0f, 35.0f, 1.0f, 60.0f, 440.0f },
        { 22.0f, 22.0f, 0.0f, 60.0f, 22.0f },   { 22.0f, 35.0f, 0.0f, 60.0f, 35.0f },
        { 8000.0f, 35.0f, 1.0f, 96.0f, 8000.0f },
    };
    for (const auto& row : rows)
    {
        auto f = preparedFilter();
        auto p = wet (4);
        p.tune = row.tune;
        p.tuneFloor = row.floor;
        p.keyTrack = row.keyTrack;
        // Without a glide the delay is final within the 64 samples processed here.
        p.clickReduction = 0.0f;
        auto buffer = VondTest::makeNoise (64, 2, 0.1f);
        f.process (buffer, p, row.note);
        EXPECT_NEAR (f.getSmoothedDelay(), (float) rate / row.expectedHz, 1.0e-3f) << "tune " << row.tune << ", note " << row.note;
    }
}

TEST (VondFilter, CombEchoesOncePerPeriodWithItsOutputGain)
{
    // 480 Hz at 48 kHz is exactly 100 samples: the first echo of a small impulse comes back at
    // sample 100 with the gain 0.55 x (1 + resonance), the loop adds F x (1 - d) per period.
    auto f = preparedFilter();
    auto p = wet (4);
    p.tune = 480.0f;
    p.drive = 0.0f;
    p.resonance = 0.25f;
    p.clickReduction = 0.0f;
    p.feedback = 0.5f;
    p.damping = 0.0f;
    constexpr float a = 1.0e-3f;
    auto buffer = VondTest::makeImpulse (512, 2, 0, a);
    run (f, buffer, p);

    EXPECT_NEAR (buffer.getSample (0, 0), a, 1.0e-8f);
    // 0.55 x 1.25 = 0.6875. The first echo has not yet been through the feedback path, so the
    // factors 0.5 and 0.25 appear only at samples 200 and 300. The last of these reads channel 1,
    // to cover both sides.
    EXPECT_NEAR (buffer.getSample (0, 100), a * 0.6875f, 1.0e-8f);
    EXPECT_NEAR (buffer.getSample (0, 200), a * 0.5f * 0.6875f, 1.0e-8f);
    EXPECT_NEAR (buffer.getSample (1, 300), a * 0.25f * 0.6875f, 1.0e-8f);
    // Halfway between two echoes nothing may sound. A fractional delay or a wrong period would
    // smear energy away from the multiples of 100.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 150), 0.0f);
}

TEST (VondFilter, SilenceAfterResetIsLeftUntouchedButNegativeZeroIsProcessed)
{
    for (int mode = 0; mode <= 5; ++mode)
    {
        auto f = preparedFilter();
        auto p = wet (mode);
        p.slope = 1;

        auto silence = VondTest::makeSilence (256);
        auto* data = silence.getWritePointer (0);   // clears the "is clear" mark: a real scan
        juce::ignoreUnused (data);
        f.process (silence, p, 60.0f);
        EXPECT_TRUE (VondTest::bitExactSilence (silence)) << "mode " << mode;

        juce::AudioBuffer<float> negative (2, 256);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (negative.getWritePointer (c), -0.0f, 256);
        f.process (negative, p, 60.0f);
        // Processed at mix 1: the output is y + x x 0, which turns -0.0 into +0.0.
        EXPECT_EQ (bitsOf (negative.getSample (0, 17)), 0u) << "mode " << mode << ": -0.0 must not take the short cut";
    }
}

TEST (VondFilter, CombIdlingOnSilenceKeepsItsClockMoving)
{
    auto f = preparedFilter();
    auto p = wet (4);
    p.tune = 440.0f;
    p.clickReduction = 100.0f;
    auto silence = VondTest::makeSilence (1000);
    f.process (silence, p, 60.0f);
    // The write position must advance by the block length although nothing audible is processed. A
    // frozen index would put later input in the wrong place relative to the delay line.
    EXPECT_EQ (f.getCombWriteIndex(), 1000);
    EXPECT_TRUE (VondTest::bitExactSilence (silence));

    p.tune = 220.0f;
    auto more = VondTest::makeSilence (3840);
    f.process (more, p, 60.0f);
    EXPECT_EQ (f.getCombWriteIndex(), (1000 + 3840) % f.getCombLength());
    const float from = (float) rate / 440.0f, to = (float) rate / 220.0f;
    // The glide has to run on during silence too: 3840 idle samples bring it to the same point,
    // one 80 ms time constant along, as 3840 samples of noise do in the glide test above.
    EXPECT_NEAR (f.getSmoothedDelay(), to + (from - to) * std::exp (-1.0f), 0.05f);
    EXPECT_EQ (f.getCombLength(), 12008);
}

TEST (FilterEffects, CombModulationStopsAtTheStoredFloor)
{
    // Stored 30 Hz (inside the 22..35 Hz segment): a full negative offset cannot go below 30 Hz.
    VondTest::EffectHarness h (VondEffects::Type::comb, rate, 256);
    h.set ({ { "mix", 1.0f }, { "tune", 30.0f }, { "clickReduction", 0.0f } });
    h.engine.offsets[VondEffects::slotDestination (h.slot, VondEffects::TargetKey::Tune)] = -1.0f;
    auto buffer = VondTest::makeNoise (256);
    h.processBlock (buffer);
    // The expected delay uses the value the parameter tree really holds, since storing 30 Hz may
    // round it. The assert that follows stops the test if that value has strayed from the segment
    // it is meant to probe.
    const float stored = h.processor.tree.getRawParameterValue (VondEffects::slotParameterIdRef (h.slot, h.type, "tune"))->load();
    ASSERT_NEAR (stored, 30.0f, 0.5f);
    const auto& comb = static_cast<const VondSlotDSP::LegacyComb&> (*h.effect);
    EXPECT_NEAR (comb.engine().getSmoothedDelay(), (float) rate / stored, 1.0e-2f);
}
