#pragma once

// The probability profile: 169 values that weight every randomise command. Owned by the
// processor, read and written on the message thread only; no atomics, no lock.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <cmath>

namespace VondRandom
{
struct Profile
{
    static constexpr int numEffectTypes = 24;
    static constexpr int numLfos = 6;
    static constexpr int numModulators = 11;

    // The "version" property this code writes; trees below it get the TIME SLICER migration.
    static constexpr int currentFormatVersion = 6;

    // Storage order, also the order of the tree's properties.
    std::array<float, numEffectTypes> orderBias {};   // -1..1
    std::array<float, numEffectTypes> allAmount {};   // 0..1 from here on
    std::array<float, numEffectTypes> allPresence {};
    std::array<float, numEffectTypes> deepLeft {};
    std::array<float, numEffectTypes> deepRight {};
    std::array<float, numLfos> shuffleLeft {};
    std::array<float, numLfos> shuffleRight {};
    std::array<float, numModulators> modsLeft {};
    std::array<float, numModulators> modsRight {};
    std::array<float, numModulators> headerRandom {};
    float matrixScrambleLeft = 1.0f;
    float matrixScrambleRight = 1.0f;
    float matrixRandomLeft = 1.0f;
    float matrixRandomRight = 1.0f;

    Profile() { setDefaults(); }

    void setDefaults();

    // Invalid tree: nothing changes. Otherwise the defaults, then every present key clamped to
    // its range; texts that are not finite numbers read as 0. The tree's type is not looked at.
    void fromValueTree (const juce::ValueTree& tree);

    // A "VondMurvRandomisationProfile" tree: "version" then 169 double properties.
    juce::ValueTree toValueTree() const;

    static const juce::StringArray& effectNames();
    static const juce::StringArray& modulatorNames();

    bool operator== (const Profile&) const = default;
};

// A profile value as every randomiser reads it: the pages write the live profile directly, so a
// non-finite value reads as 0 before it is clamped to [lower, upper].
inline float profileValue (float value, float lower, float upper) noexcept
{
    return juce::jlimit (lower, upper, std::isfinite (value) ? value : 0.0f);
}

// The root type of profile trees and files.
extern const juce::Identifier profileType;

// "randomisation-settings.xml" in "VondMurv" under the user's application-data folder.
juce::File currentProfileFile();

// "Randomisation Settings" in "VondMurv" under the user's documents folder (".vmsettings" files).
juce::File profileFolder();

// The constructor's load step: creates the "VondMurv" folder, then reads the current profile
// file when it is a readable XML file; any root tag is accepted. Otherwise the profile is untouched.
void loadCurrentProfile (Profile& profile);

// Writes the file form of the profile to "randomisation-settings.xml", creating its folder.
bool writeCurrentProfile (const Profile& profile);

// The file form of any profile file; the tree is invalid when the file cannot be read.
juce::ValueTree readProfileFile (const juce::File& file);
bool writeProfileFile (const Profile& profile, const juce::File& file);
} // namespace VondRandom
