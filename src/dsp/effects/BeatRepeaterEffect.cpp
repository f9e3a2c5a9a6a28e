/*
 * Records a beat of the input into one bank while the other keeps looping, then swaps them when
 * the capture window ends. At the start of each block, process derives the beat length and window
 * from the controls and decides whether to call beginCapture. The sample loop then records, swaps
 * and plays back. Because playBank changes only at a swap, a running loop is never overwritten.
 */
#include "dsp/effects/BeatRepeaterEffect.h"

#include <algorithm>
#include <cmath>

namespace VondSlotDSP
{
namespace
{
// SYNC beat lengths of the choices "1/64" .. "1/2", in beats.
constexpr double syncBeats[6] = { 0.0625, 0.125, 0.25, 0.5, 1.0, 2.0 };
// Capture lengths of CAPTURE BEATS -3, -2, -1, 0, in beats.
constexpr double subBeatLengths[4] = { 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0 };
constexpr int minimumLoop = 8;

// Ties go to the even number in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int nearest (float v) noexcept { return (int) std::nearbyint (v); }
} // namespace

void BeatRepeaterEffect::prepare (double newSampleRate, int)
{
    sampleRate = std::max (newSampleRate, 1.0);
    // Room for 6.05 seconds, about 290,400 samples at 48 kHz. Allocating here keeps process free
    // of allocation.
    bankLength = std::max ((int) std::ceil (sampleRate * 6.05), 32);
    for (auto& bank : banks)
        for (auto& channel : bank)
            channel.assign ((size_t) bankLength, 0.0f);
    reset();
}

void BeatRepeaterEffect::reset()
{
    captured = 0;
    playLength = 8;
    playBank = 0;
    captureBank = 1;
    playPosition = 0.0;
    captureCounter = 0;
    playingBack = capturing = reversed = subBeat = false;
    captureBeats = repeatBeats = 1.0;
    beatIndex = 1;
    beatSamples = 8;
    // These three values lie outside what process can compute, so the next playing block sees a
    // change and starts a capture. The banks keep their old audio, which stays unread because
    // playingBack is false.
    lastBeat = -1;
    lastRepeats = 99;
    lastBeatSamples = -1;
}

void BeatRepeaterEffect::beginCapture (double r, int beat, int samples)
{
    repeatBeats = std::clamp (r, 1.0 / 16.0, 16.0);
    subBeat = repeatBeats < 1.0;
    beatIndex = subBeat ? 1 : beat;
    // The window must reach the end of the chosen beat: beat 3 with 2 repeats lasts 3 beats, beat
    // 2 with 4 repeats lasts 4.
    captureBeats = subBeat ? repeatBeats : std::max ((double) beat, repeatBeats);
    beatSamples = std::clamp (samples, minimumLoop, std::max (bankLength, minimumLoop));
    captureBank = 1 - playBank;
    captured = 0;
    captureCounter = 0;
    capturing = true;
}

void BeatRepeaterEffect::process (juce::AudioBuffer<float>& buffer, const Context& context)
{
    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    // While stopped, counters and positions freeze, so a capture or loop under way resumes where
    // it was unless reset comes first.
    if (! context.playing || numSamples <= 0 || numChannels <= 0 || bankLength <= 0)
        return;

    const float mix = std::clamp (mod (context, mixParameter), 0.0f, 1.0f);
    const bool sync = nearest (raw (timingParameter)) != 0;

    double beatSeconds;
    if (sync)
        beatSeconds = 60.0 / guardedBpm (context.bpm)
                    * syncBeats[std::clamp (nearest (mod (context, divisionParameter)), 0, 5)];
    else
        // Read unmodulated: the Repeat Length destination does not move the free length.
        beatSeconds = std::clamp ((double) raw (lengthParameter) * 0.001, 0.008, 1.0);

    int R = nearest (mod (context, repeatsParameter));
    // Confines R to -3..16, which keeps the index R + 3 below within 0..3 for values under 1.
    R = R < -2 ? -3 : std::min (R, 16);
    const int B = std::clamp (nearest (mod (context, beatParameter)), 1, 16);
    const int S = (int) std::clamp (std::llround (beatSeconds * sampleRate), (long long) minimumLoop, (long long) bankLength);
    const double r = R >= 1 ? (double) R : subBeatLengths[R + 3];

    // S follows the tempo in sync mode, so a tempo change also restarts the capture, even one in
    // progress.
    if (B != lastBeat || R != lastRepeats || S != lastBeatSamples)
    {
        beginCapture (r, B, S);
        lastBeat = B;
        lastRepeats = R;
        lastBeatSamples = S;
    }
    else if (! playingBack && ! capturing)
    {
        beginCapture (r, B, S);
    }
    else if ((context.noteOn || context.onset) && ! capturing)
    {
        const float p = std::clamp (mod (context, probabilityParameter), 0.0f, 1.0f);
        // A probability of 1 skips the draw and leaves the random sequence where it was; 0 can
        // never exceed a draw.
        if (p >= 1.0f || p > randomState.nextUnit())
            beginCapture (r, B, S);
    }

    const float pitch = mod (context, pitchParameter);
    const float reverseChance = std::clamp (mod (context, reverseParameter), 0.0f, 1.0f);
    const float gate = std::clamp (mod (context, gateParameter), 0.05f, 1.0f);

    const double speed = std::pow (2.0, (double) pitch / 12.0);
    const int E = beatSamples;
    const std::int64_t F = std::llround (repeatBeats * E);
    std::int64_t G, recordStart, recordLength;
    if (subBeat)
    {
        G = std::max<std::int64_t> (F, minimumLoop);
        recordStart = 0;
        recordLength = G;
    }
    else
    {
        G = std::llround ((double) E * captureBeats);
        // With E = 24000, beat 3 and 2 repeats, G is 72000 and samples 48000 to 71999 are
        // recorded.
        recordStart = (std::int64_t) E * (beatIndex - 1);
        recordLength = E;
    }

    float* left = buffer.getWritePointer (0);
    float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float dryL = left[i];
        const float dryR = right != nullptr ? right[i] : dryL;

        if (capturing)
        {
            if (captureCounter >= recordStart && captureCounter < recordStart + recordLength && captured < bankLength)
            {
                banks[captureBank][0][(size_t) captured] = dryL;
                banks[captureBank][1][(size_t) captured] = dryR;
                ++captured;
            }

            // The count runs on after recording is done: beat 1 with 4 repeats records one beat
            // but swaps only after four.
            if (++captureCounter >= G)
            {
                capturing = false;
                // A capture shorter than the minimum loop leaves the old loop playing.
                if (captured >= minimumLoop)
                {
                    playLength = std::min (E, captured);
                    playBank = captureBank;
                    playingBack = true;
                    playPosition = 0.0;
                    // Drawn once per finished capture, so a loop keeps its direction. Draws stay
                    // below 1, so a chance of 1 always reverses and 0 never does.
                    reversed = reverseChance > randomState.nextUnit();
                }
            }
        }

        float wetL = dryL, wetR = dryR;
        if (playingBack)
        {
            const int N = playLength;
            if (N >= 2)
            {
                // Keeps the fraction, so transposed loops don't drift: with N = 8, position 9.5
                // becomes 1.5.
                if (playPosition >= N)
                    playPosition = std::fmod (playPosition, (double) N);

                // Measured in loop position, not time: gate 0.5 mutes the second half at any
                // speed. The position still advances while muted.
                if (playPosition / N > gate)
                {
                    wetL = wetR = 0.0f;
                }
                else
                {
                    int index = std::clamp ((int) playPosition, 0, N - 1);
                    if (reversed)
                        index = N - 1 - index;
                    wetL = banks[playBank][0][(size_t) index];
                    wetR = banks[playBank][1][(size_t) index];
                }
                playPosition += speed;
            }
        }

        left[i] = dryL + (wetL - dryL) * mix;
        if (right != nullptr)
            right[i] = dryR + (wetR - dryR) * mix;
    }
}
} // namespace VondSlotDSP
