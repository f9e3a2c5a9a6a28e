#pragma once

// Counts pthread mutex locks taken on the calling thread while a scope is active. Only the
// real-time test executable links MutexInterposer.cpp, which defines pthread_mutex_lock and
// pthread_mutex_trylock in front of the C library's (they forward to the real ones).

#include <cstddef>

namespace VondTest
{
class ScopedMutexLockCounter
{
public:
    ScopedMutexLockCounter() noexcept;
    ~ScopedMutexLockCounter() noexcept;

    std::size_t locks() const noexcept;

    // Writes the call stack of the first lock counted in this scope to stderr (for the report).
    void printFirstLockStack() const noexcept;

    ScopedMutexLockCounter (const ScopedMutexLockCounter&) = delete;
    ScopedMutexLockCounter& operator= (const ScopedMutexLockCounter&) = delete;

private:
    std::size_t start;
    bool wasCounting;
};
} // namespace VondTest
