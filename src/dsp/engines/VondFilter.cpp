/*
 * Filters up to two channels in place in one of six modes, chosen per block. Each block turns its
 * parameters into coefficients and a comb delay, then tests for silence: a silent block on an
 * all-zero state returns early, otherwise the mode's loop shapes the input, filters it, saturates
 * it and blends it with the dry signal. After a silent block that did run, decayed state is
 * cleared, so that a later one can return early. prepare must come first, since process does
 * nothing while the comb lines are empty.
 */
#include "dsp/engines/VondFilter.h"
#include "dsp/engines/FastMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Compares bits because v == 0.0f would also accept -0.0, whose sign bit is set.
bool isPositiveZero (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    return bits == 0;
}

// Every sample of the first `channels` channels has the bits of +0.0; a buffer marked clear is.
bool inputIsSilent (const juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return true;
    for (int c = 0; c < channels; ++c)
    {
        const auto* data = reinterpret_cast<const std::uint32_t*> (buffer.getReadPointer (c));
        std::uint32_t any = 0;
        for (int i = 0; i < numSamples; ++i)
            any |= data[i];
        if (any != 0)
            return false;
    }
    return true;
}
} // namespace

const float VondFilter::vowelFrequencies[numVowels][numFormants] = {
    { 800.0f, 1150.0f, 2900.0f, 3900.0f },
    { 400.0f, 1700.0f, 2600.0f, 3200.0f },
    { 350.0f, 2000.0f, 2850.0f, 3600.0f },
    { 450.0f, 800.0f, 2830.0f, 3800.0f },
    { 325.0f, 700.0f, 2530.0f, 3500.0f },
};

VondFilter::VondFilter() = default;

void VondFilter::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    stage1.prepare (sampleRate);
    stage2.prepare (sampleRate);
    for (auto& f : formants)
    {
        f.prepare (sampleRate);
        // The formants stay band-pass: process only sets their cutoff and resonance, whereas
        // stage1 and stage2 get their type anew in each block that uses them.
        f.setType (1);
    }

    // The longest delay the comb can ask for is sampleRate / 22, about 2182 samples at 48 kHz, so
    // the read position stays well inside the line.
    const auto length = (size_t) std::ceil (sampleRate * 0.25) + 8;   // 12008 at 48 kHz
    combLeft.assign (length, 0.0f);
    combRight.assign (length, 0.0f);
    reset();
}

void VondFilter::reset() noexcept
{
    stage1.reset();
    stage2.reset();
    for (auto& f : formants)
        f.reset();
    std::fill (combLeft.begin(), combLeft.end(), 0.0f);
    std::fill (combRight.begin(), combRight.end(), 0.0f);
    combWriteIndex = 0;
    combFeedbackState[0] = combFeedbackState[1] = 0.0f;
    smoothedDelay = 0.0f;
    envelopeLevel = 0.0f;
    // With this false, the next process call sets the delay straight to its target instead of
    // gliding up from 0.
    delayInitialised = false;
    combSilent = false;
    combQuietSamples = 0;
}

bool VondFilter::combBufferIsZero (int channels) const noexcept
{
    if (channels <= 0)
        return true;
    auto zero = [] (const std::vector<float>& line) {
        return std::all_of (line.begin(), line.end(), [] (float v) { return isPositiveZero (v); });
    };
    return zero (combLeft) && (channels < 2 || zero (combRight));
}

bool VondFilter::stateIsZero (int mode, bool twoStages, int channels) noexcept
{
    if (mode <= 3)
        return stage1.stateIsPositiveZero() && (! twoStages || stage2.stateIsPositiveZero());

    if (mode == 5)
        return std::all_of (formants.begin(), formants.end(), [] (const VondSVF& f) { return f.stateIsPositiveZero(); });

    for (int c = 0; c < channels; ++c)
        if (! isPositiveZero (combFeedbackState[c]))
            return false;
    // Scanning whole lines is costly, so a zero result is remembered until process is about to run
    // the comb again. Other modes do not touch the lines, so it holds across them.
    if (! combSilent)
        combSilent = combBufferIsZero (channels);
    return combSilent;
}

