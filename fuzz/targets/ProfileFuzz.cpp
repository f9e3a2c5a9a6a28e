// A probability profile file ("randomisation-settings.xml" or a ".vmsettings" file), read into
// a profile as both the start-up load and the settings window's "load" do.

#include "FuzzSupport.h"

#include "random/Profile.h"

#include <cmath>

namespace
{
template <size_t N>
void checkRange (const std::array<float, N>& values, float low, float high)
{
    for (const auto v : values)
        VondFuzz::check (std::isfinite (v) && v >= low && v <= high, "a profile value outside its range");
}

void checkProfile (const VondRandom::Profile& p)
{
    checkRange (p.orderBias, -1.0f, 1.0f);
    for (const auto* values : { &p.allAmount, &p.allPresence, &p.deepLeft, &p.deepRight })
        checkRange (*values, 0.0f, 1.0f);
    for (const auto* values : { &p.shuffleLeft, &p.shuffleRight })
        checkRange (*values, 0.0f, 1.0f);
    for (const auto* values : { &p.modsLeft, &p.modsRight, &p.headerRandom })
        checkRange (*values, 0.0f, 1.0f);
    checkRange (std::array<float, 4> { p.matrixScrambleLeft, p.matrixScrambleRight, p.matrixRandomLeft, p.matrixRandomRight },
                0.0f, 1.0f);
}

// A profile off the defaults everywhere, so a load that should change nothing is seen to.
VondRandom::Profile startingProfile()
{
    VondRandom::Profile p;
    p.orderBias.fill (-0.25f);
    p.allAmount.fill (0.125f);
    p.modsRight.fill (0.75f);
    p.matrixRandomLeft = 0.5f;
    return p;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file = VondFuzz::writeInputFile ("profile.vmsettings", data, size);
    const auto tree = VondRandom::readProfileFile (file);

    const auto start = startingProfile();
    auto profile = start;
    profile.fromValueTree (tree);

    if (! tree.isValid())
    {
        VondFuzz::check (profile == start, "an unreadable profile file changed the profile");
        return 0;
    }
    checkProfile (profile);

    // What a profile writes reads back as the same profile, through the tree and the file.
    VondRandom::Profile again = start;
    again.fromValueTree (profile.toValueTree());
    VondFuzz::check (again == profile, "a profile's tree reads back differently");

    VondFuzz::check (VondRandom::writeProfileFile (profile, file), "a profile could not be written");
    VondRandom::Profile fromFile = start;
    fromFile.fromValueTree (VondRandom::readProfileFile (file));
    VondFuzz::check (fromFile == profile, "a profile's file reads back differently");
    return 0;
}
