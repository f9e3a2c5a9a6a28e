// The host's restore: the binary wrapper, the XML inside it and the whole state load.

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (std::size_t) std::numeric_limits<int>::max())
        return -1;
    auto& processor = VondFuzz::freshProcessor();

    VondFuzz::checkLoad (processor, processor.loadStateBlob (data, (int) size));
    return 0;
}
