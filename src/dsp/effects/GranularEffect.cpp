#include "dsp/effects/GranularEffect.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
constexpr double straightBeats[] = { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0 };

// A frozen grain reads cyclically inside the last freezeLength - 1 samples: [1, freezeLength).
double loopDelay (double delay, double offset, double window) noexcept
{
    double x = std::fmod (delay - offset - 1.0, window);
    if (x < 0.0)
        x += window;
    return x + 1.0;
}
} // namespace

double GranularEffect::divisionBeats (int index) noexcept
{
    index = std::clamp (index, 0, 23);
    const double beats = straightBeats[index % 8];
    if (index >= 16)
        return beats * 1.5;
    if (index >= 8)
        return beats * 2.0 / 3.0;
    return beats;
}

void GranularEffect::prepare (double newSampleRate, int)
{
    safeSampleRate = sampleRate = std::max (newSampleRate, 1.0);
    lines.prepare ((int) std::ceil (sampleRate * 37000.0 * 0.001) + 8);
    reset();
}

void GranularEffect::reset()
{
    lines.restart();
    for (auto& grain : grains)
        grain = {};
    spawnCountdown = 0;
    freezeOffset = 0.0;
    freezeLength = 0;
    frozen = false;
}

void GranularEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const float mix = mod (context, mixParameter);
    const bool sync = raw (timingParameter) >= 0.5f;
    const float attack = mod (context, attackParameter);
    const float grainHold = mod (context, grainHoldParameter);
    const float grainSpacing = mod (context, grainSpacingParameter);
    const float waveSpacing = mod (context, waveSpacingParameter);
    const float pitch = mod (context, pitchParameter);
    const float density = mod (context, densityParameter);
    const float speedFactor = mod (context, rateParameter);
    const float feedback = mod (context, feedbackParameter);
    const bool freezeOn = mod (context, freezeParameter) >= 0.5f;

    // Delay time in ms.
    double delayMs = 0.0;
    if (sync)
    {
        const double beatSeconds = 60.0 / guardedBpm (context.bpm);   // 3 s below 20 BPM
        const int index = std::clamp ((int) std::nearbyint (mod (context, divisionParameter)), 0, 23);
        delayMs = beatSeconds * divisionBeats (index) * 1000.0;
    }
    else
    {
        delayMs = mod (context, delayParameter);
    }

    // Freeze switches at block boundaries: the loop spans the delay, the wave spacing and one
    // grain, at least 128 samples, but never more than has been recorded.
    if (freezeOn != frozen)
    {
        freezeOffset = 0.0;
        int loop = 0;
        if (freezeOn)
        {
            loop = (int) std::ceil ((delayMs + waveSpacing + grainHold) * 0.001 * sampleRate);
            if (loop < 121)
                loop = 120;
            loop = std::min (loop + 8, lines.filled());
        }
        freezeLength = loop;
        frozen = freezeOn;
    }

    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() < 1)
        return;

    const double maxDelay = std::max ((double) lines.size() - 2.0, 1.0);
    auto holdDelay = [maxDelay] (double d) { return std::clamp (d, 1.0, maxDelay); };
    const double msToSamples = 0.001 * sampleRate;
    const double baseDelay = holdDelay (delayMs * msToSamples);
    const double rightDelay = holdDelay (waveSpacing * msToSamples + baseDelay);

    const int newLength = std::max ((int) (grainHold * msToSamples), 8);
    const int newRamp = std::max ((int) (attack * msToSamples), 1);
    const double newSpeed = std::exp2 ((double) pitch / 12.0) * speedFactor;
    int spawnInterval = (int) (grainSpacing * msToSamples / std::max (density, 0.1f));
    if (spawnInterval < 2)
        spawnInterval = 1;

    Settings settings;
    settings.baseDelay = baseDelay;
    settings.rightDelay = rightDelay;
    settings.maxDelay = maxDelay;
    settings.speed = newSpeed;
    settings.length = newLength;
    settings.ramp = newRamp;
    settings.spawnInterval = spawnInterval;
    settings.loopPlayable = frozen && freezeLength > 2;
    settings.window = (double) (freezeLength - 1);
    settings.feedback = feedback;
    settings.mix = mix;

    const bool stereoBuffer = buffer.getNumChannels() >= 2;
    float* left = buffer.getWritePointer (0);
    float* right = stereoBuffer ? buffer.getWritePointer (1) : nullptr;

    for (int start = 0; start < n; start += chunkSize)
    {
        const int count = std::min (chunkSize, n - start);
        float* l = left + start;
        float* r = right != nullptr ? right + start : nullptr;
        if (! processGrainMajor (l, r != nullptr ? r : l, r, count, settings))
            processSampleMajor (l, r != nullptr ? r : l, r, count, settings);
    }
}

