// What the X server shows: top-level windows found by title, their place on the
// screen, pixels and pictures of screen areas read back, and the window manager's
// close request.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace XScreen
{
// Reads a named window property as text, fetching up to 256 32-bit units (1024 bytes) without
// deleting it. Only 8-bit data is kept, so a missing property, a failed request or a property in
// another format all give an empty string. Xlib's buffer is freed whenever one came back, even
// when it was not used.
inline std::string stringProperty (Display* display, Window window, const char* name)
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
inline std::string windowTitle (Display* display, Window window)
{
    auto title = stringProperty (display, window, "_NET_WM_NAME");
    // An empty _NET_WM_NAME counts as absent, so a window that sets only WM_NAME is still found by
    // its title.
    return title.empty() ? stringProperty (display, window, "WM_NAME") : title;
}

// Searches depth-first below parent for a viewable window with exactly this title. XQueryTree
// lists children bottom to top, so the lowest matching child wins. A child with the right title
// that is not viewable is skipped, but its descendants are still searched. Returns nullopt if the
// query fails or nothing matches.
inline std::optional<Window> findWindow (Display* display, Window parent, const std::string& title)
{
    Window root {}, parentOut {};
    Window* children = nullptr;
    unsigned int count = 0;
    if (! XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return std::nullopt;

    std::optional<Window> found;
    // The loop stops at the first hit, whether it came from this level or from a recursive call.
    for (unsigned int i = 0; i < count && ! found; ++i)
    {
        XWindowAttributes attributes {};
        if (windowTitle (display, children[i]) == title && XGetWindowAttributes (display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            found = children[i];
        else
            found = findWindow (display, children[i], title);
    }
    // The children list is freed only after every recursive call has finished with it.
    if (children != nullptr)
        XFree (children);
    return found;
}

// Polls the condition every 100 ms until it holds or the time is up.
inline bool waitFor (std::chrono::seconds limit, const std::function<bool()>& condition)
{
    // steady_clock is not moved by changes to the system clock. With a zero limit the loop never
    // runs, so the condition is not even tried once and the result is false.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    return false;
}

// Sends the WM_DELETE_WINDOW protocol message a window manager sends when the user closes a
// window. With an empty event mask, the X server delivers the event to the client that created the
// window.
inline void sendDeleteWindow (Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long> (XInternAtom (display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    // Flushes so the request leaves now instead of waiting for the next request that would flush
    // it.
    XFlush (display);
}

struct Pixel
{
    // Each channel is 0–255, as unpacked by screenPicture.
    int red, green, blue;

    bool operator== (const Pixel&) const = default;
    // All three channels must reach 190, so light greys count as well as pure white.
    bool isWhiteKey() const { return red >= 190 && green >= 190 && blue >= 190; }
    // The accent colour (orange-red) laid over a key.
    bool isAccent() const { return red > blue + 60 && green < 190; }
};

// An area of the screen, in screen pixels.
struct Area
{
    int x, y, width, height;

    bool operator== (const Area&) const = default;
};

// The pixels of an area of the screen, row by row, read back from the X server.
struct Picture
{
    Area area {};
    std::vector<Pixel> pixels;

    bool operator== (const Picture&) const = default;

    // When the sizes differ, every pixel of the larger picture counts as different: 4 against 6
    // pixels gives 6.
    int differingPixels (const Picture& other) const
    {
        if (pixels.size() != other.pixels.size())
            return (int) std::max (pixels.size(), other.pixels.size());
        int count = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            count += pixels[i] == other.pixels[i] ? 0 : 1;
        return count;
    }
};

// Reads the area from the root window, so it sees whatever is on top there. Each pixel value is
// unpacked as 8-bit red, green and blue at bits 16, 8 and 0. Pixels are stored row-major at index
// y * width + x. An empty area, or a failed XGetImage, gives a picture with no pixels.
inline Picture screenPicture (Display* display, const Area& area)
{
    Picture picture { area, {} };
    if (area.width <= 0 || area.height <= 0)
        return picture;
    if (auto* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, (unsigned) area.width,
                                 (unsigned) area.height, AllPlanes, ZPixmap))
    {
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
            {
                const auto value = XGetPixel (image, x, y);
                picture.pixels.push_back ({ (int) ((value >> 16) & 0xFF), (int) ((value >> 8) & 0xFF), (int) (value & 0xFF) });
            }
        XDestroyImage (image);
    }
    return picture;
}

inline std::vector<Pixel> screenRow (Display* display, int x, int y, int width)
{
    return screenPicture (display, { x, y, width, 1 }).pixels;
}

inline Pixel screenPixel (Display* display, int x, int y)
{
    const auto row = screenRow (display, x, y, 1);
    // A failed read gives black rather than an empty result.
    return row.empty() ? Pixel { 0, 0, 0 } : row.front();
}

// The window's area on the screen.
inline Area screenArea (Display* display, Window window)
{
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);
    int x = 0, y = 0;
    Window child {};
    // attributes.x and y are relative to the parent, which may be a window manager's frame.
    // Translating the origin to the root gives the on-screen position. If XGetWindowAttributes
    // fails, the size stays 0.
    XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    return { x, y, attributes.width, attributes.height };
}
} // namespace XScreen
