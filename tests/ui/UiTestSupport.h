#pragma once

#include "ui/looks/CustomLAF.h"
#include "ui/looks/InterfaceFonts.h"

#include <functional>
#include <vector>

namespace juce
{
// JUCE's own message pump step (its modal loops are off in our build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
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
} // namespace UiTest
