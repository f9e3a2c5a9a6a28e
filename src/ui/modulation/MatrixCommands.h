#pragma once

// The MATRIX page's commands on one bank of sixteen rows (first row 0 or 16), each one named undo
// step: "Shuffle matrix sources" (SCRAMBLE ROUTES, left click), "Scramble matrix routes"
// (SCRAMBLE ROUTES, right click) and "Randomise matrix amounts" (RANDOMISE PAGE, right click);
// RANDOMISE PAGE's left click is the processor's randomizeMatrixBank ("Randomise matrix page").
// They honour the bank's page lock and the row locks, draw only from the processor's
// messageRandom and write only values that move. Message thread only.

#include <vector>

class VondMurvAudioProcessor;

namespace VondMatrixCommands
{
// A row the two SCRAMBLE ROUTES commands may move: neither its bank nor the row locked, enabled,
// with a source and a destination, and not aimed at a Freeze parameter.
bool isScrambleCandidate (VondMurvAudioProcessor& processor, int row);
// The candidates of the bank, in row order.
std::vector<int> scrambleCandidates (VondMurvAudioProcessor& processor, int firstRow);
// How many of n (at least 2) candidates take part at that amount (0..1): amount x n rounded half
// to even, at least 2 and at most n.
int participatingRows (float amount, int n);

// Deals the current sources out again among some of the candidates; nothing else moves.
void shuffleSources (VondMurvAudioProcessor& processor, int firstRow);
// Deals sources, destinations, depths and curves out independently among some of the candidates.
void scrambleRoutes (VondMurvAudioProcessor& processor, int firstRow);
// Moves the depth of every unlocked active route (not aimed at Freeze, a TIME SLICER or a
// MULTIBAND PANNER slot) toward a fresh random depth of 0.12..0.9 either way, by the profile's
// matrixRandomRight.
void randomiseDepths (VondMurvAudioProcessor& processor, int firstRow);
} // namespace VondMatrixCommands
