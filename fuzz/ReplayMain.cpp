// The plain entry point a fuzz target is linked with for the test suite: every file named on the
// command line, or found under a folder named there, is run through the target once, in name
// order. A crash or a failed property ends the run, so every committed finding stays a test.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

int main (int argc, char** argv)
{
    std::vector<juce::File> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const juce::File path (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[i])));
        if (path.isDirectory())
        {
            for (const auto& entry : juce::RangedDirectoryIterator (path, true, "*", juce::File::findFiles))
                inputs.push_back (entry.getFile());
        }
        else if (path.existsAsFile())
        {
            inputs.push_back (path);
        }
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }
    std::sort (inputs.begin(), inputs.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getFullPathName() < b.getFullPathName();
    });
    if (inputs.empty())
    {
        std::fprintf (stderr, "no inputs to replay\n");
        return 2;
    }

    for (const auto& file : inputs)
    {
        juce::MemoryBlock data;
        if (! file.loadFileAsData (data))
        {
            std::fprintf (stderr, "cannot read %s\n", file.getFullPathName().toRawUTF8());
            return 2;
        }
        std::printf ("%s\n", file.getFileName().toRawUTF8());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (data.getData()), data.getSize());
    }
    std::printf ("replayed %d inputs\n", (int) inputs.size());
    return 0;
}