void VondFilter::flushDecayedState (int mode, bool twoStages) noexcept
{
    // The filters decay at different rates: one of them reaches the denormal range while another
    // is still above 1e-10, so each is flushed on its own first.
    stage1.flushTiny();
    stage2.flushTiny();
    for (auto& f : formants)
        f.flushTiny();

    if (mode <= 3)
    {
        // The stages are cleared only together: while stage1 still rings it feeds stage2, so
        // zeroing one alone would not give the all-zero state the short cut needs.
        if (stage1.isDecayedBelow() && (! twoStages || stage2.isDecayedBelow()))
        {
            stage1.reset();
            if (twoStages)
                stage2.reset();
        }
    }
    else if (mode == 5)
    {
        if (std::all_of (formants.begin(), formants.end(), [] (const VondSVF& f) { return f.isDecayedBelow(); }))
            for (auto& f : formants)
                f.reset();
    }
}

void VondFilter::advanceIdleComb (int numSamples, float targetDelay, float a) noexcept
{
    // Repeats the recurrence of the comb loop sample by sample, so a glide carries on through
    // silence at the same pace.
    for (int i = 0; i < numSamples; ++i)
        smoothedDelay = a >= 0.99999899f ? targetDelay : smoothedDelay + (targetDelay - smoothedDelay) * a;
    const int length = (int) combLeft.size();
    if (length > 0)
        combWriteIndex = (int) (((long long) combWriteIndex + numSamples) % length);
}

