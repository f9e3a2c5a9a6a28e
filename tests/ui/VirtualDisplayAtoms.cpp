/*
 * Resolves two Xlib functions at run time, connects to the default display and interns a list of
 * window-manager atoms there; a failed step ends the function quietly.
 */
#include "ui/VirtualDisplayAtoms.h"

#include <dlfcn.h>

#include <initializer_list>

namespace VondUiTest
{
void createWindowManagerAtoms()
{
    // libX11 is loaded the way the framework loads it, so the suite links nothing more.
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    // Opened on the first call only; later calls reuse the result, even a null one.
    static void* display = openDisplay (nullptr);
    if (display == nullptr)
        return;
    // The final 0 is Xlib's only_if_exists flag, so a missing atom is created, not just looked up.
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);
}
} // namespace VondUiTest
