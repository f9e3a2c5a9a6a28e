/*
 * Records the input into one bank while an engine plays the previous cycle from the other, then
 * swaps the two when the cycle is full. process reads the parameters once per block, and for every
 * sample runs the selected engine, fades between engines or in from dry where needed, mixes, and
 * records the dry input last. The hard engine maps warped time slots to equal source slices; the
 * granular one maps cycle time back through the inverse warp to place its grains. Both share the
 * playback bank, the cycle position, the curve and the random generator. prepare must allocate the
 * banks first, as process returns early without them.
 */
#include "dsp/effects/TimeSlicerEffect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VondSlotDSP
{
namespace
{
constexpr double ln32 = 3.4657359027997265;

int nearest (float v) noexcept { return (int) std::nearbyint (v); }

// Expects x in 0..1, so callers clamp first. The slope is zero at both ends, which avoids a corner
// where a fade starts or stops.
float smoothstep (float x) noexcept { return (3.0f - 2.0f * x) * x * x; }

// 5 ms in samples, at least 9.
int fadeSamples (double sampleRate) noexcept
{
    const int f = (int) std::trunc (sampleRate * 0.005);
    return f < 9 ? 8 : f;
}
} // namespace

const TimeSlicerEffect::WindowTables& TimeSlicerEffect::windowTables()
{
    // A function-local static is initialised once even with several threads. prepare makes the
    // first call, so process only follows a stored pointer.
    static const WindowTables tables = [] {
        WindowTables t {};
        for (int i = 0; i < windowSize; ++i)
        {
            // Dividing by 2047, the last index, puts the window's end exactly on the final entry.
            const double x = i / 2047.0;
            t.table[0][i] = (float) (0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * x));
            t.table[1][i] = (float) (1.0 - std::abs (2.0 * x - 1.0));
            t.table[2][i] = (float) std::sin (juce::MathConstants<double>::pi * x);
        }
        return t;
    }();
    return tables;
}

// Bends a 0..1 fraction exponentially and keeps 0 and 1 in place. With c = -1 and x = 0.5 the
// result is (sqrt(32) - 1) / 31, about 0.15, so the first half of the slices takes 15 % of the
// cycle and later slices get longer. With c = 1 it mirrors to about 0.85.
double TimeSlicerEffect::warp (double x, float c) noexcept
{
    const double h = (c < -1.0f || c > 1.0f) ? 1.0 : std::abs ((double) c);
    // A curve this close to zero would divide zero by almost zero, so the warp becomes a straight
    // line.
    if (h < 1e-7)
        return x;
    const double D = h * ln32;
    const double W = std::expm1 (D);
    return c < 0.0f ? std::expm1 (x * D) / W : 1.0 - std::expm1 ((1.0 - x) * D) / W;
}

// Solves warp for x with the same h, D and W. Both functions must change together, or grains would
// stop following the timing the slices use.
double TimeSlicerEffect::inverseWarp (double t, float c) noexcept
{
    const double h = (c < -1.0f || c > 1.0f) ? 1.0 : std::abs ((double) c);
    if (h < 1e-7)
        return t;
    const double D = h * ln32;
    const double W = std::expm1 (D);
    return c < 0.0f ? std::log1p (t * W) / D : 1.0 - std::log1p ((1.0 - t) * W) / D;
}

void TimeSlicerEffect::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    // Each channel holds 25 seconds plus a small margin, 1200016 samples at 48 kHz. process caps
    // the cycle length below this.
    bufferLength = (int) std::ceil (sampleRate * 25.0) + 16;
    for (auto& bank : banks)
        for (auto& channel : bank)
            channel.assign ((size_t) bufferLength, 0.0f);
    windows = &windowTables();
    reset();
}

// The banks keep their old audio, but cycleReady = false keeps it from being played until a new
// cycle is recorded. An engineMode of -1 lets the first block choose an engine without a
// crossfade.
void TimeSlicerEffect::reset()
{
    recordBank = 0;
    playBank = 1;
    curve = 0.0f;
    recordIndex = cyclePosition = cycleLength = playLength = 0;
    cycleReady = false;
    currentSlice = -1;
    sourceSlice = 0;
    sliceJitter = 0.0;
    sliceSpeed = 1.0;
    boundsSlices = boundsLength = 0;
    boundsCurve = 99.0f;
    activeGrains = grainCountdown = 0;
    engineMode = previousEngine = -1;
    engineFadeRemaining = 0;
    engineFadeLength = 1;
    startFadeRemaining = 0;
}

