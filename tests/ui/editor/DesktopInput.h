#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// A person's mouse and computer keyboard on a real window system, for tests of
// where the keyboard focus goes. Keys travel as the hardware's do, to the window
// that has the system's input focus; clicks go through the window's peer, as the
// window system's events reach JUCE, with the pointer moved there first.
namespace DesktopInput
{
// Linux: starts a window manager (openbox) on this process's X server, which gives
// windows the focus as a desktop does, and waits until it runs. Windows: the system
// manages the focus itself; nothing to start. False when it cannot be started.
bool startWindowManager();

// Whether the window is the one that the system's key presses go to: the X input
// focus on Linux, the foreground window on Windows.
bool hasSystemFocus (juce::Component& window);

enum class Key
{
    noteC,   // 'a': the on-screen keyboard's lowest C of its computer-key octave
    digitTwo,
    returnKey,
    escapeKey,
    downKey
};

void keyDown (Key);
void keyUp (Key);

// Down and up.
void press (Key);

// Linux: JUCE reads its X connection only when the socket has data, so an event that a
// round trip (a menu's pointer query, say) has already taken into Xlib's queue waits for
// the next one, which on a desktop is the next mouse move. This gives the window such an
// event (a property change), and returns once the server has sent it. Windows: nothing
// to do.
void nudgeEventLoop (juce::Component& window);

// Delivers messages until the condition holds or the time is up, nudging the window's
// event loop now and then; returns the condition.
bool waitFor (juce::Component& window, std::function<bool()> condition, int timeoutMs = 5000);

#if JUCE_WINDOWS
// Whether the window with the system's focus is one of the system's dialogs (a file
// dialog), which JUCE does not see as a component.
bool systemDialogIsActive();
#endif

// A left click at this point of the component (its centre by default).
void click (juce::Component&, std::optional<juce::Point<float>> at = {});
} // namespace DesktopInput
