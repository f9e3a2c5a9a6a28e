#pragma once

// The bridge between the theme and the processor's state: the interface colours as atomics the
// theme manager publishes, read when a state is written, and a registered function that applies
// colours found in a loaded state. Any thread; applying happens on the message thread.

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace VondColourRecall
{
using ApplyFunction = void (*) (const std::array<float, 4>& hues, const std::array<float, 4>& gains);

struct Store
{
    std::atomic<bool> recall { false };
    std::array<std::atomic<float>, 4> hue { 0.0f, 0.0f, 0.0f, 0.0f };      // cyan, purple, magenta, background
    std::array<std::atomic<float>, 4> bright { 1.0f, 1.0f, 1.0f, 1.0f };
    std::atomic<bool> loaded { false };   // a theme manager has published
    std::once_flag once;
    std::atomic<ApplyFunction> apply { nullptr };
};

Store& store();

// Fills the store from "ui-settings.xml" once per process, unless a manager has published.
void ensureLoaded();

// Posts the colours to the registered apply function on the message thread, if recall is on.
void requestApply (const std::array<float, 4>& hues, const std::array<float, 4>& gains);

// The settings file the store falls back on; the folder is not created.
juce::File settingsFile();

// Parses the store's fields from a settings document: hues clamped to 0..360, brightness to
// 0..2, a value that is no finite number at its default (hue 0, brightness 1).
void loadFromSettings (const juce::XmlElement* settings);

// What ensureLoaded does with the settings file: read it as XML, then loadFromSettings.
void loadFromSettingsFile (const juce::File& file);

struct Colours
{
    std::array<float, 4> hues {};
    std::array<float, 4> gains { 1.0f, 1.0f, 1.0f, 1.0f };
};

// The "uiColourHues" text of a state: four hues with two decimals, then the four gains with
// three decimals only when one of them is off 1 by more than 1e-4.
juce::String formatHueList (const Colours& colours);

// Reads that text back: exactly 4 or 8 numbers made of "0123456789.-", hues clamped to 0..360,
// gains to 0..2 (1 when only hues are given); nothing for any other text.
std::optional<Colours> parseHueList (const juce::String& text);
} // namespace VondColourRecall
