#include "ui/modulation/MatrixCommands.h"

#include "parameters/ParameterIds.h"
#include "processor/GuardedWrite.h"
#include "processor/PluginProcessor.h"
#include "random/MatrixDraws.h"

#include <initializer_list>
#include <cmath>

namespace
{
using namespace VondParameters;

constexpr int rowsPerBank = 16;

int bankStart (int firstRow) { return firstRow >= rowsPerBank ? rowsPerBank : 0; }

juce::RangedAudioParameter* parameter (VondMurvAudioProcessor& processor, const StaticId& id)
{
    return processor.apvts.getParameter (id.get());
}

float normalisedOf (const juce::RangedAudioParameter* p) { return p != nullptr ? p->getValue() : 0.0f; }

// Neither the row's bank nor the row itself locked; a missing lock counts as off.
bool isUnlocked (VondMurvAudioProcessor& processor, int row)
{
    return ! VondEdits::isOn (parameter (processor, matrixPageLocks[row / rowsPerBank]))
           && ! VondEdits::isOn (parameter (processor, matrixLocks[row]));
}

// The destination of an enabled row with a source and a destination, else 0 (also when one of
// the three parameters is missing).
int activeDestination (VondMurvAudioProcessor& processor, int row)
{
    const auto* enabled = parameter (processor, modEnabled[row]);
    const auto* source = parameter (processor, modSource[row]);
    const auto* destination = parameter (processor, modDestination[row]);
    if (enabled == nullptr || source == nullptr || destination == nullptr)
        return 0;
    if (! VondEdits::isOn (enabled) || VondEdits::roundedOf (source) <= 0)
        return 0;
    return juce::jmax (0, VondEdits::roundedOf (destination));
}

// The k rows of a bank's candidates that a scramble at that profile amount moves, in the order of
// the shuffled candidate list; none when the amount is 0 or fewer than two rows qualify.
std::vector<int> participants (VondMurvAudioProcessor& processor, int firstRow, float profileAmount)
{
    const float amount = VondRandom::profileValue (profileAmount, 0.0f, 1.0f);
    auto rows = VondMatrixCommands::scrambleCandidates (processor, firstRow);
    if (amount <= 0.0f || rows.size() < 2)
        return {};
    VondRandom::shuffleInPlace (rows, processor.messageRandom);
    rows.resize ((size_t) VondMatrixCommands::participatingRows (amount, (int) rows.size()));
    return rows;
}

// Some parameters of every participating row, dealt out again: each column is read, then the
// columns are shuffled one after the other in the order given, then each row takes its new
// values in that order, each written only where it moved.
void dealOut (VondMurvAudioProcessor& processor, const std::vector<int>& rows, std::initializer_list<const StaticId*> columns)
{
    std::vector<std::vector<float>> values;
    for (const auto* ids : columns)
    {
        auto& list = values.emplace_back();
        for (const int row : rows)
            list.push_back (normalisedOf (parameter (processor, ids[row])));
    }
    for (auto& list : values)
        VondRandom::shuffleInPlace (list, processor.messageRandom);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        size_t c = 0;
        for (const auto* ids : columns)
            VondEdits::writeNormalised (parameter (processor, ids[rows[i]]), values[c++][i]);
    }
}

// A MURV route moved onto a band pan of a linked MULTIBAND PANNER is switched off (and back).
void syncPanners (VondMurvAudioProcessor& processor)
{
    for (int slot = 0; slot < VondEffects::numSlots; ++slot)
        if (processor.chainSlotType (slot) == VondEffects::Type::multibandPanner)
            processor.syncPannerMurvLinkState (slot);
}
} // namespace

namespace VondMatrixCommands
{
bool isScrambleCandidate (VondMurvAudioProcessor& processor, int row)
{
    if (row < 0 || row >= numMatrixRows || ! isUnlocked (processor, row))
        return false;
    const int destination = activeDestination (processor, row);
    return destination >= 1 && ! VondRandom::isFreezeDestination (destination);
}

std::vector<int> scrambleCandidates (VondMurvAudioProcessor& processor, int firstRow)
{
    std::vector<int> rows;
    const int first = bankStart (firstRow);
    for (int row = first; row < first + rowsPerBank; ++row)
        if (isScrambleCandidate (processor, row))
            rows.push_back (row);
    return rows;
}

int participatingRows (float amount, int n)
{
    return VondRandom::participatingCount (amount, n, 2);
}

void shuffleSources (VondMurvAudioProcessor& processor, int firstRow)
{
    processor.beginUndoTransaction ("Shuffle matrix sources");
    if (const auto rows = participants (processor, firstRow, processor.randomProfile.matrixScrambleLeft); ! rows.empty())
    {
        dealOut (processor, rows, { modSource });
        syncPanners (processor);
    }
    processor.endUndoTransaction();
}

void scrambleRoutes (VondMurvAudioProcessor& processor, int firstRow)
{
    processor.beginUndoTransaction ("Scramble matrix routes");
    if (const auto rows = participants (processor, firstRow, processor.randomProfile.matrixScrambleRight); ! rows.empty())
    {
        dealOut (processor, rows, { modSource, modDestination, modAmount, modCurve });
        syncPanners (processor);
    }
    processor.endUndoTransaction();
}

void randomiseDepths (VondMurvAudioProcessor& processor, int firstRow)
{
    processor.beginUndoTransaction ("Randomise matrix amounts");
    const float f = VondRandom::profileValue (processor.randomProfile.matrixRandomRight, 0.0f, 1.0f);
    const int first = bankStart (firstRow);
    for (int row = first; row < first + rowsPerBank; ++row)
    {
        auto* depth = parameter (processor, modAmount[row]);
        if (depth == nullptr || ! isUnlocked (processor, row))
            continue;
        const int destination = activeDestination (processor, row);
        if (destination < 1 || VondRandom::isFreezeDestination (destination))
            continue;
        if (const int slot = VondRandom::slotAimedAt (destination);
            slot >= 0 && VondRandom::slicesOrPans (processor.chainSlotType (slot)))
            continue;

        float target = 1.8f * processor.messageRandom.nextFloat() - 0.9f;   // drawn also when f is 0
        if (std::abs (target) < 0.12f)
            target = target < 0.0f ? -0.12f : 0.12f;   // no route too faint to hear
        const float current = VondEdits::plainOf (depth);
        VondEdits::writePlain (depth, current + (target - current) * f);
    }
    processor.endUndoTransaction();
}
} // namespace VondMatrixCommands
