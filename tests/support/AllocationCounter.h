#pragma once

// Counts heap allocations and frees made on the calling thread while a scope is active. The
// test binaries replace the global operator new/delete (AllocationCounter.cpp) to do this, so a
// test can prove that a block of audio-thread code allocates and frees nothing.

#include <cstddef>

namespace VondTest
{
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    std::size_t allocations() const noexcept;
    std::size_t frees() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    std::size_t startAllocations, startFrees;
    bool wasCounting;
};
} // namespace VondTest