// One sample at a time, every grain in turn: the general path, for chunks whose grains read
// audio written within the chunk.
void GranularEffect::processSampleMajor (float* left, const float* rightIn, float* right, int count, const Settings& s) noexcept
{
    auto holdDelay = [&s] (double d) { return std::clamp (d, 1.0, s.maxDelay); };

    int countdown = spawnCountdown;
    for (int i = 0; i < count; ++i)
    {

        if (countdown > 1)
        {
            --countdown;
        }
        else
        {
            for (auto& grain : grains)
            {
                if (! grain.active)
                {
                    grain = { true, s.baseDelay, s.rightDelay, s.speed, 0, s.length, s.ramp, 1.0f / (float) s.ramp };
                    break;
                }
            }
            countdown = s.spawnInterval;   // also when every grain is busy: that start is skipped
        }

        float sumL = 0.0f, sumR = 0.0f, weight = 0.0f;
        for (auto& grain : grains)
        {
            if (! grain.active)
                continue;

            const float q = envelope (grain);

            float tapL = 0.0f, tapR = 0.0f;
            if (! frozen)
            {
                // A grain faster than 1 runs towards the write position (slower ones away from
                // it); the read stays between 1 sample and the line length - 2.
                tapL = lines.readLeft (holdDelay (grain.leftDelay));
                tapR = lines.readRight (holdDelay (grain.rightDelay));
            }
            else if (s.loopPlayable)
            {
                tapL = lines.readLeft (loopDelay (grain.leftDelay, freezeOffset, s.window));
                tapR = lines.readRight (loopDelay (grain.rightDelay, freezeOffset, s.window));
            }

            sumL += tapL * q;
            sumR += tapR * q;
            weight += q;

            grain.leftDelay += 1.0 - grain.speed;
            grain.rightDelay += 1.0 - grain.speed;
            if (++grain.age >= grain.length)
                grain.active = false;
        }

        finishSample (left, rightIn, right, i, sumL, sumR, weight, s, true);
    }
    spawnCountdown = countdown;
}

