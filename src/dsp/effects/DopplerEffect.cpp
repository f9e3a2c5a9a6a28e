/*
 * Shifts the frequencies of a mono or stereo buffer under an LFO, turns the result in the stereo
 * field and blends it with the dry input. prepare must run before process, which reads the targets
 * once per block and cuts the block into chunks that fit the dry buffer. For each chunk,
 * processChunk glides the controls, has renderChunk make the audio if there is any, and only then
 * moves the LFO on. Smoothed controls, phase and shifter state carry over from chunk to chunk, so
 * the chunks must run in order.
 */
#include "dsp/effects/DopplerEffect.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float quarterPi = 0.78539816339744830962f;

inline float glide (float smoothed, float target, float coefficient) noexcept
{
    // The coefficient is the share of the gap that remains: from 0 towards 1 with 0.9, the result
    // is 0.1.
    return target + (smoothed - target) * coefficient;
}

inline float limited (float v) noexcept
{
    // NaN fails every comparison and would slip through the clamp alone, so non-finite values
    // become silence first.
    return std::isfinite (v) ? std::clamp (v, -4.0f, 4.0f) : 0.0f;
}
} // namespace

void DopplerEffect::restartSmoothing() noexcept
{
    // Mix restarts at 0, so the output fades in from dry after a reset. Width and focus restart at
    // the same values as their member initialisers.
    mixSmoothed = dopplerSmoothed = rateSmoothed = depthSmoothed = 0.0f;
    stereoSmoothed = feedbackSmoothed = orbitSmoothed = 0.0f;
    widthSmoothed = 1.0f;
    focusSmoothed = 0.8f;
}

void DopplerEffect::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    shifter.sampleRate = std::max (newSampleRate, 1.0);
    shifter.clearState();
    // At least one sample, so that the chunk loop in process can advance.
    dryCopy.setSize (2, std::max (blockSize, 1));
    dryCopy.clear();
    lfoPhase = 0.0;
    restartSmoothing();
}

void DopplerEffect::reset()
{
    shifter.clearState();
    dryCopy.clear();
    lfoPhase = 0.0;
    restartSmoothing();
}

void DopplerEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int capacity = dryCopy.getNumSamples();
    if (capacity < 1)
        return;   // never prepared: pass through

    Targets targets;
    targets.mix = mod (context, mixParameter);
    targets.doppler = mod (context, dopplerParameter);
    targets.rate = mod (context, rateParameter);
    targets.depth = mod (context, depthParameter);
    targets.width = mod (context, widthParameter);
    targets.focus = mod (context, focusParameter);
    targets.stereo = mod (context, stereoParameter);
    // Limited before smoothing; a glide stays between its old value and its target, so the
    // smoothed feedback keeps this range too.
    targets.feedback = std::clamp (mod (context, feedbackParameter), 0.0f, 0.68f);
    targets.orbit = raw (orbitParameter);

    const int channels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    // A buffer marked clear holds zeros, so reading it through its write pointers is safe.
    float* left = channels > 0 ? buffer.getWritePointer (0) : nullptr;
    float* right = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    // An empty block still advances the smoothing by one sample, as a block of its own.
    int start = 0;
    do
    {
        // With a capacity of 512, a block of 1000 samples runs as 512 and then 488.
        const int n = std::min (numSamples - start, capacity);
        processChunk (left != nullptr ? left + start : nullptr, right != nullptr ? right + start : nullptr, n, targets);
        start += n;
    }
    while (start < numSamples);
}