void VondFilter::process (juce::AudioBuffer<float>& buffer, const Parameters& p, float midiNote) noexcept
{
    const int N = buffer.getNumSamples();
    if (N < 1 || combLeft.empty())
        return;
    const int C = std::min (buffer.getNumChannels(), 2);
    const int m = std::clamp (p.mode, 0, 5);
    const bool twoStages = p.slope > 0;

    // Block setup.
    const float D = std::pow (10.0f, std::clamp (p.drive, 0.0f, 24.0f) * 0.05f);
    const float b = std::clamp (p.bias, -1.0f, 1.0f);

    float blockPeak = 0.0f;
    for (int c = 0; c < C; ++c)
        blockPeak = std::max (blockPeak, buffer.getMagnitude (c, 0, N));
    // Rises at once and keeps 92 percent per block when falling: a peak of 1 is down to about 0.51
    // after eight silent blocks. Updating ahead of the silence test lets it fall even while
    // nothing is filtered.
    envelopeLevel = std::max (envelopeLevel * 0.92f, blockPeak);

    const float k = std::clamp (p.keyTrack, 0.0f, 1.0f) * (midiNote - 60.0f) / 12.0f;
    const auto sr = (float) sampleRate;

    if (m <= 3)
    {
        // The notch uses the band-pass type, because its loop subtracts the band-pass output from
        // the shaped input.
        const int filterType = m == 0 ? 0 : (m == 2 ? 2 : 1);
        stage1.setType (filterType);
        stage2.setType (filterType);
        // Envelope and key tracking add up in octaves: a level of 0.5 with envelope at 1 raises
        // the cutoff by 2.5 octaves. The ceiling of 0.45 times the rate keeps the tangent in
        // VondSVF finite.
        const float f = std::clamp (p.cutoff * std::exp2 (envelopeLevel * p.envelope * 5.0f + k), 20.0f, 0.45f * sr);
        const float q = std::clamp (std::abs (b) * 0.1f + p.resonance, 0.1f, 1.0f);
        stage1.setCutoff (f);
        stage1.setResonance (q);
        // Bias pulls the stages apart: at 1 the second sits 8 percent higher with 12 percent less
        // resonance. Even from the ceiling this gives 0.486 of the rate, still below the half
        // where the tangent has its pole.
        stage2.setCutoff (f * std::clamp (1.0f + 0.08f * b, 0.85f, 1.15f));
        stage2.setResonance (std::clamp ((1.0f - 0.12f * b) * q, 0.1f, 1.0f));
    }
    else if (m == 5)
    {
        // Morph 0.375 gives u = 1.5, so rows 1 and 2 mix half and half and the first formant lands
        // on 375 Hz. At morph 1, i and j are both 4 and t is 0, which keeps the lookup inside the
        // table.
        const float u = std::clamp (p.morph, 0.0f, 1.0f) * 4.0f;
        const int i = std::clamp ((int) u, 0, 4);
        const int j = std::clamp ((int) u, 0, 3) + 1;
        const float t = u - (float) i;
        float F[numFormants];
        for (int n = 0; n < numFormants; ++n)
            F[n] = vowelFrequencies[i][n] + (vowelFrequencies[j][n] - vowelFrequencies[i][n]) * t;

        const float s = std::clamp (p.spread, 0.5f, 2.0f);
        // Maps resonance 0.1..1 to a Q of 1.8..9; the default 0.25 gives 3.
        const float Q0 = p.resonance < 0.1f ? 1.8f : (std::min (p.resonance, 1.0f) - 0.1f) * 7.2f / 0.9f + 1.8f;
        const float fMax = 0.4f * sr;
        const float rootS = std::sqrt (s);
        const float cutoffs[numFormants] = { F[0] / rootS, F[1] * rootS, F[2] * (0.88f + 0.24f * (s - 0.5f) / 1.5f),
                                             F[3] * (0.92f + 0.25999993f * (s - 0.5f) / 1.5f) };
        const float resonances[numFormants] = { (0.92f + 0.05f * b) * Q0, (1.0f - 0.05f * b) * Q0, 1.06f * Q0, 1.1f * Q0 };
        const float limits[numFormants] = { 9.0f, 9.5f, 10.0f, 10.5f };
        for (int n = 0; n < numFormants; ++n)
        {
            formants[(size_t) n].setCutoff (std::clamp (cutoffs[n], 80.0f, fMax));
            formants[(size_t) n].setResonance (std::clamp (resonances[n], 1.4f, limits[n]));
        }
    }

    // Comb quantities are kept current in every mode.
    const float floorHz = std::clamp (p.tuneFloor, 22.0f, 35.0f);
    const float fc = std::clamp (p.tune * std::exp2 (k), floorHz, 8000.0f);
    const float T = sr / fc;
    if (! delayInitialised)
    {
        smoothedDelay = T;
        delayInitialised = true;
    }
    const float w = std::clamp (p.mix, 0.0f, 1.0f);
    const float r = std::clamp (p.clickReduction * 0.01f, 0.0f, 1.0f);
    const float tauMs = 80.0f * r * r;
    // One-pole coefficient of the delay glide. Click reduction 50 gives a time constant of 20 ms,
    // so a is about 0.00104 at 48 kHz; 0 gives a = 1, a jump to the target.
    const float a = tauMs <= 0.001f ? 1.0f : 1.0f - std::exp (-1.0f / (sr * tauMs * 0.001f));
    const float F = std::clamp (p.feedback, -0.985f, 0.985f);
    const float d = std::clamp (0.985f * p.damping, 0.0f, 0.995f);

    // Silence short cut.
    const bool silent = C == 0 || inputIsSilent (buffer, C, N);
    if (silent && stateIsZero (m, twoStages, C))
    {
        if (m == 4)
            advanceIdleComb (N, T, a);
        return;
    }
    if (m == 4)
        combSilent = false;

    // Write pointers are fetched only after the silence test, because getWritePointer drops the
    // buffer's cleared mark; the early return leaves that mark standing.
    const float dryShare = 1.0f - w;
    float* channelData[2] {};
    for (int c = 0; c < C; ++c)
        channelData[c] = buffer.getWritePointer (c);

    // At mix 0 the dry sample comes back unchanged while the filter still runs, so its state is
    // current when the mix is raised.
    auto blendOut = [w, dryShare] (float y, float x) { return w > 0.0f ? y * w + x * dryShare : x; };
    // The squared term bends both signs the same way: with D = 1 and bias 1, 0.5 becomes 0.53 and
    // -0.5 becomes -0.47 ahead of the tanh.
    auto shape = [D, b] (float x) { return VondFast::tanh (x * D + b * x * x * 0.12f); };

    if (m <= 2)
    {
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < N; ++i)
            {
                const float x = channelData[c][i];
                float o = stage1.processSample (c, shape (x));
                if (twoStages)
                    o = stage2.processSample (c, o);
                channelData[c][i] = blendOut (VondFast::tanh (o), x);
            }
    }
    else if (m == 3)
    {
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < N; ++i)
            {
                const float x = channelData[c][i];
                const float v = shape (x);
                float o = v - stage1.processSample (c, v);
                if (twoStages)
                    o = o - stage2.processSample (c, o);
                channelData[c][i] = blendOut (VondFast::tanh (o), x);
            }
    }
    else if (m == 5)
    {
        const float g1 = 1.0f + 0.22f * b;
        const float g2 = 0.9f - 0.22f * b;
        const float n = std::max (std::sqrt (g1 * g1 + g2 * g2 + 0.2304f + 0.0484f), 0.5f);
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < N; ++i)
            {
                const float x = channelData[c][i];
                const float v = shape (x);
                const float b1 = formants[0].processSample (c, v);
                const float b2 = formants[1].processSample (c, v);
                const float b3 = formants[2].processSample (c, v);
                const float b4 = formants[3].processSample (c, v);
                const float y = VondFast::tanh ((g1 * b1 + g2 * b2 + 0.48f * b3 + 0.22f * b4) / n * 1.12f + 0.06f * v);
                channelData[c][i] = blendOut (y, x);
            }
    }
    else
    {
        const int L = (int) combLeft.size();
        float* lines[2] = { combLeft.data(), combRight.data() };
        const float outputGain = 0.55f * (1.0f + p.resonance);
        float largestWrite = 0.0f;
        for (int i = 0; i < N; ++i)
        {
            smoothedDelay = a >= 0.99999899f ? T : smoothedDelay + (T - smoothedDelay) * a;
            float P = (float) combWriteIndex - smoothedDelay;
            // The tap trails the write index and wraps at the start of the line. A tiny negative P
            // plus L can round to L itself, which the modulo on whole then turns into index 0.
            while (P < 0.0f)
                P += (float) L;
            const int whole = (int) P;
            const int i0 = whole % L;
            const int i1 = (i0 + 1) % L;
            const float t = P - (float) whole;

            for (int c = 0; c < C; ++c)
            {
                float* line = lines[c];
                const float x = channelData[c][i];
                const float v = shape (x);
                const float z = line[i0] + (line[i1] - line[i0]) * t;
                float& e = combFeedbackState[c];
                // One-pole low-pass inside the loop: a larger d keeps more of the old value and
                // darkens each pass. z was read before this sample's write, so the loop carries
                // only earlier output.
                e = e * d + z * (1.0f - d);
                const float written = VondFast::tanh (e * F + v);
                line[combWriteIndex] = written;
                largestWrite = std::max (largestWrite, std::abs (written));
                channelData[c][i] = blendOut (VondFast::tanh (z * outputGain + v), x);
            }
            combWriteIndex = (combWriteIndex + 1) % L;
        }

        // The loop can settle on the smallest denormal (e * d + z * (1 - d) == z), so once a
        // whole line length of silence has written nothing above 1e-10 the comb is cleared.
        combQuietSamples = silent && largestWrite < 1.0e-10f ? combQuietSamples + N : 0;
        // The count grows by whole blocks: with 512 samples, a line of 12008 is covered after 24.
        // combFeedbackState is cleared too, because stateIsZero also requires it to be zero.
        if (combQuietSamples >= L)
        {
            for (int c = 0; c < C; ++c)
            {
                std::fill (lines[c], lines[c] + L, 0.0f);
                combFeedbackState[c] = 0.0f;
            }
            combQuietSamples = 0;
        }
    }

    if (silent)
        flushDecayedState (m, twoStages);
}
