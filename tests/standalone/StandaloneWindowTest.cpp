// Runs the standalone program under the current X display, waits for its top-level
// window titled "Kelvra", checks that it shows the editor and that a click on the
// on-screen keyboard holds a key down, asks it to close with WM_DELETE_WINDOW and
// expects exit code 0.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
using Clock = std::chrono::steady_clock;

int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

std::string stringProperty (Display* display, Window window, const char* name)
{
    Atom type {};
    int format {};
    unsigned long count {}, after {};
    unsigned char* data = nullptr;
    std::string value;

    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 256, False, AnyPropertyType,
                            &type, &format, &count, &after, &data) == Success
        && data != nullptr && format == 8)
        value.assign (reinterpret_cast<char*> (data), count);
    if (data != nullptr)
        XFree (data);
    return value;
}

// JUCE sets WM_NAME as UTF8_STRING; other toolkits use _NET_WM_NAME.
std::string windowTitle (Display* display, Window window)
{
    auto title = stringProperty (display, window, "_NET_WM_NAME");
    return title.empty() ? stringProperty (display, window, "WM_NAME") : title;
}

std::optional<Window> findWindow (Display* display, Window parent, const std::string& title)
{
    Window root {}, parentOut {};
    Window* children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return std::nullopt;

    std::optional<Window> found;
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        if (windowTitle (display, children[i]) == title && XGetWindowAttributes (display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = findWindow (display, children[i], title);
    }
    if (children != nullptr)
        XFree (children);
    return found;
}

bool waitFor (std::chrono::seconds limit, const std::function<bool()>& condition)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

void sendDeleteWindow (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

struct Pixel
{
    int red, green, blue;
};

// The screen's pixel at a point, read back from the X server.
Pixel screenPixel (Display* display, int x, int y)
{
    Pixel pixel { 0, 0, 0 };
    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap))
    {
        const auto value = XGetPixel (image, 0, 0);
        pixel = { (int) ((value >> 16) & 0xFF), (int) ((value >> 8) & 0xFF), (int) (value & 0xFF) };
        XDestroyImage (image);
    }
    return pixel;
}

// The window's area on the screen.
struct Area
{
    int x, y, width, height;
};

Area screenArea (Display* display, Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    int x = 0, y = 0;
    Window child {};
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}

bool run (const std::string& command)
{
    return std::system (command.c_str()) == 0;
}

int fail (const char* message, pid_t child)
{
    std::fprintf (stderr, "FAILED: %s\n", message);
    if (child > 0)
    {
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
    }
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: standalone_window_test <standalone executable>", 0);

    // The standalone keeps its settings in the user's configuration folder: use a fresh one.
    char configTemplate[] = "/tmp/kelvra-standalone-XXXXXX";
    const char* config = mkdtemp (configTemplate);
    if (config == nullptr)
        return fail ("cannot create a configuration folder", 0);
    const std::string configFolder = std::string (config) + "/.config";
    setenv ("HOME", config, 1);
    setenv ("XDG_CONFIG_HOME", configFolder.c_str(), 1);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X display", 0);
    XSetErrorHandler (ignoreXErrors);

    // A window manager would have created these atoms; JUCE only uses atoms that exist
    // when it starts, so make them before the program does.
    XInternAtom (display, "WM_PROTOCOLS", False);
    XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    const pid_t child = fork();
    if (child == 0)
    {
        execl (argv[1], argv[1], static_cast<char*> (nullptr));
        _exit (127);
    }

    std::optional<Window> window;
    int status = 0;
    bool exitedEarly = false;
    const bool appeared = waitFor (std::chrono::seconds (45), [&] {
        if (waitpid (child, &status, WNOHANG) == child)
            return exitedEarly = true;
        window = findWindow (display, DefaultRootWindow (display), "Kelvra");
        return window.has_value();
    });

    if (exitedEarly)
        return fail ("the standalone exited before showing its window", 0);
    if (! appeared)
        return fail ("no window titled Kelvra appeared", child);

    std::printf ("window 0x%lx found\n", static_cast<unsigned long> (*window));
    std::this_thread::sleep_for (std::chrono::seconds (2));

    // The editor fills the window below the standalone's title bar: the on-screen
    // keyboard's white keys run along its bottom edge.
    const auto area = screenArea (display, *window);
    if (area.width < 1036 || area.height < 665)
        return fail ("the window is smaller than the editor", child);
    const int keyX = area.x + area.width / 2 + 8, keyY = area.y + area.height - 12;
    const auto idle = screenPixel (display, keyX, keyY);
    if (idle.red < 190 || idle.green < 190 || idle.blue < 190)
        return fail ("no white key at the bottom of the window: the editor is not shown", child);

    // Holding the mouse on the key holds the note: the key shows the accent colour.
    const auto at = std::to_string (keyX) + " " + std::to_string (keyY);
    if (! run ("xdotool mousemove " + at + " mousedown 1"))
        return fail ("xdotool could not press the mouse", child);
    auto held = idle;
    const bool lit = waitFor (std::chrono::seconds (10), [&] {
        held = screenPixel (display, keyX, keyY);
        return held.red > held.blue + 60 && held.green < idle.green - 40;
    });
    run ("xdotool mouseup 1 mousemove 0 0");
    std::printf ("key pixel idle %d,%d,%d held %d,%d,%d\n", idle.red, idle.green, idle.blue, held.red, held.green, held.blue);
    if (! lit)
        return fail ("the clicked key did not light up in the accent colour", child);

    sendDeleteWindow (display, *window);

    const bool exited = waitFor (std::chrono::seconds (30), [&] { return waitpid (child, &status, WNOHANG) == child; });
    if (! exited)
        return fail ("the standalone did not quit after WM_DELETE_WINDOW", child);
    if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return fail ("the standalone did not exit cleanly", 0);

    XCloseDisplay (display);

    // On quitting, the standalone keeps the processor state in its settings file.
    std::ifstream settings (configFolder + "/Kelvra.settings");
    const std::string text ((std::istreambuf_iterator<char> (settings)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all (config);
    if (text.find ("filterState") == std::string::npos)
        return fail ("the standalone did not save its state in Kelvra.settings", 0);

    std::printf ("exited with 0, state saved\n");
    return 0;
}
