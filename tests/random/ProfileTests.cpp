// The probability profile: defaults, tree form, version rule and the current profile file.

#include "random/Profile.h"

#include <gtest/gtest.h>

#include <cmath>

using VondRandom::Profile;

namespace
{
// Checks the numbers that steer the randomisers: their defaults, their conversion to and from a
// ValueTree, the limits applied on reading, and the load and save of the profile file. flatten
// lays a profile out as one vector so that the first two tests can count or compare the whole of
// it, while the others use the profile's own ==. The reading test adds single properties to the
// bare root from profileTree. The last test works on the real path in the user's application data
// folder, deletes what is there, and relies on its steps running in order.
juce::ValueTree profileTree()
{
    return juce::ValueTree (VondRandom::profileType);
}

// Every value of the profile in storage order, for whole-profile comparisons.
std::vector<float> flatten (const Profile& p)
{
    std::vector<float> values;
    const auto add = [&values] (const auto& array) { values.insert (values.end(), array.begin(), array.end()); };
    add (p.orderBias), add (p.allAmount), add (p.allPresence), add (p.deepLeft), add (p.deepRight);
    add (p.shuffleLeft), add (p.shuffleRight), add (p.modsLeft), add (p.modsRight), add (p.headerRandom);
    // A field left out here is invisible to the comparisons built on flatten, so a new profile
    // field has to be added here and then moves the count checked below.
    values.insert (values.end(), { p.matrixScrambleLeft, p.matrixScrambleRight, p.matrixRandomLeft, p.matrixRandomRight });
    return values;
}
} // namespace

TEST (Profile, DefaultsAreTheDesignedValues)
{
    const Profile p;
    // 165 array entries plus the four single matrix values.
    EXPECT_EQ (flatten (p).size(), 169u);

    struct Row
    {
        int type;
        float orderBias, amount, presence, left, right;
    };
    const Row rows[] = { { 0, 0.0f, 0.25f, 0.87f, 0.12f, 1.0f }, { 3, -0.25f, 0.25f, 0.2f, 0.12f, 1.0f },
                         { 9, 0.0f, 0.66f, 0.89f, 0.12f, 1.0f }, { 18, 0.0f, 0.65f, 0.41f, 0.12f, 1.0f },
                         { 22, 0.0f, 0.25f, 0.15f, 0.12f, 1.0f }, { 23, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } };
    for (const auto& r : rows)
    {
        const auto t = (size_t) r.type;
        EXPECT_EQ (p.orderBias[t], r.orderBias) << "type " << r.type;
        EXPECT_EQ (p.allAmount[t], r.amount) << "type " << r.type;
        EXPECT_EQ (p.allPresence[t], r.presence) << "type " << r.type;
        EXPECT_EQ (p.deepLeft[t], r.left) << "type " << r.type;
        EXPECT_EQ (p.deepRight[t], r.right) << "type " << r.type;
    }
    for (auto v : p.headerRandom)
        EXPECT_EQ (v, 1.0f);
    EXPECT_EQ (p.matrixRandomRight, 1.0f);

    // Index 22 is the type the version rule resets on reading, so its name is pinned to that
    // position.
    EXPECT_EQ (Profile::effectNames().size(), 24);
    EXPECT_EQ (Profile::effectNames()[22], "Time Slicer");
    EXPECT_EQ (Profile::modulatorNames()[10], "Step Sequencer 2");
}

