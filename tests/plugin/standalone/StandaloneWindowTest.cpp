// Runs the standalone program three times under the current X display, as a user would.
// The first time it waits for its top-level window titled "Kelvra", checks that the
// window shows the editor, holds a key of the on-screen keyboard with the mouse and
// one with the computer keyboard (each key lights up), makes the window larger by
// its corner, and closes it with WM_DELETE_WINDOW, expecting exit code 0 and the
// settings and window size kept in the user's application-data folder. The second
// time the window opens at the size it was left at; a click on ">" loads the next
// preset and a drag turns the first operator's ratio knob, which marks the preset
// modified. The third time the window shows them again: the preset's name with its
// mark and the knob with its value, each judged by comparing that place of the
// screen with the picture the second run left there before it quit.
//
// Usage: kelvra_standalone_window_test (--home <folder> | --wine-prefix <prefix>) <picture.png> <command...>
// The program runs Linux's build with a fresh home folder, or Windows's build in a
// Wine prefix (the command then starts Wine); the picture shows the first window,
// and a second one beside it (-restarted) the third.
#include "XScreen.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using namespace XScreen;
using std::chrono::seconds;

int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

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
        const bool appeared = waitFor (seconds (60), [&] {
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
        return *window;
    }

    void closeAndExpectCleanExit (Window window)
    {
        sendDeleteWindow (display, window);
        int status = 0;
        if (! waitFor (seconds (30), [&] { return waitpid (child, &status, WNOHANG) == child; }))
            throw Failure { "the standalone did not quit after WM_DELETE_WINDOW" };
        child = -1;
        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            throw Failure { "the standalone did not exit cleanly" };
    }

private:
    Display* display;
    pid_t child = -1;
};

// The editor's size when no size is stored, as on the first run.
constexpr int editorDefaultWidth = 1036, editorDefaultHeight = 665;

// JUCE's window frame around the editor: a border on every side and the title bar
// above it, measured on the first run's window.
struct Frame
{
    int border = 0, top = 0;

    static Frame around (const Area& window)
    {
        const Frame frame { (window.width - editorDefaultWidth) / 2,
                            window.height - editorDefaultHeight - (window.width - editorDefaultWidth) / 2 };
        if (frame.border < 0 || frame.border > 16 || frame.top < frame.border || frame.top > 64)
            throw Failure { "the window is not the editor in JUCE's frame" };
        return frame;
    }

    Area editorIn (const Area& window) const
    {
        return { window.x + border, window.y + top, window.width - 2 * border, window.height - top - border };
    }
};

// Places on the editor's design canvas, which it scales to its size.
struct DesignRect
{
    float x, y, w, h;
};

constexpr float designWidth = 1555.0f, designHeight = 998.0f;
constexpr DesignRect presetName { 636.0f, 38.0f, 338.0f, 54.0f }; // the preset bar's combo box
constexpr DesignRect nextPresetButton { 984.0f, 38.0f, 52.0f, 54.0f }; // ">"
constexpr DesignRect ratioControl { 846.0f, 221.4f, 86.0f, 138.6f }; // operator 1's ratio knob and its value
constexpr DesignRect ratioDial { 846.0f, 221.4f, 86.0f, 100.0f };
constexpr DesignRect restingPlace { 200.0f, 320.0f, 20.0f, 20.0f }; // empty panel beside the FM matrix

// The whole pixels inside a design rectangle.
Area onScreen (const Area& editor, DesignRect r)
{
    const auto sx = (float) editor.width / designWidth, sy = (float) editor.height / designHeight;
    const auto left = (int) std::ceil (r.x * sx), top = (int) std::ceil (r.y * sy);
    return { editor.x + left, editor.y + top, (int) std::floor ((r.x + r.w) * sx) - left,
             (int) std::floor ((r.y + r.h) * sy) - top };
}

std::string centreOf (const Area& a) { return at (a.x + a.width / 2, a.y + a.height / 2); }

// The row just above the bottom edge, where the white keys run along the window.
int keyRowY (const Area& area) { return area.y + area.height - 12; }

int accentPixelsAlongKeys (Display* display, const Area& area)
{
    int count = 0;
    for (const auto& pixel : screenRow (display, area.x, keyRowY (area), area.width))
        count += pixel.isAccent() ? 1 : 0;
    return count;
}

// What keeps the window from showing the editor, or nothing.
std::string editorProblem (Display* display, const Area& area)
{
    if (area.width < editorDefaultWidth || area.height < editorDefaultHeight)
        return "the window is smaller than the editor";
    if (! screenPixel (display, area.x + area.width / 2 + 8, keyRowY (area)).isWhiteKey())
        return "no white key at the bottom of the window: the editor is not shown";
    if (accentPixelsAlongKeys (display, area) != 0)
        return "a key is lit before any is played";
    return {};
}

