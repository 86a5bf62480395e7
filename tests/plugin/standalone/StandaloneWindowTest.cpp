// Runs the standalone program twice under the current X display, as a user would:
// the first time it waits for its top-level window titled "Kelvra", checks that the
// window shows the editor, holds a key of the on-screen keyboard with the mouse and
// one with the computer keyboard (each key lights up), makes the window larger by
// its corner, and closes it with WM_DELETE_WINDOW, expecting exit code 0 and the
// settings and window size kept in the user's application-data folder; the second
// time the window opens at the size it was left at.
//
// Usage: kelvra_standalone_window_test (--home <folder> | --wine-prefix <prefix>) <picture.png> <command...>
// The program runs Linux's build with a fresh home folder, or Windows's build in a
// Wine prefix (the command then starts Wine); the picture shows the first window.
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
#include <vector>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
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

    bool isWhiteKey() const { return red >= 190 && green >= 190 && blue >= 190; }
    // The accent colour (orange-red) laid over a key.
    bool isAccent() const { return red > blue + 60 && green < 190; }
};

// A row of the screen's pixels, read back from the X server.
std::vector<Pixel> screenRow (Display* display, int x, int y, int width)
{
    std::vector<Pixel> row;
    if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, 1, AllPlanes, ZPixmap))
    {
        for (int i = 0; i < width; ++i)
        {
            const auto value = XGetPixel (image, i, 0);
            row.push_back ({ (int) ((value >> 16) & 0xFF), (int) ((value >> 8) & 0xFF), (int) (value & 0xFF) });
        }
        XDestroyImage (image);
    }
    return row;
}

