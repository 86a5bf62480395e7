/*
 * Reads a screen rectangle from the X root window into an opaque RGB image. If no display opens,
 * the result is a null image. If XGetImage fails, the result is an image of the requested size
 * that stays cleared.
 */
#include "tests/plugin/host/ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

juce::Image screenPixels (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
    if (auto* xImage = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(), (unsigned) area.getWidth(),
                                  (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                // Red is taken from bits 16 to 23 of each pixel value, green from 8 to 15 and blue
                // from 0 to 7. Any higher bits are dropped.
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF),
                                                        (juce::uint8) (pixel & 0xFF)));
            }
        XDestroyImage (xImage);
    }
    XCloseDisplay (display);
    return picture;
}