// The window paints its editor some time after it appears.
void expectEditorShown (Display* display, const Area& area)
{
    std::string problem;
    if (! waitFor (seconds (30), [&] { return (problem = editorProblem (display, area)).empty(); }))
        throw Failure { problem };
}

// Holds a key down with the given xdotool actions until some key along the bottom
// lights up in the accent colour, then lets go. A hold that lights nothing is let go
// and made again: the editor hands the keyboard focus to the on-screen keyboard a
// while after it opens, and a key pressed before then reaches nothing.
void expectKeyLightsWhileHeld (Display* display, const Area& area, const std::string& hold, const std::string& release,
                               const char* what)
{
    int lit = 0;
    const bool shown = waitFor (seconds (60), [&] {
        if (! run ("xdotool " + hold))
            throw Failure { std::string ("xdotool could not hold ") + what };
        const bool lights = waitFor (seconds (3), [&] { return (lit = accentPixelsAlongKeys (display, area)) > 10; });
        run ("xdotool " + release);
        return lights;
    });
    std::printf ("%s: %d accent pixels along the keys\n", what, lit);
    if (! shown)
        throw Failure { std::string ("the key held by ") + what + " did not light up in the accent colour" };
    if (! waitFor (seconds (10), [&] { return accentPixelsAlongKeys (display, area) == 0; }))
        throw Failure { std::string ("the key held by ") + what + " stayed lit after it was let go" };
}

// The picture of a place once it is the same twice in a row.
Picture settledPicture (Display* display, const Area& place, const std::string& what)
{
    auto last = screenPicture (display, place);
    if (! waitFor (seconds (20), [&] {
            auto now = screenPicture (display, place);
            const bool same = now == last;
            last = std::move (now);
            return same;
        }))
        throw Failure { what + " kept changing" };
    return last;
}

Picture waitForChange (Display* display, const Area& place, const Picture& from, const std::string& what)
{
    if (! waitFor (seconds (20), [&] { return screenPicture (display, place) != from; }))
        throw Failure { what };
    return settledPicture (display, place, what);
}

// Makes the xdotool gesture until the place shows something else (a click or a drag
// made while a loaded machine is still busy with the window may come to nothing),
// then waits for it to settle.
Picture changeBy (Display* display, const std::string& gesture, const Area& place, const Picture& from, const std::string& what)
{
    if (! waitFor (seconds (40), [&] {
            run ("xdotool " + gesture);
            return waitFor (seconds (5), [&] { return screenPicture (display, place) != from; });
        }))
        throw Failure { what };
    return settledPicture (display, place, what);
}

// The place shows again what it showed before the program quit.
void expectShownAgain (Display* display, const Area& place, const Picture& before, const std::string& what)
{
    int differing = 0;
    if (! waitFor (seconds (30), [&] { return (differing = screenPicture (display, place).differingPixels (before)) == 0; }))
        throw Failure { what + " did not come back: " + std::to_string (differing) + " of "
                        + std::to_string (before.pixels.size()) + " pixels differ from what the window showed before it quit" };
}

// The window as the X server shows it, into a PNG.
void writePicture (Window window, const fs::path& file)
{
    fs::create_directories (file.parent_path());
    if (! run ("xwd -silent -id " + std::to_string (window) + " | /usr/bin/convert xwd:- " + file.string()))
        throw Failure { "could not take a picture of the window" };
}

// A window resized by hand may reopen a pixel off (the editor keeps its aspect ratio);
// one that opened at a stored size reopens at that size.
void expectReopenedAt (const Area& area, const Area& leftAt, int tolerance)
{
    std::printf ("window reopened at %dx%d\n", area.width, area.height);
    if (std::abs (area.width - leftAt.width) > tolerance || std::abs (area.height - leftAt.height) > tolerance)
        throw Failure { "the window did not open at the size it was left at, "
                        + std::to_string (leftAt.width) + "x" + std::to_string (leftAt.height) };
}

struct FirstRunResult
{
    Frame frame;
    Area leftAt;
};

