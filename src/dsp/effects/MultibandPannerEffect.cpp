/*
 * Pans a block either as one mid/side pair or as three crossover bands that are tilted, panned and
 * summed again. Each block turns the parameters into targets, and the members glide towards them
 * sample by sample, whichever mode runs. The biquad sections keep their state between blocks,
 * while their coefficients are renewed at the start of each three-band block from crossover
 * frequencies that glide per block. Both modes share one pan step, which uses either a linear law
 * or a sine table fetched in prepare.
 */
#include "dsp/effects/MultibandPannerEffect.h"

#include "dsp/engines/DenormalFlush.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
int nearest (float v) noexcept { return (int) std::nearbyint (v); }

// Decibels to linear gain, with the bottom of the range treated as full mute: -59.9 or less gives
// 0, -6 gives about 0.501, and anything above 6 is held at about 1.995.
float dbGain (float v) noexcept
{
    return v <= -59.9f ? 0.0f : std::pow (10.0f, std::clamp (v, -60.0f, 6.0f) * 0.05f);
}

void glide (float& s, float target, float k) noexcept { s = target + (s - target) * k; }

// Section layout: per channel the low-mid crossover (LP, LP, HP, HP), then the mid-high crossover
// (LP, LP, HP, HP) for the left high, right high, left low and right low parts.
constexpr int lowMidBase (int channel) { return channel * 4; }
// Signals 0 to 3 start at 8, 12, 16 and 20, after the eight low-mid sections, so the last one ends
// at index 23 of the 24 sections.
constexpr int midHighBase (int signal) { return 8 + signal * 4; }
} // namespace

const MultibandPannerEffect::PanPair* MultibandPannerEffect::circularPanTable()
{
    // The function-local static is filled on the first call, which prepare makes, so process only
    // reads a finished table.
    static const std::array<PanPair, panTableSize> table = [] {
        std::array<PanPair, panTableSize> t {};
        for (int i = 0; i < panTableSize; ++i)
        {
            const double theta = i / 2047.0 * juce::MathConstants<double>::halfPi;
            t[(size_t) i] = { (float) std::sin (theta), (float) std::cos (theta) };
        }
        return t;
    }();
    return table.data();
}

void MultibandPannerEffect::panGains (float a, bool triangular, const PanPair* table, float& moved, float& kept) noexcept
{
    // The linear law keeps moved + kept at 1, while the table keeps the sum of their squares at
    // about 1. Without a table, as before prepare, the linear law is used for both settings.
    if (triangular || table == nullptr)
    {
        moved = a;
        kept = 1.0f - a;
        return;
    }
    const float x = a * 2047.0f;
    // Both indices stop at the last entry, so a = 1 reads entry 2047 twice with frac 0. For a =
    // 0.5, x is 1023.5 and both gains come out near 0.707.
    const int i = std::clamp ((int) x, 0, 2047);
    const int i2 = std::min (i + 1, 2047);
    const float frac = x - (float) i;
    moved = table[i].sine + (table[i2].sine - table[i].sine) * frac;
    kept = table[i].cosine + (table[i2].cosine - table[i].cosine) * frac;
}

void MultibandPannerEffect::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    panTable = circularPanTable();
    reset();
}

void MultibandPannerEffect::reset()
{
    // Only the filter memory is cleared; the coefficients can stay because a three-band block sets
    // them before it filters.
    for (auto& s : sections)
        s.s1 = s.s2 = 0.0f;
    crossovers[0] = 250.0f;
    crossovers[1] = 3500.0f;
    singlePan = 0.0f;
    midGain = sideGain = 1.0f;
    lowPan = midPan = highPan = msBalance = 0.0f;
}