TEST (Profile, TreeRoundTripIsExact)
{
    Profile p;
    juce::Random random (42);
    // nextFloat gives 0 up to but not including 1, so a bias lands between -1 and 1: 0.25 becomes
    // -0.5. Reading clamps, so a value out of range would not survive the round trip.
    for (auto& v : p.orderBias)
        v = random.nextFloat() * 2.0f - 1.0f;
    for (auto& v : p.allAmount)
        v = random.nextFloat();
    p.headerRandom[7] = 0.1234567f;
    p.matrixScrambleRight = 0.3f;

    const auto tree = p.toValueTree();
    EXPECT_TRUE (tree.hasType (VondRandom::profileType));
    // The 169 values plus the version property.
    EXPECT_EQ (tree.getNumProperties(), 170);
    EXPECT_EQ ((int) tree.getProperty ("version"), Profile::currentFormatVersion);

    Profile back;
    back.fromValueTree (tree);
    EXPECT_EQ (flatten (back), flatten (p));

    // Through the XML text form as well.
    Profile fromXml;
    // fromXml yields string properties, so this read has to parse each number back from text, and
    // the result must still match bit for bit.
    fromXml.fromValueTree (juce::ValueTree::fromXml (tree.toXmlString()));
    EXPECT_EQ (flatten (fromXml), flatten (p));
}

TEST (Profile, ReadingTreesClampsMigratesAndIgnoresForeignKeys)
{
    Profile changed;
    changed.allAmount[5] = 0.5f;

    // An invalid tree changes nothing; an empty one gives exactly the defaults.
    auto p = changed;
    p.fromValueTree (juce::ValueTree());
    EXPECT_EQ (p, changed);
    // Keys the tree lacks go back to their defaults instead of keeping what p held: a read
    // replaces the profile, it does not merge into it.
    p.fromValueTree (profileTree());
    EXPECT_EQ (p, Profile());

    struct Case
    {
        const char* key;
        juce::var value;
        // In each case one of single and array is set and the other is null; index counts only
        // when array is in use.
        float Profile::*single;
        std::array<float, 24> Profile::*array;
        size_t index;
        float expected;
    };
    // A value that is no finite number is skipped: the key keeps its default.
    constexpr float keepsDefault = -99.0f;
    // The marker -99 cannot clash with a real expectation, since those lie between -1 and 1.
    // Finite numbers out of range are clamped (1.7 becomes 1), numeric text is read as a number,
    // and trailing characters as in 0.5x void the whole value.
    const Case cases[] = {
        { "orderBias5", -3.0, nullptr, &Profile::orderBias, 5, -1.0f },
        { "allAmount0", 1.7, nullptr, &Profile::allAmount, 0, 1.0f },
        { "deepLeft2", -0.2, nullptr, &Profile::deepLeft, 2, 0.0f },
        { "deepLeft2", "0.5", nullptr, &Profile::deepLeft, 2, 0.5f },
        { "deepLeft2", "not a number", nullptr, &Profile::deepLeft, 2, keepsDefault },
        { "deepLeft2", "0.5x", nullptr, &Profile::deepLeft, 2, keepsDefault },
        // Non-finite values never reach a randomiser.
        { "allPresence4", "nan", nullptr, &Profile::allPresence, 4, keepsDefault },
        { "allPresence4", "inf", nullptr, &Profile::allPresence, 4, keepsDefault },
        { "orderBias1", "-inf", nullptr, &Profile::orderBias, 1, keepsDefault },
        { "allAmount1", std::nan (""), nullptr, &Profile::allAmount, 1, keepsDefault },
        { "allAmount1", INFINITY, nullptr, &Profile::allAmount, 1, keepsDefault },
        { "matrixRandomLeft", 2.0, &Profile::matrixRandomLeft, nullptr, 0, 1.0f },
        { "matrixScrambleLeft", "nan", &Profile::matrixScrambleLeft, nullptr, 0, keepsDefault },
    };
    const Profile defaults;
    for (const auto& c : cases)
    {
        // Version 6 keeps the version rule tested further down out of these reads. The copy made
        // by auto shares the node with the temporary, so the tree outlives it.
        auto tree = profileTree().setProperty ("version", 6, nullptr).setProperty (c.key, c.value, nullptr);
        Profile read;
        read.fromValueTree (tree);
        // Reads the same field from either profile, so a skipped value can be compared with the
        // default without spelling that default out.
        const auto value = [&c] (const Profile& p) { return c.single != nullptr ? p.*(c.single) : (p.*(c.array))[c.index]; };
        EXPECT_EQ (value (read), c.expected == keepsDefault ? value (defaults) : c.expected) << c.key << " = " << c.value.toString();
    }

    // A leading zero is not a profile key; short arrays stop at their length.
    Profile read;
    // This tree carries no version, so the version rule runs as well; it resets to defaults and so
    // leaves the expected result the same.
    read.fromValueTree (profileTree().setProperty ("orderBias03", 0.5, nullptr).setProperty ("shuffleLeft6", 0.0, nullptr));
    EXPECT_EQ (read, Profile());

    // Versions below 6, or none, reset TIME SLICER's four effect values (not its order bias).
    struct Version
    {
        juce::var version;
        float expected;
    };
    // A void var stands for a tree without the property. Text that is no number counts as an old
    // version, and a later one such as 7 is read like 6.
    const Version versions[] = { { juce::var(), 0.25f }, { 5, 0.25f }, { "abc", 0.25f }, { 6, 0.9f }, { 7, 0.9f } };
    for (const auto& v : versions)
    {
        // Both values differ from type 22's defaults of 0.25 and 0, which tells a reset from a
        // kept value: version 5 gives an amount of 0.25 but a bias of 0.4.
        auto tree = profileTree().setProperty ("allAmount22", 0.9, nullptr).setProperty ("orderBias22", 0.4, nullptr);
        if (! v.version.isVoid())
            tree.setProperty ("version", v.version, nullptr);
        Profile migrated;
        migrated.fromValueTree (tree);
        EXPECT_EQ (migrated.allAmount[22], v.expected) << "version " << v.version.toString();
        EXPECT_EQ (migrated.orderBias[22], 0.4f);
    }
}

