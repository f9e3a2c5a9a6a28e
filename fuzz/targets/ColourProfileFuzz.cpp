// ".vmcolours" colour profiles as the LOAD of the colour profile dialog reads them.

#include "FuzzSupport.h"

#include "theme/ColourProfile.h"
#include "xml/SafeXml.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    VondFuzz::setUp();
    const auto file = VondFuzz::writeInputFile ("input.vmcolours", data, size);
    const auto colours = VondColourRecall::readColourProfileFile (file);
    // A refused profile is a valid outcome; the checks below apply to accepted ones.
    if (! colours)
        return 0;

    for (size_t k = 0; k < 4; ++k)
    {
        VondFuzz::check (std::isfinite (colours->hues[k]) && colours->hues[k] >= 0.0f && colours->hues[k] <= 360.0f,
                         "a hue outside 0..360");
        // Gains have no upper or lower limit here, they just have to be finite.
        VondFuzz::check (std::isfinite (colours->gains[k]), "a gain that is no finite number");
    }

    // What was read is written and read back exactly.
    const auto copy = VondFuzz::writeInputFile ("copy.vmcolours", nullptr, 0);
    // Writing zero bytes above made JUCE delete any copy left by an earlier input, so the next
    // read sees only what this call writes.
    VondFuzz::check (VondColourRecall::writeColourProfileFile (*colours, copy), "a profile that cannot be written");
    const auto again = VondColourRecall::readColourProfileFile (copy);
    // Floats are compared exactly, so the written text must keep full precision. Testing again
    // first avoids reading an empty optional.
    VondFuzz::check (again && again->hues == colours->hues && again->gains == colours->gains,
                     "a profile that does not read back to itself");
    return 0;
}
