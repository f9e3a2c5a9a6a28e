// The update checker's reading of a fetched manifest: any text gives either a reason it was not
// understood, or a release that is newer, of the same major version, with a safe https page.

#include "FuzzSupport.h"

#include "update/UpdateService.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) VondUpdate::maxManifestBytes)
        return -1;   // the fetch refuses a larger manifest before it is read
    const auto text = juce::String::createStringFromData (data, (int) size);
    const auto result = VondUpdate::evaluateManifest (text);

    VondFuzz::check (result.success != result.message.isNotEmpty(), "a manifest both read and refused");
    if (! result.found)
    {
        VondFuzz::check (result.version.isEmpty() && result.address.isEmpty(), "a release kept without being found");
        return 0;
    }
    VondFuzz::check (result.success, "a release found in a manifest that was refused");
    VondFuzz::check (VondUpdate::Service::newerInSameMajor (result.version, VondUpdate::installedVersion),
                     "a release that is not newer in the same major version");
    VondFuzz::check (VondUpdate::isValidHttpsAddress (result.address), "an unsafe download address");
    VondFuzz::check (VondUpdate::versionParts (result.version).valid, "a release with no version");
    return 0;
}
