/*
 * Converts the randomisation weights to a value tree and back, and keeps them in XML files.
 * Loading goes from file to tree to Profile::fromValueTree, which lays down the defaults and reads
 * the stored numbers over them; saving runs the other way through toValueTree. The two directions
 * meet only in the property names, so a key spelt differently in one of them would bring the
 * default back on load. Array elements are stored under their index, so moving an effect or
 * modulator changes what existing files mean.
 */
#include "random/Profile.h"

#include "xml/Fields.h"
#include "xml/SafeXml.h"

#include <cmath>
#include <limits>

namespace VondRandom
{
const juce::Identifier profileType { "VondMurvRandomisationProfile" };

namespace
{
// A stored number clamped to its range; a field that is no finite number ("nan", "0.5x") is
// skipped and the value keeps what it had.
void readClamped (const juce::var& stored, float& value, float lower, float upper)
{
    // The clamp runs in double before the narrowing, so a number too large for a float, such as
    // 1e300, still ends at the upper bound. With the range 0 to 1, 1.7 becomes 1 and -0.2 becomes
    // 0.
    if (const auto number = VondXml::readNumber (stored))
        value = static_cast<float> (juce::jlimit (static_cast<double> (lower), static_cast<double> (upper), *number));
}

// Keys are the prefix followed by the index from 0, so orderBias is stored as orderBias0 to
// orderBias23. The null argument is the undo manager: these changes are not undoable.
template <std::size_t N>
void writeArray (juce::ValueTree& tree, const char* prefix, const std::array<float, N>& values)
{
    for (std::size_t i = 0; i < N; ++i)
        tree.setProperty (juce::String (prefix) + juce::String ((int) i), static_cast<double> (values[i]), nullptr);
}

// Builds the same keys as writeArray. An element without a usable number keeps what it holds, so
// the array must carry sensible values before the call.
template <std::size_t N>
void readArray (const juce::ValueTree& tree, const char* prefix, std::array<float, N>& values, float lower, float upper)
{
    for (std::size_t i = 0; i < N; ++i)
    {
        const juce::Identifier key (juce::String (prefix) + juce::String ((int) i));
        readClamped (tree.getProperty (key), values[i], lower, upper);
    }
}

void readSingle (const juce::ValueTree& tree, const char* key, float& value)
{
    readClamped (tree.getProperty (key), value, 0.0f, 1.0f);
}

// Only names the folder; nothing is created here.
juce::File vondAppDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("VondMurv");
}

// The index of "Time Slicer" in effectNames(), and so in the arrays sized by effect type.
constexpr int timeSlicer = 22;
} // namespace

// Sets every array element and single value, so nothing of an earlier profile survives a call. The
// constructor and fromValueTree both depend on that.
void Profile::setDefaults()
{
    // allAmount, allPresence by effect type; deepLeft 0.12 and deepRight 1 except index 23.
    static constexpr float amount[numEffectTypes] = { 0.25f, 1.0f, 0.33f, 0.25f, 0.5f, 1.0f, 0.33f, 1.0f,
                                                      0.75f, 0.66f, 0.65f, 0.65f, 0.55f, 0.6f, 0.5f, 0.55f,
                                                      0.55f, 0.55f, 0.65f, 0.6f, 0.55f, 0.55f, 0.25f, 0.0f };
    static constexpr float presence[numEffectTypes] = { 0.87f, 1.0f, 1.0f, 0.2f, 0.88f, 1.0f, 0.84f, 1.0f,
                                                        0.93f, 0.89f, 0.73f, 0.65f, 0.66f, 0.63f, 0.59f, 0.36f,
                                                        0.64f, 0.56f, 0.41f, 0.75f, 0.63f, 0.63f, 0.15f, 0.0f };

    for (int i = 0; i < numEffectTypes; ++i)
    {
        orderBias[(size_t) i] = 0.0f;
        allAmount[(size_t) i] = amount[i];
        allPresence[(size_t) i] = presence[i];
        deepLeft[(size_t) i] = 0.12f;
        deepRight[(size_t) i] = 1.0f;
    }
    // These come after the loop, which would otherwise overwrite them. Effect 3, Corrode, starts
    // with a negative order bias; effect 23, Multiband Panner, gets 0 in both deep arrays, as it
    // does in the two tables.
    orderBias[3] = -0.25f;
    deepLeft[23] = 0.0f;
    deepRight[23] = 0.0f;

    shuffleLeft.fill (1.0f);
    shuffleRight.fill (1.0f);
    modsLeft.fill (1.0f);
    modsRight.fill (1.0f);
    headerRandom.fill (1.0f);
    matrixScrambleLeft = matrixScrambleRight = matrixRandomLeft = matrixRandomRight = 1.0f;
}

