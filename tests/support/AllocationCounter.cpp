/*
 * Replaces the global new and delete operators with versions over malloc, aligned_alloc and free
 * that count calls on the current thread while a scope is open. The operators share three helpers,
 * which touch the counters only when the thread's flag is set. A scope notes the running totals at
 * its start and reports the difference, so an outer scope's figures include those of a nested one.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;
    // malloc may return null for size 0, which would be taken for a failure here, so one byte is
    // requested.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocationCount;
    const auto align = static_cast<std::size_t> (alignment);
    // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes at alignment 64 give
    // 163 / 64 * 64 = 128.
    const auto rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (auto* p = std::aligned_alloc (align, rounded))
        return p;
    throw std::bad_alloc();
}

void release (void* p) noexcept
{
    // Deleting null frees nothing, so it is not counted.
    if (p == nullptr)
        return;
    if (counting)
        ++freeCount;
    std::free (p);
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }

namespace VondTest
{
ScopedAllocationCounter::ScopedAllocationCounter() noexcept
    : startAllocations (allocationCount), startFrees (freeCount), wasCounting (counting)
{
    counting = true;
}

// Puts back the earlier flag, so an outer scope goes on counting.
ScopedAllocationCounter::~ScopedAllocationCounter() noexcept { counting = wasCounting; }

std::size_t ScopedAllocationCounter::allocations() const noexcept { return allocationCount - startAllocations; }
std::size_t ScopedAllocationCounter::frees() const noexcept { return freeCount - startFrees; }
} // namespace VondTest