// The first run: the editor, two held notes, a larger window, a clean exit.
FirstRunResult firstRun (Display* display, const std::vector<std::string>& command, const fs::path& picture)
{
    Session session (display, command);
    const auto window = session.waitForWindow();
    const auto area = screenArea (display, window);
    expectEditorShown (display, area);
    const auto frame = Frame::around (area);
    writePicture (window, picture);

    // Let go over the panel, so that no key stays hovered.
    const int keyX = area.x + area.width / 2 + 8;
    const auto rest = centreOf (onScreen (frame.editorIn (area), restingPlace));
    expectKeyLightsWhileHeld (display, area, "mousemove " + at (keyX, keyRowY (area)) + " mousedown 1",
                              "mouseup 1 mousemove " + rest, "the mouse");
    // The computer keyboard plays the on-screen keyboard, which has the focus.
    expectKeyLightsWhileHeld (display, area, "windowfocus " + std::to_string (window) + " keydown a", "keyup a",
                              "the computer keyboard");

    // A drag of the window's bottom-right corner makes it larger; it has its new size
    // once that stays the same and the editor fills it.
    const auto corner = at (area.x + area.width - 4, area.y + area.height - 4);
    const auto moved = at (area.x + area.width + 196, area.y + area.height + 126);
    run ("xdotool mousemove " + corner + " mousedown 1 mousemove " + moved + " sleep 0.3 mouseup 1 mousemove " + rest);
    auto larger = area;
    waitFor (seconds (20), [&] {
        const auto now = screenArea (display, window);
        const bool unchanged = now.width == larger.width && now.height == larger.height;
        larger = now;
        return unchanged && larger.width > area.width + 100 && editorProblem (display, larger).empty();
    });
    std::printf ("window %dx%d, after the drag %dx%d\n", area.width, area.height, larger.width, larger.height);
    if (larger.width <= area.width + 100 || larger.height <= area.height + 60)
        throw Failure { "the window did not grow when its corner was dragged" };
    expectEditorShown (display, larger);

    session.closeAndExpectCleanExit (window);
    return { frame, larger };
}

// What the window showed when the second run quit.
struct LeftShowing
{
    Area window;
    Picture presetName, ratio;
};

// The second run opens the window at the size it was left at; a click on ">" loads
// the next preset, then a drag turns a knob, which marks the preset modified.
LeftShowing secondRun (Display* display, const std::vector<std::string>& command, const FirstRunResult& first)
{
    Session session (display, command);
    const auto window = session.waitForWindow();
    const auto area = screenArea (display, window);
    expectReopenedAt (area, first.leftAt, 2);
    expectEditorShown (display, area);

    const auto editor = first.frame.editorIn (area);
    const auto name = onScreen (editor, presetName), ratio = onScreen (editor, ratioControl);
    const auto rest = centreOf (onScreen (editor, restingPlace));
    run ("xdotool mousemove " + rest);

    const auto initial = settledPicture (display, name, "the preset's name");
    const auto loaded = changeBy (display, "mousemove " + centreOf (onScreen (editor, nextPresetButton)) + " click 1 mousemove " + rest,
                                  name, initial, "the preset's name did not change when \">\" was clicked");

    const auto unturned = settledPicture (display, ratio, "the ratio knob");
    const auto dial = onScreen (editor, ratioDial);
    const int x = dial.x + dial.width / 2, y = dial.y + dial.height / 2;
    changeBy (display, "mousemove " + at (x, y) + " mousedown 1 mousemove " + at (x, y - 30) + " mousemove " + at (x, y - 60)
                  + " mouseup 1 mousemove " + rest,
              ratio, unturned, "the ratio knob did not turn when dragged");
    const auto marked = waitForChange (display, name, loaded, "the preset was not marked modified when its knob turned");

    LeftShowing left { area, marked, settledPicture (display, ratio, "the ratio knob") };
    session.closeAndExpectCleanExit (window);
    return left;
}

// The third run shows the preset's name with its mark and the knob's value as they
// were left.
void thirdRun (Display* display, const std::vector<std::string>& command, const Frame& frame, const LeftShowing& left,
               const fs::path& picture)
{
    Session session (display, command);
    const auto window = session.waitForWindow();
    const auto area = screenArea (display, window);
    expectReopenedAt (area, left.window, 0);
    expectEditorShown (display, area);

    const auto editor = frame.editorIn (area);
    run ("xdotool mousemove " + centreOf (onScreen (editor, restingPlace)));
    expectShownAgain (display, onScreen (editor, presetName), left.presetName, "the preset's name and modified mark");
    expectShownAgain (display, onScreen (editor, ratioControl), left.ratio, "the ratio knob's value");
    writePicture (window, picture);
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
    const auto restartedPicture = fs::path (picture).replace_filename (picture.stem().string() + "-restarted.png");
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
        const auto first = firstRun (display, command, picture);
        expectFilesKept (files);
        const auto left = secondRun (display, command, first);
        thirdRun (display, command, first.frame, left, restartedPicture);
    }
    catch (const Failure& failure)
    {
        XCloseDisplay (display);
        return fail (failure.message);
    }
    XCloseDisplay (display);
    std::printf ("exited cleanly three times; window size, preset, modified mark and value kept\n");
    return 0;
}
