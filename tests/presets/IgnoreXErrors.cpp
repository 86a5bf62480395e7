// Under a bare X server (no window manager) JUCE refers to atoms that do not exist, and
// Xlib's default error handler would end the process; JUCE installs its own handler only
// in applications, so a test program installs one at start.
#include <X11/Xlib.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

[[maybe_unused]] const auto previousHandler = XSetErrorHandler (ignoreXErrors);
} // namespace
