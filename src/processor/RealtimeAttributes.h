#pragma once

// VOND_NONBLOCKING marks a function that must not allocate, free, lock or make a system call.
// In the RealtimeSanitizer build (VOND_SANITIZER=realtime) it is clang's [[clang::nonblocking]],
// which the sanitizer checks at run time for the function and everything it calls; elsewhere it
// is empty.

#if defined(VOND_REALTIME_SANITIZER) && defined(__clang__)
 #define VOND_NONBLOCKING [[clang::nonblocking]]
#else
 #define VOND_NONBLOCKING
#endif
