/*
 * Turns one accepted trigger into a burst of repeats of the input that follows it. start fixes the
 * hit count, the onset of each hit and the capture length; renderSample then records the input,
 * plays the overlapping hits from that one recording and ends the burst. Sample position drives
 * both halves, and the hit tables are rebuilt lazily when marked stale. prepare must come first,
 * since it sizes the capture buffers.
 */
#include "dsp/engines/RatchetProcessor.h"

#include <algorithm>
#include <cmath>

#include "dsp/Effect.h"

namespace
{
// The interval of each SYNC division, in beats.
constexpr double divisionBeats[6] = { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 6.0, 1.0 / 4.0, 1.0 / 3.0, 1.0 / 2.0 };
} // namespace

RatchetProcessor::RatchetProcessor() = default;

void RatchetProcessor::prepare (double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1.0);
    // The buffer holds 0.15 s plus 8 samples while start caps a capture at 0.14 s, so at 48 kHz up
    // to 6720 samples go into about 7208.
    bufferSize = std::max ((int) std::ceil (sampleRate * 0.15), 120) + 8;
    captureLeft.assign ((size_t) bufferSize, 0.0f);
    captureRight.assign ((size_t) bufferSize, 0.0f);
    reset();
}

void RatchetProcessor::reset() noexcept
{
    captured = 0;
    capturing = active = false;
    position = 0;
    hitCount = captureLength = 0;
    firstLive = 0;
    lastStarted = -1;
    std::fill (std::begin (onsets), std::end (onsets), 0.0);
    // No hit count equals -1, so this forces a rebuild in the next active renderSample.
    tablesForHits = -1;
}

void RatchetProcessor::setProgression (float pitch, float pan) noexcept
{
    if (pitch != progressionPitch || pan != progressionPan)
    {
        progressionPitch = pitch;
        progressionPan = pan;
        tablesForHits = -1;
    }
}

void RatchetProcessor::updateHitTables() noexcept
{
    const int n = hitCount;
    for (int k = 0; k < std::max (n, 1); ++k)
    {
        // Progression starts with the first hit: 12 semitones over 4 hits gives 3, 6, 9 and 12. A
        // single hit takes the full amount.
        const float f = n >= 2 ? (float) (k + 1) / (float) n : 1.0f;
        readRatio[k] = std::pow (2.0, (double) (f * progressionPitch / 12.0f));
        const float pp = std::clamp (f * progressionPan, -1.0f, 1.0f);
        // The squared gains add up to 1, so power stays constant across the pan range; centre
        // gives 0.707 on both sides.
        gainLeft[k] = std::sqrt ((1.0f - pp) * 0.5f);
        gainRight[k] = std::sqrt ((1.0f + pp) * 0.5f);
    }
    tablesForHits = n;
}

void RatchetProcessor::start (const Parameters& p, double bpm) noexcept
{
    // A rejected attempt returns before any state changes, so a running burst plays on.
    const float u = effectRandom.nextUnit();
    if (u > std::clamp (p.probability, 0.0f, 1.0f))
        return;

    double interval;
    if (p.timing)
        interval = 60.0 / VondSlotDSP::guardedBpm (bpm) * divisionBeats[std::clamp (p.division, 0, 5)];
    else
        interval = std::clamp ((double) p.rate * 0.001, 0.005, 0.5);

    const double A = std::max (interval * sampleRate, 8.0);

    const int m = (p.countMultiplier == 4 || p.countMultiplier == 8) ? p.countMultiplier
                                                                     : (p.countMultiplier == 2 ? 2 : 1);
    const int n = std::min (std::clamp (p.count, 1, 16) * m, maxHits);
    hitCount = n;

    // A positive curve shortens the gaps: curve 1 with 5 hits scales them by 1, 0.84, 0.71 and
    // 0.59.
    const float k = std::clamp (-p.curve, -1.0f, 1.0f);
    std::fill (std::begin (onsets), std::end (onsets), 0.0);
    // The first hit waits one interval, which leaves time to record.
    onsets[0] = A;
    for (int j = 0; j + 1 < n; ++j)
    {
        const float exponent = k * (float) j / (float) (n - 1);
        onsets[j + 1] = onsets[j] + A * std::pow (2.0, (double) exponent);
    }

    // Stopping at 90 % of the interval completes the capture before the first hit, except where
    // the 64-sample minimum is longer; renderSample then stays silent until the capture is full.
    const int L = (int) std::min (std::trunc (A * 0.9), std::trunc (sampleRate * 0.14));
    captureLength = L < 64 ? 64 : std::min (L, std::max (bufferSize - 1, 64));

    captured = 0;
    capturing = active = true;
    position = 0;
    firstLive = 0;
    lastStarted = -1;
    tablesForHits = -1;
}

void RatchetProcessor::renderSample (float inL, float inR, float& sumL, float& sumR) noexcept
{
    sumL = sumR = 0.0f;

    if (capturing && captured < captureLength)
    {
        captureLeft[(size_t) captured] = inL;
        captureRight[(size_t) captured] = inR;
        if (++captured >= captureLength)
            capturing = false;
    }

    if (! active)
        return;

    if (tablesForHits != hitCount)
        updateHitTables();

    const int n = hitCount;
    const auto pos = (double) position;
    while (lastStarted + 1 < n && onsets[lastStarted + 1] <= pos)
        ++lastStarted;
    // Bounded by the number of hits: once the last hit has ended nothing sounds.
    while (firstLive < n && pos >= onsets[firstLive] + captureLength)
        ++firstLive;

    if (captured >= captureLength)
    {
        const int len = captureLength <= 0 ? 1 : std::min (bufferSize, captureLength);
        for (int k = firstLive; k <= lastStarted; ++k)
        {
            const double d = pos - onsets[k];
            if (d < 0.0 || d >= (double) captureLength)
                continue;

            // A ratio of 2 exhausts the recording in half the time; a ratio of 0.5 reaches only
            // its first half before the length test above ends the hit.
            const double dr = d * readRatio[k];
            if (dr >= (double) (captureLength - 1) || len <= 1)
                continue;

            const double x = std::clamp (dr, 0.0, (double) (len - 1));
            const int i = (int) x;
            const int i2 = std::min (i + 1, len - 1);
            const auto frac = (float) (x - i);
            const float l = captureLeft[(size_t) i] + (captureLeft[(size_t) i2] - captureLeft[(size_t) i]) * frac;
            const float r = captureRight[(size_t) i] + (captureRight[(size_t) i2] - captureRight[(size_t) i]) * frac;
            sumL += gainLeft[k] * l;
            sumR += gainRight[k] * r;
        }
    }

    ++position;
    if ((double) position > onsets[std::max (n, 1) - 1] + captureLength)
        capturing = active = false;
}