void TimeSlicerEffect::processHardSample (float& left, float& right, float pitch, float jitter, int n,
                                          float probability, float gate, float crossfade)
{
    // The bounds are rebuilt only when something they depend on changes. Dropping currentSlice
    // then forces a new slice choice, since the old index may not fit the new grid.
    if (n != boundsSlices || cycleLength != boundsLength || std::abs (curve - boundsCurve) > 1e-7f)
    {
        boundsSlices = n;
        boundsLength = cycleLength;
        boundsCurve = curve;
        for (int k = 0; k <= n; ++k)
            sliceBounds[k] = warp (std::min ((double) k / n, 1.0), curve) * cycleLength;
        // The end points are pinned so that rounding in the warp cannot leave a gap at either edge
        // of the cycle.
        sliceBounds[0] = 0.0;
        sliceBounds[n] = cycleLength;
        currentSlice = -1;
    }

    int v = n - 1;
    // The position only moves forward within a cycle, so the search can resume at the current
    // slice. If no bound lies above it, the last slice stands.
    for (int k = std::max (currentSlice, 0); k < n; ++k)
        if (cyclePosition < sliceBounds[k + 1])
        {
            v = k;
            break;
        }

    // Source slices are equal parts of the recorded cycle; only the slots they are played in are
    // warped.
    const double S = (double) playLength / n;

    if (v != currentSlice)
    {
        currentSlice = v;
        // The choices are made once per slot and held. A jump may also land on the slice's own
        // source.
        if (probability > randomState.nextUnit())
            sourceSlice = (int) (((std::uint64_t) n * randomState.nextUnsigned()) >> 32);
        else
            sourceSlice = v;
        sliceJitter = jitter * (2.0 * randomState.nextUnit() - 1.0) * S * 0.45;
        // Transposition grows from none on the first slice to the full pitch on the last: pitch 12
        // with 5 slices gives slice 2 a factor of 2^0.5, about 1.41. The caller's minimum of 2
        // slices keeps n - 1 above zero.
        sliceSpeed = std::pow (2.0, pitch * ((double) v / (n - 1)) / 12.0);
    }

    const double p = cyclePosition - sliceBounds[v];
    // Sound stops at whichever comes first: the source slice running out at this speed, or the
    // gated part of the slot ending.
    const double A = std::min (S / std::max (sliceSpeed, 1e-5), gate * std::max (sliceBounds[v + 1] - sliceBounds[v], 1.0));
    if (p < 0.0 || p >= A)
    {
        left = right = 0.0f;
        return;
    }

    const double r = std::clamp (sliceSpeed * p + sourceSlice * S + sliceJitter, 0.0, (double) (playLength - 1));
    const int i = (int) r;
    const int i2 = std::min (i + 1, playLength - 1);
    const auto frac = (float) (r - i);
    const auto& bankL = banks[playBank][0];
    const auto& bankR = banks[playBank][1];
    const float l = bankL[(size_t) i] + (bankL[(size_t) i2] - bankL[(size_t) i]) * frac;
    const float rr = bankR[(size_t) i] + (bankR[(size_t) i2] - bankR[(size_t) i]) * frac;

    // Fade length at each end, at least 1.5 ms unless 45 % of the sounding part is shorter. With S
    // = 6000, A = 3000 and crossfade 0.5 it is 0.5 * 1350 = 675 samples. Staying under half of A
    // keeps the two fades from overlapping.
    const double f = std::max (1.0, std::min (0.45 * A, std::max (sampleRate * 0.0015, crossfade * std::min (0.45 * S, 0.45 * A))));
    const auto g = smoothstep ((float) std::min (std::clamp ((A - p) / f, 0.0, 1.0), std::min (p / f, 1.0)));
    left = l * g;
    right = rr * g;
}