void MultibandPannerEffect::setCrossover (int index, float frequency) noexcept
{
    // The upper limit keeps the tangent below its pole at half the sample rate; at 48000 Hz the
    // frequency stops at 21600.
    const double f = frequency < 10.0f ? 10.0 : std::min ((double) frequency, 0.45 * sampleRate);
    const double W = std::tan (juce::MathConstants<double>::pi * f / sampleRate);
    const double W2 = W * W;
    // Bilinear second-order Butterworth design. Two equal sections in series make one 24 dB/octave
    // Linkwitz-Riley slope, with each side 6 dB down at the crossover.
    const double Y = 1.0 / (1.0 + juce::MathConstants<double>::sqrt2 * W + W2);
    // The low-pass and high-pass have the same poles, so a1 and a2 serve all four sections and
    // only the b coefficients differ.
    const auto a1 = (float) (2.0 * (W2 - 1.0) * Y);
    const auto a2 = (float) ((1.0 - juce::MathConstants<double>::sqrt2 * W + W2) * Y);
    const auto lp0 = (float) (W2 * Y), lp1 = (float) (2.0 * W2 * Y);
    const auto hp0 = (float) Y, hp1 = (float) (-2.0 * Y);

    auto assign = [&] (int base) {
        for (int s = 0; s < 4; ++s)
        {
            auto& q = sections[base + s];
            const bool low = s < 2;
            q.b0 = low ? lp0 : hp0;
            q.b1 = low ? lp1 : hp1;
            q.b2 = low ? lp0 : hp0;
            q.a1 = a1;
            q.a2 = a2;
        }
    };

    // The low-mid split exists once per channel, but the mid-high one is needed four times,
    // because the low parts run through it too.
    if (index == 0)
        for (int c = 0; c < 2; ++c)
            assign (lowMidBase (c));
    else
        for (int s = 0; s < 4; ++s)
            assign (midHighBase (s));
}

void MultibandPannerEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();
    const float mix = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    // A dry mix leaves the buffer untouched and also freezes the glides and filter memory where
    // they are.
    if (numChannels <= 0 || mix <= 0.000001f)
        return;

    const bool threeBand = nearest (raw (modeParameter)) >= 1;
    const bool triangular = nearest (raw (panLawParameter)) >= 1;
    const float smooth = std::clamp (raw (smoothParameter), 0.0f, 250.0f);
    // Per-sample factor for a time constant in milliseconds: 20 ms at 48000 Hz is 960 samples, so
    // k is about 0.99896. Settings up to 0.01 ms give 0, which also avoids dividing by zero.
    const auto k = smooth <= 0.01f ? 0.0f : (float) std::exp (-1.0 / (smooth * sampleRate * 0.001));
    const float output = raw (outputParameter);
    const float trim = output <= -100.0f ? 0.0f : std::pow (10.0f, output * 0.05f);

    // Targets of the mode that is not running stay neutral, so its pans and gains drift back to
    // neutral meanwhile and a later switch glides in from wherever they have got to.
    float targetSinglePan = 0.0f, targetMidGain = 1.0f, targetSideGain = 1.0f;
    float targetLow = 0.0f, targetMid = 0.0f, targetHigh = 0.0f, targetBalance = 0.0f;

    if (! threeBand)
    {
        targetSinglePan = std::clamp (mod (context, panParameter), -1.0f, 1.0f);
        targetMidGain = dbGain (mod (context, midParameter));
        targetSideGain = dbGain (mod (context, sideParameter));
    }
    else
    {
        const float x1 = std::clamp (raw (lowMidXParameter), 80.0f, 2000.0f);
        // Keeps the upper crossover at least 100 Hz above the lower one: with x1 at 2000 and a
        // setting of 1000, x2 becomes 2100.
        const float x2 = std::max (std::clamp (raw (midHighXParameter), 1000.0f, 12000.0f), x1 + 100.0f);
        // The block length sits in the exponent, so the 30 ms glide takes the same time at any
        // block size. For 512 samples at 48000 Hz the factor is about 0.70.
        const auto blockGlide = (float) std::exp (-std::max (numSamples, 1) / (0.03 * sampleRate));
        glide (crossovers[0], x1, blockGlide);
        glide (crossovers[1], x2, blockGlide);
        setCrossover (0, crossovers[0]);
        setCrossover (1, crossovers[1]);

        targetLow = std::clamp (mod (context, lowPanParameter), -1.0f, 1.0f);
        targetMid = std::clamp (mod (context, midPanParameter), -1.0f, 1.0f);
        targetHigh = std::clamp (mod (context, highPanParameter), -1.0f, 1.0f);
        targetBalance = std::clamp (mod (context, msBalanceParameter), -1.0f, 1.0f);
    }

    // Moves the far channel's content into the near one by p.
    const auto pan = [this, triangular] (float& l, float& r, float p) {
        if (p == 0.0f)
            return;
        float m, c;
        panGains (std::abs (std::clamp (p, -1.0f, 1.0f)), triangular, panTable, m, c);
        // The receiving channel must be updated first, while the other still holds its full level.
        // With the linear law and p = 0.25, r gains a quarter of l and l keeps three quarters.
        if (p > 0.0f)
        {
            r += l * m;
            l *= c;
        }
        else
        {
            l += r * m;
            r *= c;
        }
    };

    float* channelL = buffer.getWritePointer (0);
    float* channelR = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        glide (singlePan, targetSinglePan, k);
        glide (midGain, targetMidGain, k);
        glide (sideGain, targetSideGain, k);
        glide (lowPan, targetLow, k);
        glide (midPan, targetMid, k);
        glide (highPan, targetHigh, k);
        glide (msBalance, targetBalance, k);

        const float L = channelL[i];
        // A mono buffer counts as equal left and right, so its side part is zero; the right result
        // is dropped at the end.
        const float R = channelR != nullptr ? channelR[i] : L;
        float left = 0.0f, right = 0.0f;

        if (! threeBand)
        {
            const float mid = (L + R) * 0.5f * midGain;
            const float side = (L - R) * 0.5f * sideGain;
            left = mid + side;
            right = mid - side;
            pan (left, right, singlePan);
            left *= trim;
            right *= trim;
        }
        else
        {
            float bands[3][2]; // [low, mid, high][channel]
            float hiParts[2], loParts[2];
            const float inputs[2] = { L, R };
            for (int c = 0; c < 2; ++c)
            {
                auto* s = sections + lowMidBase (c);
                loParts[c] = s[1].process (s[0].process (inputs[c]));
                hiParts[c] = s[3].process (s[2].process (inputs[c]));
            }
            for (int c = 0; c < 2; ++c)
            {
                auto* h = sections + midHighBase (c);
                bands[1][c] = h[1].process (h[0].process (hiParts[c]));
                bands[2][c] = h[3].process (h[2].process (hiParts[c]));
                // The low part passes through both halves of the mid-high crossover and is summed
                // again. That leaves its level alone but gives it the phase shift the other two
                // bands pick up, so the three add up without a dip around the low-mid crossover.
                auto* lo = sections + midHighBase (2 + c);
                bands[0][c] = lo[1].process (lo[0].process (loParts[c])) + lo[3].process (lo[2].process (loParts[c]));
            }

            const float b = msBalance;
            // Balance only attenuates: 0.5 halves mid and leaves side alone, -0.5 halves side and
            // leaves mid alone.
            const float gm = b < 0.0f ? 1.0f : 1.0f - b;
            const float gs = b < 0.0f ? 1.0f + b : 1.0f;
            const float pans[3] = { lowPan, midPan, highPan };
            for (int band = 0; band < 3; ++band)
            {
                const float mid = (bands[band][0] + bands[band][1]) * 0.5f * gm;
                const float side = (bands[band][0] - bands[band][1]) * 0.5f * gs;
                float l = mid + side, r = mid - side;
                pan (l, r, pans[band]);
                left += l;
                right += r;
            }
        }

        channelL[i] = L + (left - L) * mix;
        if (channelR != nullptr)
            channelR[i] = R + (right - R) * mix;
    }

    // In silence the crossover sections would settle on denormals, never reach zero and cost
    // many times a block of sound; a glide towards zero would end on one too.
    for (auto& s : sections)
    {
        s.s1 = VondFlush::tiny (s.s1);
        s.s2 = VondFlush::tiny (s.s2);
    }
    for (auto* g : { &singlePan, &midGain, &sideGain, &lowPan, &midPan, &highPan, &msBalance })
        *g = VondFlush::tiny (*g);
}
} // namespace VondSlotDSP
