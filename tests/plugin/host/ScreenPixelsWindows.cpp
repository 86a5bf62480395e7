/*
 * Copies a screen rectangle into a juce::Image on Windows. The desktop DC is blitted into an
 * off-screen bitmap, read back as 32-bit rows, and each pixel is rebuilt as an opaque RGB colour.
 * A failed copy or read gives a null image.
 */
#include "tests/plugin/host/ScreenPixels.h"

#include <windows.h>

#include <vector>

juce::Image screenPixels (juce::Rectangle<int> area)
{
    const auto width = area.getWidth(), height = area.getHeight();
    auto* screen = GetDC (nullptr);
    auto* memory = CreateCompatibleDC (screen);
    auto* bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* previous = SelectObject (memory, bitmap);
    const bool copied = BitBlt (memory, 0, 0, width, height, screen, area.getX(), area.getY(), SRCCOPY) != 0;
    // GetDIBits requires that the bitmap is not selected into a device context, so the previous
    // object is selected back first.
    SelectObject (memory, previous);

    // Top-down rows of 32-bit BGRX pixels.
    BITMAPINFO format {};
    format.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    format.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so buffer row 0 is the top of the area.
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<juce::uint32> pixels ((size_t) width * (size_t) height);
    // GetDIBits returns the number of rows read, so anything short of height counts as failure.
    const bool read = copied && GetDIBits (memory, bitmap, 0, (UINT) height, pixels.data(), &format, DIB_RGB_COLORS) == height;

    // The GDI objects are released before the result is checked, so they are freed on both the
    // success and the failure path.
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);
    if (! read)
        return {};

    juce::Image picture (juce::Image::RGB, width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = pixels[(size_t) y * (size_t) width + (size_t) x];
            // Each pixel value keeps blue in its low byte, green in bits 8 to 15 and red in bits
            // 16 to 23. The top byte is ignored.
            picture.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xFF), (juce::uint8) ((pixel >> 8) & 0xFF),
                                                    (juce::uint8) (pixel & 0xFF)));
        }
    return picture;
}
