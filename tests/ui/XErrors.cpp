// Kept apart from the framework's headers, which clash with Xlib's macros.

#include <X11/Xlib.h>

namespace VondUiTest
{
void ignoreXErrors();

// The framework installs its own X error handler only in a real application; without one,
// Xlib's default handler ends the process on the first harmless error (a window-manager hint
// the bare virtual display does not know). The tests run as the application does.
void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}
} // namespace VondUiTest
