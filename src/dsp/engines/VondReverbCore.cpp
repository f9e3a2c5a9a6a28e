/*
 * Turns a stereo input into reverb one sample at a time: the summed input feeds each channel's
 * combs in parallel, their sum runs through the all-passes in series, and the output gains mix
 * both channels with the dry signal. Both sides get the same input, so they differ only through
 * their filter lengths. When input and state are exactly zero, the advance methods can stand in
 * for processSample and keep positions and ramps in step.
 */
#include "dsp/engines/VondReverbCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr int combTunings[VondReverbCore::numCombs] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr int allPassTunings[VondReverbCore::numAllPasses] = { 556, 441, 341, 225 };

// Sends values below 2^-28 (the level that adding and removing 0.1 would cut) to exactly +0, so
// that denormals never form and a decaying tail reaches digital silence. Larger values pass
// unchanged: rounding them to the grid of 0.1 + v would let the combs hold a small limit cycle
// for ever.
inline float flush (float v) noexcept { return std::abs (v) < 3.7252903e-9f ? 0.0f : v; }

// Rejects -0.0, but flush turns that into +0.0 before it is stored, so a decayed tail passes.
bool positiveZero (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

bool allPositiveZero (const std::vector<float>& buffer) noexcept
{
    for (const float v : buffer)
        if (! positiveZero (v))
            return false;
    return true;
}

// At least one sample, so that a tiny sample rate cannot make a filter of size 0.
int scaledSize (std::int64_t rate, int tuning) noexcept
{
    // Integer division rounds down: at 48 kHz the tuning 1116 becomes 1214, and the right
    // channel's 1139 becomes 1239.
    return (int) std::max<std::int64_t> (1, rate * tuning / 44100);
}
} // namespace

VondReverbCore::VondReverbCore()
{
    // Parameters go first, because setSampleRate ends by jumping each smoother to the target set
    // here.
    setParameters (parameters);
    setSampleRate (44100.0);
}

void VondReverbCore::setSampleRate (double sampleRate)
{
    const auto rate = (std::int64_t) sampleRate;
    for (int c = 0; c < 2; ++c)
    {
        const int spread = c == 0 ? 0 : stereoSpread;
        for (int i = 0; i < numCombs; ++i)
        {
            auto& comb = combs[(size_t) c][(size_t) i];
            const int size = scaledSize (rate, combTunings[i] + spread);
            // An unchanged size keeps its buffer and position, so a repeated call with the same
            // rate does not resize; the clear below still wipes the old tail.
            if (size != comb.size)
            {
                comb.buffer.assign ((size_t) size, 0.0f);
                comb.size = size;
                comb.position = 0;
            }
        }
        for (int i = 0; i < numAllPasses; ++i)
        {
            auto& allPass = allPasses[(size_t) c][(size_t) i];
            const int size = scaledSize (rate, allPassTunings[i] + spread);
            if (size != allPass.size)
            {
                allPass.buffer.assign ((size_t) size, 0.0f);
                allPass.size = size;
                allPass.position = 0;
            }
        }
    }
    clear();

    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
    {
        smoother->prepare (sampleRate, 0.01);
        smoother->setCurrentAndTarget (smoother->getTarget());
    }
}

void VondReverbCore::setParameters (const Parameters& p) noexcept
{
    dryGain.setTarget (p.dryLevel * 2.0f);
    // With wetLevel 0.33 and width 1 the two gains are 0.99 and 0, so each side hears only its own
    // tank; width 0 makes both 0.495 and the wet signal mono.
    const float wet = p.wetLevel * 3.0f;
    wetGain1.setTarget (0.5f * wet * (1.0f + p.width));
    wetGain2.setTarget (0.5f * wet * (1.0f - p.width));
    const bool frozen = p.freezeMode >= 0.5f;
    // Freeze shuts the input at once, while damping 0 and feedback 1 are reached by ramp and then
    // let the combs recirculate what they hold.
    gain = frozen ? 0.0f : 0.015f;
    parameters = p;

    if (frozen)
    {
        damping.setTarget (0.0f);
        feedback.setTarget (1.0f);
    }
    else
    {
        damping.setTarget (p.damping * 0.4f);
        // Room sizes 0..1 map to 0.7..0.98, below 1, so the tail decays.
        feedback.setTarget (p.roomSize * 0.28f + 0.7f);
    }
}