TEST (Profile, CurrentProfileFileIsReadAtLoad)
{
    const auto file = VondRandom::currentProfileFile();
    EXPECT_EQ (file.getFileName(), "randomisation-settings.xml");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "VondMurv");
    EXPECT_TRUE (file.getFullPathName().startsWith (
        juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()));

    // Absent: the defaults stay and the folder is created.
    file.deleteRecursively();
    Profile p;
    VondRandom::loadCurrentProfile (p);
    EXPECT_EQ (p, Profile());
    EXPECT_TRUE (file.getParentDirectory().isDirectory());

    // Written and read back; a foreign root tag carrying profile keys is read too.
    Profile written;
    written.allPresence[2] = 0.5f;
    ASSERT_TRUE (VondRandom::writeCurrentProfile (written));
    // p still holds the defaults at this point, so the match has to come from the file.
    VondRandom::loadCurrentProfile (p);
    EXPECT_EQ (p, written);

    ASSERT_TRUE (file.replaceWithText ("<SomethingElse version=\"6\" deepRight4=\"0.25\"/>"));
    p = Profile();
    VondRandom::loadCurrentProfile (p);
    EXPECT_EQ (p.deepRight[4], 0.25f);

    // Malformed, hostile or a folder: the profile is untouched.
    const juce::String unreadable[] = { "<VondMurvRandomisationProfile deepRight4=\"0.5\"><x></VondMurvRandomisationProfile>",
                                        "<!DOCTYPE x SYSTEM \"/dev/zero\"><VondMurvRandomisationProfile deepRight4=\"&e;\"/>" };
    for (const auto& text : unreadable)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        // Set again before each load, because the rule is that an unreadable file leaves the
        // caller's profile alone rather than resetting it.
        p = written;
        VondRandom::loadCurrentProfile (p);
        EXPECT_EQ (p, written) << text;
    }
    file.deleteFile();
    // The file has to be deleted first: a folder cannot be created where a file has the same name.
    ASSERT_TRUE (file.createDirectory());
    p = written;
    VondRandom::loadCurrentProfile (p);
    EXPECT_EQ (p, written);
    // The path is a folder by now, and a recursive delete removes it so that nothing stays behind
    // for a later load.
    file.deleteRecursively();
}