// The same result grain by grain: first where each grain starts and ends in the chunk, then each
// grain's whole stretch (independent samples, no serial sum across grains), then the mix and the
// writes. Taken only when every read of the chunk reaches back past the audio the chunk writes,
// so reading before those writes reads the same samples.
bool GranularEffect::processGrainMajor (float* left, const float* rightIn, float* right, int count, const Settings& s) noexcept
{
    auto holdDelay = [&s] (double d) { return std::clamp (d, 1.0, s.maxDelay); };

    // Each grain's stretches in the chunk: the one carried over from the last chunk (if it was
    // active) first, then its new starts. A grain lasts at least 8 samples.
    struct Segment
    {
        int start;
        int end;     // one past the grain's last sample; may lie beyond the chunk
    };
    constexpr int maxSegments = chunkSize / 8 + 2;
    Segment segments[maxGrains][maxSegments];
    int segmentCount[maxGrains] {};
    bool carried[maxGrains] {};
    int ends[maxGrains] {};
    const Grain started { true, s.baseDelay, s.rightDelay, s.speed, 0, s.length, s.ramp, 1.0f / (float) s.ramp };
    auto grainAt = [&] (int g, int k) -> const Grain& { return k == 0 && carried[g] ? grains[g] : started; };

    for (int g = 0; g < maxGrains; ++g)
    {
        if (grains[g].active)
        {
            ends[g] = grains[g].length - grains[g].age;
            segments[g][0] = { 0, ends[g] };
            segmentCount[g] = 1;
            carried[g] = true;
        }
    }

    int countdown = spawnCountdown;
    for (int i = 0; i < count; ++i)
    {
        if (countdown > 1)
        {
            --countdown;
            continue;
        }
        for (int g = 0; g < maxGrains; ++g)
        {
            if (ends[g] <= i)
            {
                segments[g][segmentCount[g]++] = { i, i + s.length };
                ends[g] = i + s.length;
                break;
            }
        }
        countdown = s.spawnInterval;
    }

    if (! frozen)
    {
        // Reads at sample i must reach at least 2 samples behind the chunk's start (1 for the
        // interpolation, 1 of margin for the linear estimate of the delay's end).
        for (int g = 0; g < maxGrains; ++g)
        {
            for (int k = 0; k < segmentCount[g]; ++k)
            {
                const auto& segment = segments[g][k];
                const auto& grain = grainAt (g, k);
                const int last = std::min (segment.end, count) - 1;
                const double travel = (double) (last - segment.start) * (1.0 - grain.speed);
                const double reach = std::min ({ holdDelay (grain.leftDelay), holdDelay (grain.leftDelay + travel),
                                                 holdDelay (grain.rightDelay), holdDelay (grain.rightDelay + travel) });
                if (! (reach >= (double) (last + 3)))
                    return false;
            }
        }
    }

    double offsets[chunkSize];
    if (frozen && s.loopPlayable)
    {
        for (int i = 0; i < count; ++i)
        {
            offsets[i] = freezeOffset;
            freezeOffset += 1.0;
            if (freezeOffset >= s.window)
                freezeOffset -= s.window;
        }
    }

    float sumL[chunkSize] {}, sumR[chunkSize] {}, weight[chunkSize] {};
    for (int g = 0; g < maxGrains; ++g)
    {
        for (int k = 0; k < segmentCount[g]; ++k)
        {
            const auto& segment = segments[g][k];
            Grain grain = grainAt (g, k);
            const int stop = std::min (segment.end, count);

            // Inside the written audio for the whole stretch (with a sample of margin for the
            // linear estimate of the end), every read is the plain interpolated one.
            const double travel = (double) (stop - 1 - segment.start) * (1.0 - grain.speed);
            const double nearest = std::min ({ grain.leftDelay, grain.leftDelay + travel, grain.rightDelay, grain.rightDelay + travel });
            const double farthest = std::max ({ grain.leftDelay, grain.leftDelay + travel, grain.rightDelay, grain.rightDelay + travel });
            const int length = lines.size();
            if (! frozen && nearest >= 2.0 && farthest <= (double) std::min (length - 2, lines.filled()) - 1.0)
            {
                const float* lineL = lines.leftLine();
                const float* lineR = lines.rightLine();
                int w = lines.position() + segment.start;
                if (w >= length)
                    w %= length;
                for (int i = segment.start; i < stop; ++i)
                {
                    const float q = envelope (grain);
                    sumL[i] += VondDelayTap::readWritten (lineL, length, w, grain.leftDelay) * q;
                    sumR[i] += VondDelayTap::readWritten (lineR, length, w, grain.rightDelay) * q;
                    weight[i] += q;

                    grain.leftDelay += 1.0 - grain.speed;
                    grain.rightDelay += 1.0 - grain.speed;
                    ++grain.age;
                    if (++w >= length)
                        w = 0;
                }
            }
            else
            {
                for (int i = segment.start; i < stop; ++i)
                {
                    const float q = envelope (grain);

                    float tapL = 0.0f, tapR = 0.0f;
                    if (! frozen)
                    {
                        tapL = lines.readLeftAhead (holdDelay (grain.leftDelay), i);
                        tapR = lines.readRightAhead (holdDelay (grain.rightDelay), i);
                    }
                    else if (s.loopPlayable)
                    {
                        tapL = lines.readLeft (loopDelay (grain.leftDelay, offsets[i], s.window));
                        tapR = lines.readRight (loopDelay (grain.rightDelay, offsets[i], s.window));
                    }

                    sumL[i] += tapL * q;
                    sumR[i] += tapR * q;
                    weight[i] += q;

                    grain.leftDelay += 1.0 - grain.speed;
                    grain.rightDelay += 1.0 - grain.speed;
                    ++grain.age;
                }
            }

            if (k == segmentCount[g] - 1)
            {
                grain.active = grain.age < grain.length;
                grains[g] = grain;
            }
        }
    }

    // The loop offset has been advanced for the whole chunk above.
    for (int i = 0; i < count; ++i)
        finishSample (left, rightIn, right, i, sumL[i], sumR[i], weight[i], s, false);
    spawnCountdown = countdown;
    return true;
}

// The grains' sum, normalised when they overlap, into the lines and the output.
void GranularEffect::finishSample (float* left, const float* rightIn, float* right, int i, float sumL, float sumR, float weight,
                                   const Settings& s, bool advanceLoop) noexcept
{
    const float dryL = left[i];
    const float dryR = rightIn[i];

    float wetL = sumL, wetR = sumR;
    if (weight > 1.0f)
    {
        wetL /= weight;
        wetR /= weight;
    }

    if (frozen)
    {
        if (s.loopPlayable && advanceLoop)
        {
            freezeOffset += 1.0;
            if (freezeOffset >= s.window)
                freezeOffset -= s.window;
        }
    }
    else
    {
        lines.write (wetL * s.feedback + dryL, wetR * s.feedback + dryR);
    }

    left[i] = dryL + (wetL - dryL) * s.mix;
    if (right != nullptr)
        right[i] = dryR + (wetR - dryR) * s.mix;
}
} // namespace VondSlotDSP