void Profile::fromValueTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    // A version that is missing or yields no integer counts as old. Version 5 migrates because 5
    // is below 6; version 6 does not.
    const bool migrate = ! tree.hasProperty ("version") || VondXml::readInteger (tree.getProperty ("version"), 0, currentFormatVersion).value_or (0) < currentFormatVersion;

    // Must precede the reads: a skipped field would otherwise keep the previous profile's value
    // and mix two profiles.
    setDefaults();
    // The only signed group; with the lower bound of the others, 0, Corrode's default of -0.25
    // would be lost on reload.
    readArray (tree, "orderBias", orderBias, -1.0f, 1.0f);
    readArray (tree, "allAmount", allAmount, 0.0f, 1.0f);
    readArray (tree, "allPresence", allPresence, 0.0f, 1.0f);
    readArray (tree, "deepLeft", deepLeft, 0.0f, 1.0f);
    readArray (tree, "deepRight", deepRight, 0.0f, 1.0f);
    readArray (tree, "shuffleLeft", shuffleLeft, 0.0f, 1.0f);
    readArray (tree, "shuffleRight", shuffleRight, 0.0f, 1.0f);
    readArray (tree, "modsLeft", modsLeft, 0.0f, 1.0f);
    readArray (tree, "modsRight", modsRight, 0.0f, 1.0f);
    readArray (tree, "headerRandom", headerRandom, 0.0f, 1.0f);
    readSingle (tree, "matrixScrambleLeft", matrixScrambleLeft);
    readSingle (tree, "matrixScrambleRight", matrixScrambleRight);
    readSingle (tree, "matrixRandomLeft", matrixRandomLeft);
    readSingle (tree, "matrixRandomRight", matrixRandomRight);

    // Profiles before version 6 carried unusable TIME SLICER values; its order bias stays.
    if (migrate)
    {
        // Runs after the reads so that it replaces the stored numbers. The constructor supplies
        // the defaults: amount 0.25, presence 0.15, deepLeft 0.12 and deepRight 1.
        const Profile defaults;
        allAmount[timeSlicer] = defaults.allAmount[timeSlicer];
        allPresence[timeSlicer] = defaults.allPresence[timeSlicer];
        deepLeft[timeSlicer] = defaults.deepLeft[timeSlicer];
        deepRight[timeSlicer] = defaults.deepRight[timeSlicer];
    }
}

juce::ValueTree Profile::toValueTree() const
{
    juce::ValueTree tree (profileType);
    // Without this property fromValueTree would take the tree for an old one and reset the Time
    // Slicer values on every load.
    tree.setProperty ("version", currentFormatVersion, nullptr);
    writeArray (tree, "orderBias", orderBias);
    writeArray (tree, "allAmount", allAmount);
    writeArray (tree, "allPresence", allPresence);
    writeArray (tree, "deepLeft", deepLeft);
    writeArray (tree, "deepRight", deepRight);
    writeArray (tree, "shuffleLeft", shuffleLeft);
    writeArray (tree, "shuffleRight", shuffleRight);
    writeArray (tree, "modsLeft", modsLeft);
    writeArray (tree, "modsRight", modsRight);
    writeArray (tree, "headerRandom", headerRandom);
    tree.setProperty ("matrixScrambleLeft", static_cast<double> (matrixScrambleLeft), nullptr);
    tree.setProperty ("matrixScrambleRight", static_cast<double> (matrixScrambleRight), nullptr);
    tree.setProperty ("matrixRandomLeft", static_cast<double> (matrixRandomLeft), nullptr);
    tree.setProperty ("matrixRandomRight", static_cast<double> (matrixRandomRight), nullptr);
    return tree;
}

const juce::StringArray& Profile::effectNames()
{
    // Built on the first call and shared afterwards. The position is the effect index, so a moved
    // entry needs the tables in setDefaults and the timeSlicer constant moved with it.
    static const juce::StringArray names { "Aperture Filter", "Comb", "Vowel", "Corrode", "Ring Mod", "Resonator",
                                           "Frequency Shifter", "Ratchet", "Afterimage Delay", "Nullspace Reverb",
                                           "Flange", "Phaser", "Doubler", "Hyperprism Chorus", "Pitch Shifter",
                                           "Wavefolder", "Granular Delay", "Spectral Doppler", "Trance Gate",
                                           "Barberpole Phaser", "Beat Repeater", "Buffer Shuffler", "Time Slicer",
                                           "Multiband Panner" };
    return names;
}

const juce::StringArray& Profile::modulatorNames()
{
    // One name for each of the numModulators elements, with the six LFOs first.
    static const juce::StringArray names { "LFO 1", "LFO 2", "LFO 3", "LFO 4", "LFO 5", "LFO 6",
                                           "Displace", "Affect", "Alter", "Step Sequencer 1", "Step Sequencer 2" };
    return names;
}

juce::File currentProfileFile()
{
    return vondAppDataFolder().getChildFile ("randomisation-settings.xml");
}

juce::File profileFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("VondMurv")
        .getChildFile ("Randomisation Settings");
}

juce::ValueTree readProfileFile (const juce::File& file)
{
    return VondXml::readValueTree (file);
}

bool writeProfileFile (const Profile& profile, const juce::File& file)
{
    const auto xml = profile.toValueTree().createXml();
    // createXml returns null for an invalid tree; the test keeps that from being dereferenced.
    return xml != nullptr && VondXml::writeFile (*xml, file);
}

void loadCurrentProfile (Profile& profile)
{
    vondAppDataFolder().createDirectory();
    const auto tree = readProfileFile (currentProfileFile());
    // With no file yet, as on a first run, the tree is invalid and the caller's values stay.
    if (tree.isValid())
        profile.fromValueTree (tree);
}

bool writeCurrentProfile (const Profile& profile)
{
    return writeProfileFile (profile, currentProfileFile());
}
} // namespace VondRandom
