#include "tests/ui/editor/DesktopInput.h"

#include "tests/ui/UiTestSupport.h"

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <X11/Xatom.h>
 #include <X11/Xlib.h>

 #include <csignal>
 #include <cstdlib>
 #include <fcntl.h>
 #include <sys/prctl.h>
 #include <unistd.h>
#endif

namespace DesktopInput
{
#if JUCE_WINDOWS
bool startWindowManager()
{
    return true;
}

void nudgeEventLoop (juce::Component&) {}

bool hasSystemFocus (juce::Component& window)
{
    return window.getWindowHandle() != nullptr && GetForegroundWindow() == (HWND) window.getWindowHandle();
}

bool systemDialogIsActive()
{
    char className[64] {};
    const auto window = GetForegroundWindow();
    return window != nullptr && GetClassNameA (window, className, (int) sizeof (className)) > 0
        && juce::String (className) == "#32770";
}

namespace
{
WORD virtualKey (Key key)
{
    switch (key)
    {
        case Key::noteC:     return 'A';
        case Key::digitTwo:  return '2';
        case Key::returnKey: return VK_RETURN;
        case Key::escapeKey: return VK_ESCAPE;
        case Key::downKey:   return VK_DOWN;
    }
    return 0;
}

// As the keyboard driver sends it: into the system's input queue, to the focused window.
void send (Key key, bool down)
{
    INPUT input {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey (key);
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput (1, &input, sizeof (input));
}
} // namespace
#else
namespace
{
// A connection of the test's own, kept for the process.
Display* testDisplay()
{
    static auto* display = XOpenDisplay (nullptr);
    return display;
}

// The window manager selection of screen 0, which a running manager owns.
bool windowManagerRuns()
{
    auto* display = testDisplay();
    return display != nullptr && XGetSelectionOwner (display, XInternAtom (display, "WM_S0", False)) != None;
}

const char* keyName (Key key)
{
    switch (key)
    {
        case Key::noteC:     return "a";
        case Key::digitTwo:  return "2";
        case Key::returnKey: return "Return";
        case Key::escapeKey: return "Escape";
        case Key::downKey:   return "Down";
    }
    return "";
}

// Through the X server's test extension, as a hardware key: to the window with the input focus.
void send (Key key, bool down)
{
    const auto command = juce::String ("xdotool ") + (down ? "keydown " : "keyup ") + keyName (key);
    [[maybe_unused]] const auto result = std::system (command.toRawUTF8());
}
} // namespace

bool startWindowManager()
{
    if (windowManagerRuns())
        return true;

    const auto pid = fork();
    if (pid < 0)
        return false;

    if (pid == 0)
    {
        // Ends with the test process; its output is of no use to the test.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        const auto devNull = open ("/dev/null", O_RDWR);
        for (const auto stream : { 0, 1, 2 })
            dup2 (devNull, stream);
        execlp ("openbox", "openbox", "--sm-disable", static_cast<char*> (nullptr));
        _exit (127);
    }

    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (! windowManagerRuns() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);
    return windowManagerRuns();
}

bool hasSystemFocus (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->isFocused();
}

void nudgeEventLoop (juce::Component& window)
{
    auto* display = testDisplay();
    const auto handle = (Window) (juce::pointer_sized_int) window.getWindowHandle();
    if (display == nullptr || handle == 0)
        return;
    const unsigned char value = 1;
    XChangeProperty (display, handle, XInternAtom (display, "KELVRA_TEST_NUDGE", False), XA_CARDINAL, 8, PropModeReplace, &value, 1);
    XSync (display, False);
}
#endif

bool waitFor (juce::Component& window, std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
    {
        nudgeEventLoop (window);
        UiTest::pumpUntil (condition, 50);
    }
    return condition();
}

void keyDown (Key key) { send (key, true); }
void keyUp (Key key) { send (key, false); }

void press (Key key)
{
    keyDown (key);
    keyUp (key);
}

namespace
{
void sendMouse (juce::ComponentPeer& peer, juce::Point<float> inPeer, juce::ModifierKeys mods)
{
    juce::ModifierKeys::currentModifiers = mods;
    peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                           juce::Time::currentTimeMillis());
}
} // namespace

void click (juce::Component& component, std::optional<juce::Point<float>> at)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return;

    // A real click comes after the window events sent before it (the focus leaving for
    // a message box just opened, say): those are handled first.
    nudgeEventLoop (peer->getComponent());
    UiTest::deliverPendingMessages();

    const auto local = at.value_or (component.getLocalBounds().toFloat().getCentre());
    const auto inPeer = peer->getComponent().getLocalPoint (&component, local);
    juce::Desktop::setMousePosition (component.localPointToGlobal (local).roundToInt());

    sendMouse (*peer, inPeer, {});
   #if ! JUCE_WINDOWS
    // JUCE's X11 code asks the window manager to activate the window on every button
    // press. For a window that has the focus the request changes nothing but makes
    // openbox take the focus away and give it back, and what opens in that moment (a
    // menu, the category browser) misses it: asked only when the window lacks it.
    if (! peer->isFocused())
        peer->toFront (true);
   #endif
    sendMouse (*peer, inPeer, juce::ModifierKeys::leftButtonModifier);
    sendMouse (*peer, inPeer, {});
}
} // namespace DesktopInput