void DopplerEffect::processChunk (float* left, float* right, int n, const Targets& targets) noexcept
{
    const double rate = std::max (sampleRate, 1.0);
    const float m = (float) std::max (n, 1);
    // The chunk length is in the exponent, so two chunks of 240 samples glide as far as one of
    // 480. At 48 kHz, 480 samples give exp(-1/3), about 0.72, and the mix covers 28% of its gap;
    // the slower controls cover about 15%.
    const float fast = (float) std::exp (-m / (0.03 * rate));
    const float slow = (float) std::exp (-m / (0.06 * rate));

    mixSmoothed = glide (mixSmoothed, targets.mix, fast);
    dopplerSmoothed = glide (dopplerSmoothed, targets.doppler, slow);
    rateSmoothed = glide (rateSmoothed, targets.rate, slow);
    depthSmoothed = glide (depthSmoothed, targets.depth, slow);
    widthSmoothed = glide (widthSmoothed, targets.width, slow);
    focusSmoothed = glide (focusSmoothed, targets.focus, slow);
    stereoSmoothed = glide (stereoSmoothed, targets.stereo, slow);
    feedbackSmoothed = glide (feedbackSmoothed, targets.feedback, slow);
    orbitSmoothed = glide (orbitSmoothed, targets.orbit, slow);

    if (left != nullptr && n > 0)
        renderChunk (left, right, n);

    // Uses the real n, not m, so an empty block leaves the phase where it was.
    lfoPhase += (double) ((float) n * rateSmoothed) / sampleRate;
    // Taking off the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75.
    lfoPhase -= std::floor (lfoPhase);
}

void DopplerEffect::renderChunk (float* left, float* right, int n) noexcept
{
    float* dryL = dryCopy.getWritePointer (0);
    float* dryR = dryCopy.getWritePointer (1);
    // The dry signal must be saved before the shifter overwrites the channels in place.
    juce::FloatVectorOperations::copy (dryL, left, n);
    if (right != nullptr)
        juce::FloatVectorOperations::copy (dryR, right, n);
    else
        dryR = dryL;

    // The LFO sets shift and spread once per chunk, from its phase at the chunk's start.
    const double phi = twoPi * lfoPhase;
    const float s = (float) std::sin (phi);
    const float c = (float) std::cos (phi);

    FrequencyShifterProcessor::Parameters p;
    p.mix = 1.0f;
    // The magnitude keeps the swing's direction the same for either sign: with depth 0.5, a
    // doppler of 100 moves between 50 and 150, and -100 between -150 and -50.
    p.shift = std::abs (dopplerSmoothed) * s * depthSmoothed + dopplerSmoothed;
    p.fine = 0.0f;
    p.feedback = feedbackSmoothed;
    // The cosine runs a quarter cycle ahead of the shift's sine. Stereo 0.8 with orbit 1 would
    // peak at 1.15 and is held at 1.
    p.stereo = std::clamp (orbitSmoothed * 0.35f * c + stereoSmoothed, -1.0f, 1.0f);
    shifter.process (left, right, n, p);

    // The stereo rotation follows the LFO sample by sample.
    const double omega = twoPi * (double) rateSmoothed / sampleRate;
    // Full orbit turns the pair by up to 45 degrees either way.
    const float angle = orbitSmoothed * quarterPi;
    const float g = 0.75f * focusSmoothed + 0.25f;
    const float wet = mixSmoothed;
    const float halfWidth = 0.5f * widthSmoothed;

    VondFast::Rotator lfo;
    lfo.start (phi, omega);
    for (int i = 0; i < n; ++i)
    {
        const float L = left[i];
        const float R = right != nullptr ? right[i] : L;
        // Read before advancing, so the first sample uses the same phase as the chunk's shift.
        const float theta = (float) lfo.sin() * angle;
        lfo.advance();
        float sn, cs;
        VondFast::sincos (theta, sn, cs);

        const float rl = L * cs - R * sn;
        const float rr = L * sn + R * cs;
        const float mid = (rl + rr) * 0.5f;
        // Width 1 gives the rotated pair back unchanged; width 0 leaves only the mid in both
        // channels.
        const float side = (rl - rr) * halfWidth;

        const float outL = limited (mid + side);
        left[i] = dryL[i] + (outL * g - dryL[i]) * wet;
        if (right != nullptr)
        {
            const float outR = limited (mid - side);
            right[i] = dryR[i] + (outR * g - dryR[i]) * wet;
        }
    }
}
} // namespace VondSlotDSP