void VondReverbCore::clear() noexcept
{
    for (auto& channel : combs)
        for (auto& comb : channel)
        {
            std::fill (comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.last = 0.0f;
        }
    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            std::fill (allPass.buffer.begin(), allPass.buffer.end(), 0.0f);
}

VondReverbCore::Frame VondReverbCore::processSample (float inLeft, float inRight) noexcept
{
    const float x = (inLeft + inRight) * gain;
    const float d = damping.next();
    const float fb = feedback.next();

    float sums[2] = { 0.0f, 0.0f };
    for (int c = 0; c < 2; ++c)
    {
        float sum = 0.0f;
        for (auto& comb : combs[(size_t) c])
        {
            // The slot holds what was written one comb length ago. Its low-passed copy feeds back,
            // while the undamped value goes to the sum.
            float& slot = comb.buffer[(size_t) comb.position];
            const float out = slot;
            comb.last = flush (out * (1.0f - d) + comb.last * d);
            slot = flush (x + comb.last * fb);
            if (++comb.position >= comb.size)
                comb.position = 0;
            sum += out;
        }

        for (auto& allPass : allPasses[(size_t) c])
        {
            float& slot = allPass.buffer[(size_t) allPass.position];
            const float b = slot;
            // The store needs the incoming sum, so it comes before sum is replaced. An impulse of
            // 1 into an empty filter gives -1 at once, then 1 and 0.5 after one and two lengths.
            slot = flush (sum + b * 0.5f);
            if (++allPass.position >= allPass.size)
                allPass.position = 0;
            sum = b - sum;
        }
        sums[c] = sum;
    }

    const float dry = dryGain.next();
    const float wet1 = wetGain1.next();
    const float wet2 = wetGain2.next();
    return { sums[0] * wet1 + sums[1] * wet2 + inLeft * dry, sums[1] * wet1 + sums[0] * wet2 + inRight * dry };
}

void VondReverbCore::advancePositions (int numSamples) noexcept
{
    if (numSamples <= 0)
        return;
    // No buffer is touched, so this matches processSample only while contents and input are zero.
    // Position 1000 in a comb of 1116 moves 512 samples on to 396.
    for (auto& channel : combs)
        for (auto& comb : channel)
            comb.position = (int) (((std::int64_t) comb.position + numSamples) % comb.size);
    for (auto& channel : allPasses)
        for (auto& allPass : channel)
            allPass.position = (int) (((std::int64_t) allPass.position + numSamples) % allPass.size);
}

void VondReverbCore::advanceSmoothers (int numSamples) noexcept
{
    // Stops once a ramp has ended, so a long silence costs no more than the ramps themselves.
    for (auto* smoother : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        for (int i = 0; i < numSamples && smoother->isSmoothing(); ++i)
            smoother->next();
}

bool VondReverbCore::dampingStatesArePositiveZero() const noexcept
{
    for (const auto& channel : combs)
        for (const auto& comb : channel)
            if (! positiveZero (comb.last))
                return false;
    return true;
}

bool VondReverbCore::stateIsPositiveZero() const noexcept
{
    // The damping states are few and cheap to test, so a ringing tank can be turned away before
    // any buffer is scanned.
    if (! dampingStatesArePositiveZero())
        return false;
    for (const auto& channel : combs)
        for (const auto& comb : channel)
            if (! allPositiveZero (comb.buffer))
                return false;
    for (const auto& channel : allPasses)
        for (const auto& allPass : channel)
            if (! allPositiveZero (allPass.buffer))
                return false;
    return true;
}