Pixel screenPixel (Display* display, int x, int y)
{
    const auto row = screenRow (display, x, y, 1);
    return row.empty() ? Pixel { 0, 0, 0 } : row.front();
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

std::string at (int x, int y)
{
    return std::to_string (x) + " " + std::to_string (y);
}

std::string readFile (const fs::path& file)
{
    std::ifstream in (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Where the program keeps its files: the application-data folder of Linux
// (~/.config) or of Windows (AppData\Roaming of the Wine user).
struct UserFiles
{
    fs::path settings, properties;
};

struct Failure
{
    std::string message;
};

// One run of the program, from its start until it has exited.
class Session
{
public:
    Session (Display* d, const std::vector<std::string>& command) : display (d)
    {
        child = fork();
        if (child == 0)
        {
            std::vector<char*> arguments;
            for (const auto& word : command)
                arguments.push_back (const_cast<char*> (word.c_str()));
            arguments.push_back (nullptr);
            execvp (arguments[0], arguments.data());
            _exit (127);
        }
    }

    ~Session()
    {
        if (child > 0)
        {
            kill (child, SIGKILL);
            waitpid (child, nullptr, 0);
        }
    }

    Window waitForWindow()
    {
        std::optional<Window> window;
        int status = 0;
        bool exitedEarly = false;
        const bool appeared = waitFor (std::chrono::seconds (60), [&] {
            if (waitpid (child, &status, WNOHANG) == child)
                return exitedEarly = true;
            window = findWindow (display, DefaultRootWindow (display), "Kelvra");
            return window.has_value();
        });
        if (exitedEarly)
        {
            child = -1;
            throw Failure { "the standalone exited before showing its window" };
        }
        if (! appeared)
            throw Failure { "no window titled Kelvra appeared" };
        std::printf ("window 0x%lx found\n", static_cast<unsigned long> (*window));
        // The editor hands the keyboard focus to the on-screen keyboard 400 ms after opening.
        std::this_thread::sleep_for (std::chrono::seconds (2));
        return *window;
    }

    void closeAndExpectCleanExit (Window window)
    {
        sendDeleteWindow (display, window);
        int status = 0;
        if (! waitFor (std::chrono::seconds (30), [&] { return waitpid (child, &status, WNOHANG) == child; }))
            throw Failure { "the standalone did not quit after WM_DELETE_WINDOW" };
        child = -1;
        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            throw Failure { "the standalone did not exit cleanly" };
    }

private:
    Display* display;
    pid_t child = -1;
};

// The row just above the bottom edge, where the white keys run along the window.
int keyRowY (const Area& area) { return area.y + area.height - 12; }

int accentPixelsAlongKeys (Display* display, const Area& area)
{
    int count = 0;
    for (const auto& pixel : screenRow (display, area.x, keyRowY (area), area.width))
        count += pixel.isAccent() ? 1 : 0;
    return count;
}

void expectEditorShown (Display* display, const Area& area)
{
    if (area.width < 1036 || area.height < 665)
        throw Failure { "the window is smaller than the editor" };
    if (! screenPixel (display, area.x + area.width / 2 + 8, keyRowY (area)).isWhiteKey())
        throw Failure { "no white key at the bottom of the window: the editor is not shown" };
    if (accentPixelsAlongKeys (display, area) != 0)
        throw Failure { "a key is lit before any is played" };
}

// Holds a key down with the given xdotool actions, expects some key along the
// bottom to light up in the accent colour, then lets go.
void expectKeyLightsWhileHeld (Display* display, const Area& area, const std::string& hold, const std::string& release,
                               const char* what)
{
    if (! run ("xdotool " + hold))
        throw Failure { std::string ("xdotool could not hold ") + what };
    int lit = 0;
    const bool shown = waitFor (std::chrono::seconds (10), [&] { return (lit = accentPixelsAlongKeys (display, area)) > 10; });
    run ("xdotool " + release);
    std::printf ("%s: %d accent pixels along the keys\n", what, lit);
    if (! shown)
        throw Failure { std::string ("the key held by ") + what + " did not light up in the accent colour" };
    if (! waitFor (std::chrono::seconds (10), [&] { return accentPixelsAlongKeys (display, area) == 0; }))
        throw Failure { std::string ("the key held by ") + what + " stayed lit after it was let go" };
}

// The window as the X server shows it, into a PNG.
void writePicture (Window window, const fs::path& file)
{
    fs::create_directories (file.parent_path());
    if (! run ("xwd -silent -id " + std::to_string (window) + " | /usr/bin/convert xwd:- " + file.string()))
        throw Failure { "could not take a picture of the window" };
}

// The first run: the editor, two held notes, a larger window, a clean exit.
Area firstRun (Display* display, const std::vector<std::string>& command, const fs::path& picture)
{
    Session session (display, command);
    const auto window = session.waitForWindow();
    auto area = screenArea (display, window);
    expectEditorShown (display, area);
    writePicture (window, picture);

    // Let go over the panel above the keys, so that no key stays hovered.
    const int keyX = area.x + area.width / 2 + 8;
    const auto panel = at (area.x + area.width / 2, area.y + area.height / 4);
    expectKeyLightsWhileHeld (display, area, "mousemove " + at (keyX, keyRowY (area)) + " mousedown 1",
                              "mouseup 1 mousemove " + panel, "the mouse");
    // The computer keyboard plays the on-screen keyboard, which has the focus.
    expectKeyLightsWhileHeld (display, area, "windowfocus " + std::to_string (window) + " keydown a", "keyup a",
                              "the computer keyboard");

    // A drag of the window's bottom-right corner makes it larger.
    const auto corner = at (area.x + area.width - 4, area.y + area.height - 4);
    const auto moved = at (area.x + area.width + 196, area.y + area.height + 126);
    run ("xdotool mousemove " + corner + " mousedown 1 mousemove " + moved + " sleep 0.3 mouseup 1 mousemove " + panel);
    waitFor (std::chrono::seconds (10), [&] { return screenArea (display, window).width > area.width + 100; });
    const auto larger = screenArea (display, window);
    std::printf ("window %dx%d, after the drag %dx%d\n", area.width, area.height, larger.width, larger.height);
    if (larger.width <= area.width + 100 || larger.height <= area.height + 60)
        throw Failure { "the window did not grow when its corner was dragged" };
    std::this_thread::sleep_for (std::chrono::seconds (1));

    session.closeAndExpectCleanExit (window);
    return larger;
}

// The second run opens the window at the size it was left at.
void secondRun (Display* display, const std::vector<std::string>& command, const Area& leftAt)
{
    Session session (display, command);
    const auto window = session.waitForWindow();
    const auto area = screenArea (display, window);
    std::printf ("window reopened at %dx%d\n", area.width, area.height);
    if (std::abs (area.width - leftAt.width) > 2 || std::abs (area.height - leftAt.height) > 2)
        throw Failure { "the window did not open at the size it was left at" };
    expectEditorShown (display, area);
    session.closeAndExpectCleanExit (window);
}

void expectFilesKept (const UserFiles& files)
{
    if (readFile (files.settings).find ("filterState") == std::string::npos)
        throw Failure { "the standalone did not save its state in " + files.settings.string() };
    if (fs::file_size (files.properties) == 0)
        throw Failure { "the editor did not keep its size in " + files.properties.string() };
    std::printf ("state saved in %s, window size in %s\n", files.settings.c_str(), files.properties.c_str());
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "FAILED: %s\n", message.c_str());
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 5 || (std::strcmp (argv[1], "--home") != 0 && std::strcmp (argv[1], "--wine-prefix") != 0))
        return fail ("usage: kelvra_standalone_window_test (--home <folder> | --wine-prefix <prefix>) <picture.png> <command...>");

    const fs::path folder = fs::absolute (argv[2]);
    const fs::path picture = fs::absolute (argv[3]);
    const std::vector<std::string> command (argv + 4, argv + argc);
    UserFiles files;
    if (std::strcmp (argv[1], "--home") == 0)
    {
        // A fresh home folder: JUCE keeps the files under ~/.config.
        fs::remove_all (folder);
        fs::create_directories (folder);
        setenv ("HOME", folder.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
        files = { folder / ".config" / "Kelvra.settings", folder / ".config" / "Quorlane" / "Kelvra" / "Properties.bin" };
    }
    else
    {
        // The Wine user is the Unix user; the roaming application data is theirs.
        const auto* user = getpwuid (getuid());
        const auto roaming = folder / "drive_c" / "users" / (user != nullptr ? user->pw_name : "") / "AppData" / "Roaming";
        files = { roaming / "Kelvra" / "Kelvra.settings", roaming / "Quorlane" / "Kelvra" / "Properties.bin" };
        fs::remove (files.settings);
        fs::remove (files.properties);
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return fail ("no X display");
    XSetErrorHandler (ignoreXErrors);

    // A window manager would have created these atoms; JUCE only uses atoms that exist
    // when it starts, so make them before the program does.
    XInternAtom (display, "WM_PROTOCOLS", False);
    XInternAtom (display, "WM_DELETE_WINDOW", False);
    XSync (display, False);

    try
    {
        const auto leftAt = firstRun (display, command, picture);
        expectFilesKept (files);
        secondRun (display, command, leftAt);
    }
    catch (const Failure& failure)
    {
        XCloseDisplay (display);
        return fail (failure.message);
    }
    XCloseDisplay (display);
    std::printf ("exited cleanly twice, state and window size kept\n");
    return 0;
}
