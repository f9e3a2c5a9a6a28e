#pragma once

// Where every child of the editor's root goes for a layout area of W x H (the design size in the
// zoom modes, the window size in the classic mode). Pure integer arithmetic; any thread.

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace VondEditorLayout
{
constexpr int headerHeight = 150;
constexpr int logoWidth = 292;
constexpr int knobStripWidth = 380;

// Header knob columns, left to right.
enum Knob { inputKnob, murvKnob, limitKnob, outputKnob, numKnobs };

// The two button groups: A is MAIN, LFOs, MATRIX, SAVE, LOAD, INIT, Undo;
// B is ORDER, PARAM, ALL, PANIC, Help.
constexpr std::array<int, 7> groupAWeights { 34, 34, 39, 31, 31, 29, 25 };
constexpr std::array<int, 5> groupBWeights { 55, 56, 50, 36, 26 };

struct Layout
{
    juce::Rectangle<int> logoArea, updateNotice, transmissionOverlay;
    std::array<juce::Rectangle<int>, numKnobs> captions, knobs;
    std::array<juce::Rectangle<int>, groupAWeights.size()> groupA;
    std::array<juce::Rectangle<int>, groupBWeights.size()> groupB;
    juce::Rectangle<int> page;                 // the LFOs and MATRIX pages
    juce::Rectangle<int> effectRack, deepEditor;
    juce::Rectangle<int> layers;               // the preset and settings layers
};

Layout compute (int width, int height);

// Items of a group side by side in a row, widths by weight, 6 px between them, 2 px insets.
template <size_t N>
std::array<juce::Rectangle<int>, N> layoutGroup (juce::Rectangle<int> area, const std::array<int, N>& weights);

// The rack's height for a page height: 330 at least, 47 % from 703, 450 at most, never above ph.
int rackHeight (int pageHeight);
} // namespace VondEditorLayout
