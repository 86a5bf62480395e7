#pragma once

#include "ui/looks/CustomLAF.h"
#include "ui/looks/InterfaceFonts.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace juce
{
// JUCE's own message pump step (its modal loops are off in our build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);

// How failed assertions print geometry and colours, in place of their bytes.
template <typename Value>
void PrintTo (const Rectangle<Value>& r, std::ostream* os) { *os << "{ " << r.toString() << " }"; }
template <typename Value>
void PrintTo (const Point<Value>& p, std::ostream* os) { *os << "(" << p.toString() << ")"; }
inline void PrintTo (const Colour& c, std::ostream* os) { *os << "#" << c.toDisplayString (true); }
} // namespace juce

namespace UiTest
{
// Delivers messages, timers and window events until the condition holds or the
// time is up; returns the condition.
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return condition();
}

// Delivers messages, timers and window events for this long.
inline void runMessagesFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

// A component's direct children of one type, in order.
template <typename Child>
std::vector<Child*> childrenOfType (juce::Component& parent)
{
    std::vector<Child*> found;
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Child*> (child))
            found.push_back (typed);
    return found;
}

// Every component of type T below root, in depth-first order.
template <typename T>
std::vector<T*> findAll (juce::Component& root)
{
    std::vector<T*> found;
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        for (auto* inner : findAll<T> (*child))
            found.push_back (inner);
    }
    return found;
}

// The first text button below root that shows this text, or null.
inline juce::TextButton* findButton (juce::Component& root, const juce::String& text)
{
    for (auto* button : findAll<juce::TextButton> (root))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

// Runs every message posted to the message thread so far.
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// All text in the embedded Lato, for components drawn without our looks.
inline void useLatoEverywhere()
{
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (InterfaceFonts::latoRegular());
}

// Makes a look the process default for a test's life, as the editor does, and
// drops cached typefaces on both sides so fonts come from it.
template <typename Look = CustomLAF>
struct DefaultLook
{
    DefaultLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }
    ~DefaultLook()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    Look look;
};

// A transparent ARGB image of this size after painting into it.
inline juce::Image paintInto (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

// The smallest rectangle holding every pixel that passes the test; empty when none does.
inline juce::Rectangle<int> boundsWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
            }
    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    return boundsWhere (image, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

inline int countWhere (const juce::Image& image, const std::function<bool (juce::Colour)>& test)
{
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;
    return count;
}

// The number of pixels in which two pictures of one size differ.
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

// For each column of the picture, whether any pixel in it carries ink.
inline std::vector<bool> inkColumns (const juce::Image& image)
{
    std::vector<bool> columns ((size_t) image.getWidth(), false);
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight() && ! columns[(size_t) x]; ++y)
            columns[(size_t) x] = image.getPixelAt (x, y).getAlpha() > 0;
    return columns;
}

// What is wrong with a picture meant for people, or "" when nothing is: it has the
// size asked for and shows something, neither blank nor one flat colour (no colour
// covers more than 99 in 100 of its pixels).
inline juce::String pictureFault (const juce::Image& image, int width, int height)
{
    if (! image.isValid())
        return "no picture";
    if (image.getWidth() != width || image.getHeight() != height)
        return juce::String::formatted ("%d x %d, not %d x %d", image.getWidth(), image.getHeight(), width, height);

    std::unordered_map<juce::uint32, int> counts;
    bool inked = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto colour = image.getPixelAt (x, y);
            inked = inked || colour.getAlpha() > 0;
            ++counts[colour.getARGB()];
        }
    if (! inked)
        return "blank";

    int mostCommon = 0;
    for (const auto& entry : counts)
        mostCommon = juce::jmax (mostCommon, entry.second);
    if ((double) mostCommon > 0.99 * width * height)
        return juce::String::formatted ("flat: one colour covers %d of %d pixels", mostCommon, width * height);
    return {};
}

// A folder under the build tree for pictures that people look at.
inline juce::File pictureFolder()
{
    const auto base = juce::SystemStats::getEnvironmentVariable ("KELVRA_TEST_TMP", juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    auto folder = juce::File (base).getChildFile ("pictures");
    folder.createDirectory();
    return folder;
}

inline bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

// Writes a picture for people as PNG and reads it back: what is wrong with the file's
// picture (see pictureFault), or "" when nothing is.
inline juce::String writePicture (const juce::Image& image, const juce::File& file, int width, int height)
{
    if (! writePng (image, file))
        return "cannot write " + file.getFullPathName();
    return pictureFault (juce::ImageFileFormat::loadFrom (file), width, height);
}

#if ! JUCE_WINDOWS
// Linux's desktop dialogs, found on the PATH.

// PATH is this folder alone for the object's lifetime.
class ScopedPath
{
public:
    explicit ScopedPath (const juce::File& folder)
    {
        if (const auto* path = std::getenv ("PATH"))
            previous = std::string (path);
        setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath()
    {
        if (previous)
            setenv ("PATH", previous->c_str(), 1);
        else
            unsetenv ("PATH");
    }

private:
    std::optional<std::string> previous;
};

// JUCE opens the desktop's file dialog (zenity or kdialog, which it looks for with
// `which` on the PATH) when there is one, and looks once per process, at the first file
// chooser. Looking with an empty folder as the PATH makes every chooser of the process
// JUCE's own, which opens in the process and can be answered there, whatever the machine
// has installed. False when a chooser has looked before.
inline bool useJuceFileChoosers (const juce::File& emptyFolder)
{
    emptyFolder.createDirectory();
    const ScopedPath nothing (emptyFolder);
    return ! juce::FileChooser::isPlatformDialogAvailable();
}
#endif
} // namespace UiTest