void TimeSlicerEffect::processGranularSample (float& left, float& right, float pitch, float jitter, float spread,
                                              int grainSamples, int spacing, int window)
{
    // Starts a grain on the first call after a clear, then exactly every spacing samples.
    if (grainCountdown-- <= 1)
    {
        grainCountdown = spacing;

        int slot = 0;
        if (activeGrains < maxGrains)
            slot = activeGrains++;
        else
            for (int g = 1; g < maxGrains; ++g)
                if (grains[g].age > grains[slot].age)
                    slot = g;

        const double t = std::clamp ((double) cyclePosition / std::max (cycleLength, 1), 0.0, 1.0);
        // Converts elapsed time into a source position, so grains pass through the recording at
        // the warped pace.
        const double q = inverseWarp (t, curve);
        auto& grain = grains[slot];
        grain.speed = std::pow (2.0, pitch * t / 12.0);
        const double u1 = randomState.nextUnit();
        const double u2 = randomState.nextUnit();
        grain.age = 0;
        grain.length = grainSamples;
        grain.windowStep = 2047.0f / (float) (grainSamples - 1);
        const double P = playLength < 3 ? 1.0 : (double) (playLength - 1);
        // Half the grain's source span is subtracted so that its middle, not its start, falls on
        // the warped position. Jitter moves it by up to 1.5 grain lengths.
        grain.position = jitter * (2.0 * u1 - 1.0) * grainSamples * 1.5 + P * q - 0.5 * grainSamples * grain.speed;
        const auto d = (float) (spread * (2.0 * u2 - 1.0));
        // The squares of the two gains add up to 1, which holds the power steady across the pan
        // range; d = 0 gives 0.707 on both sides.
        grain.gainLeft = std::sqrt ((1.0f - d) * 0.5f);
        grain.gainRight = std::sqrt ((1.0f + d) * 0.5f);
    }

    const float* table = windows != nullptr ? windows->table[window == 2 ? 2 : 0] : nullptr;
    const bool triangle = window == 1 || table == nullptr;
    const float* bankL = banks[playBank][0].data();
    const float* bankR = banks[playBank][1].data();
    const int length = playLength;
    const double lastIndex = (double) (length - 1);
    const bool readable = length >= 2;

    float sumL = 0.0f, sumR = 0.0f, weight = 0.0f;
    for (int g = 0, active = activeGrains; g < active;)
    {
        auto& grain = grains[g];
        // Expired grains are removed by swapping, so g must not advance here or the moved grain
        // would miss this sample.
        if (grain.age >= grain.length)
        {
            grain = grains[--active]; // the last active grain takes this place and is visited next
            activeGrains = active;
            continue;
        }

        const float x = std::clamp ((float) grain.age * grain.windowStep, 0.0f, 2047.0f);
        float w;
        if (triangle)
        {
            w = 1.0f - std::abs (2.0f * x / 2047.0f - 1.0f);
        }
        else
        {
            const int i = (int) x;
            const int i2 = std::min (i + 1, 2047);
            w = table[i] + (table[i2] - table[i]) * (x - (float) i);
        }

        const double position = grain.position;
        // A grain outside the recording adds no sound but still counts in the weight, so the
        // output drops there instead of being boosted.
        if (readable && position >= 0.0 && position <= lastIndex)
        {
            const int i = (int) position;
            const int i2 = std::min (i + 1, length - 1);
            const auto frac = (float) (position - i);
            sumL += grain.gainLeft * w * (bankL[i] + (bankL[i2] - bankL[i]) * frac);
            sumR += grain.gainRight * w * (bankR[i] + (bankR[i2] - bankR[i]) * frac);
        }

        weight += w * 0.70710677f;
        grain.position = position + grain.speed;
        ++grain.age;
        ++g;
    }

    // Dividing by the summed windows evens out the level for any overlap. A single centred grain
    // comes out at source level, its window cancelled, so the window shape matters only where
    // grains overlap.
    if (weight > 0.0001f)
    {
        left = sumL / weight;
        right = sumR / weight;
    }
    else
    {
        left = right = 0.0f;
    }

    // Fades to zero at both ends of the cycle, over 6 ms or a tenth of the cycle if shorter. This
    // covers the cut when all grains are dropped at the swap.
    const double e = std::min ((double) (cycleLength - 1 - cyclePosition), (double) cyclePosition)
                   / std::max (1.0, std::min (0.1 * cycleLength, 0.006 * sampleRate));
    const float fade = smoothstep ((float) std::clamp (e, 0.0, 1.0));
    left *= fade;
    right *= fade;
}

void TimeSlicerEffect::runEngine (int engine, float& left, float& right)
{
    if (engine == 1)
        processGranularSample (left, right, block.pitch, block.jitter, block.spread, block.grainSamples, block.spacing, block.window);
    else
        processHardSample (left, right, block.pitch, block.jitter, block.slices, block.probability, block.gate, block.crossfade);
}

void TimeSlicerEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (bufferLength < 32 || numSamples <= 0 || numChannels <= 0)
        return;

    const double beatSeconds = 60.0 / guardedBpm (context.bpm);
    const int division = std::clamp (nearest (raw (divisionParameter)), 0, 3);
    // A new tempo or division waits for the next cycle change, except before the first cycle. At
    // 120 BPM, 48 kHz and 4 beats the length is 96000 samples.
    const int nextCycleLength = (int) std::clamp (std::llround (sampleRate * beatSeconds * beats[division]),
                                                  32LL, (long long) bufferLength - 8);
    if (cycleLength < 1)
        cycleLength = nextCycleLength;

    const int selected = nearest (raw (engineParameter)) >= 1 ? 1 : 0;
    if (selected != engineMode)
    {
        previousEngine = engineMode;
        engineFadeLength = fadeSamples (sampleRate);
        // There is nothing to fade from until an engine has been selected and a cycle is playing.
        // The incoming engine is cleared below so that it starts fresh.
        engineFadeRemaining = (previousEngine >= 0 && cycleReady) ? engineFadeLength : 0;
        if (selected == 0)
            currentSlice = -1;
        else
            grainCountdown = activeGrains = 0;
        engineMode = selected;
    }

    const float mix = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    const float decelAccel = std::clamp (mod (context, decelAccelParameter), -1.0f, 1.0f);
    block.pitch = std::clamp (mod (context, pitchParameter), -24.0f, 24.0f);
    block.jitter = std::clamp (mod (context, jitterParameter), 0.0f, 1.0f);

    const int n = nearest (mod (context, slicesParameter));
    block.slices = n < 3 ? 2 : std::min (n, maxSlices);
    // The jump chance never falls below 5 %: even at 0 some slices jump.
    block.probability = std::clamp (mod (context, probabilityParameter), 0.05f, 1.0f);
    block.gate = std::clamp (mod (context, gateParameter), 0.05f, 1.0f);
    block.crossfade = std::clamp (mod (context, crossfadeParameter), 0.0f, 1.0f);

    const int grainSamples = (int) std::trunc (std::clamp (mod (context, grainSizeParameter), 5.0f, 120.0f) * 0.001 * sampleRate);
    block.grainSamples = grainSamples < 9 ? 8 : grainSamples;
    const float overlap = mod (context, overlapParameter);
    // Overlap 0.75 on a 2400-sample grain starts a new one every 600 samples. The 0.95 cap limits
    // steady overlap to about 20 grains.
    const double k = overlap < 0.0f ? 1.0 : 1.0 - std::min ((double) overlap, 0.95);
    const int spacing = (int) std::trunc (k * block.grainSamples);
    block.spacing = spacing < 9 ? 8 : spacing;
    block.spread = std::clamp (mod (context, stereoSpreadParameter), 0.0f, 1.0f);
    block.window = std::clamp (nearest (raw (windowParameter)), 0, 2);

    const int F = fadeSamples (sampleRate);
    float* channelL = buffer.getWritePointer (0);
    float* channelR = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = channelL[i];
        const float dryR = channelR != nullptr ? channelR[i] : dryL;

        // At zero mix the engines and their fades stand still, but recording and the cycle clock
        // below keep running, so a raised mix finds a current cycle.
        if (mix > 0.000001f)
        {
            float wetL = dryL, wetR = dryR;
            if (cycleReady && playLength > 2 && cycleLength > 2)
            {
                runEngine (engineMode, wetL, wetR);

                if (engineFadeRemaining > 0 && previousEngine >= 0)
                {
                    float oldL = dryL, oldR = dryR;
                    runEngine (previousEngine, oldL, oldR);
                    const float s = smoothstep (1.0f - (float) (engineFadeRemaining - 1) / (float) engineFadeLength);
                    wetL = oldL + (wetL - oldL) * s;
                    wetR = oldR + (wetR - oldR) * s;
                    if (--engineFadeRemaining == 0)
                        previousEngine = -1;
                }

                if (startFadeRemaining > 0)
                {
                    const float s = smoothstep (std::clamp (1.0f - (float) (startFadeRemaining - 1) / (float) F, 0.0f, 1.0f));
                    wetL = dryL + (wetL - dryL) * s;
                    wetR = dryR + (wetR - dryR) * s;
                    --startFadeRemaining;
                }
            }

            channelL[i] = dryL + (wetL - dryL) * mix;
            if (channelR != nullptr)
                channelR[i] = dryR + (wetR - dryR) * mix;
        }

        if (recordIndex < bufferLength)
        {
            banks[recordBank][0][(size_t) recordIndex] = dryL;
            banks[recordBank][1][(size_t) recordIndex] = dryR;
        }
        ++recordIndex;
        ++cyclePosition;

        // Swaps the banks. The new cycle may differ in length from the one now played; both
        // engines cope by scaling through playLength. The curve is fixed here so that slice bounds
        // do not move mid-cycle, and a boundsSlices of 0 never matches a real count, which forces
        // a rebuild.
        if (recordIndex >= cycleLength || cyclePosition >= cycleLength)
        {
            if (! cycleReady)
                startFadeRemaining = F; // the first playback fades in from dry
            playBank = recordBank;
            playLength = cycleLength;
            cycleReady = true;
            recordBank = 1 - recordBank;
            recordIndex = cyclePosition = 0;
            cycleLength = nextCycleLength;
            curve = decelAccel;
            currentSlice = -1;
            boundsSlices = 0;
            activeGrains = grainCountdown = 0;
        }
    }
}
} // namespace VondSlotDSP
