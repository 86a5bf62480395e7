#pragma once

// Starts a private Xvfb server for this test process and points DISPLAY at it, so
// windows, focus and mouse tests run on a real X server without touching the
// user's desktop. The server picks a free display number itself, so parallel test
// processes never collide. Ends the server when the process exits.
// Returns false (and leaves DISPLAY alone) when Xvfb cannot be started.
bool startVirtualDisplay (const char* screen = "2400x1600x24");
