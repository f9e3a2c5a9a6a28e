/*
 * Counts the calling thread's mutex lock and trylock calls while a scope is open, then passes each
 * call on to the next definition of that function. Flag, total and stack are thread-local, so a
 * scope must be read on its own thread. The total is not reset; a scope subtracts its starting
 * value.
 */
#include "MutexInterposer.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace
{
using LockFunction = int (*) (pthread_mutex_t*);

constinit thread_local bool counting = false;
constinit thread_local std::size_t lockCount = 0;
constinit thread_local int firstStackDepth = 0;
constinit thread_local void* firstStack[48] {};

std::atomic<LockFunction> realLock { nullptr }, realTrylock { nullptr };

LockFunction resolve (std::atomic<LockFunction>& slot, const char* name) noexcept
{
    auto function = slot.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, name));
        slot.store (function, std::memory_order_release);
    }
    return function;
}

// Runs before the real call, so a trylock that fails to get the mutex counts too.
void noteLock() noexcept
{
    if (! counting)
        return;
    ++lockCount;
    if (firstStackDepth == 0)
    {
        // With the depth still 0, a lock inside backtrace would enter this branch again and
        // recurse.
        counting = false;   // backtrace may lock on its first use
        firstStackDepth = backtrace (firstStack, 48);
        counting = true;
    }
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    noteLock();
    return resolve (realLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    noteLock();
    return resolve (realTrylock, "pthread_mutex_trylock") (mutex);
}

namespace VondTest
{
ScopedMutexLockCounter::ScopedMutexLockCounter() noexcept : start (lockCount), wasCounting (counting)
{
    // A nested scope also discards the stack kept for the outer one.
    firstStackDepth = 0;
    counting = true;
}

ScopedMutexLockCounter::~ScopedMutexLockCounter() noexcept { counting = wasCounting; }

std::size_t ScopedMutexLockCounter::locks() const noexcept { return lockCount - start; }

void ScopedMutexLockCounter::printFirstLockStack() const noexcept
{
    if (locks() > 0 && firstStackDepth > 0)
        backtrace_symbols_fd (firstStack, firstStackDepth, STDERR_FILENO);
}
} // namespace VondTest
