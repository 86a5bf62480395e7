#include "ui/looks/DefaultLooks.h"

namespace DefaultLooks
{
namespace
{
std::vector<juce::LookAndFeel*>& openLooks()
{
    static std::vector<juce::LookAndFeel*> looks;
    return looks;
}

void makeDefault (juce::LookAndFeel* look)
{
    juce::LookAndFeel::setDefaultLookAndFeel (look);
    // Typefaces are cached by name; the new default decides them from now on.
    juce::Typeface::clearTypefaceCache();
}
} // namespace

void add (juce::LookAndFeel& look)
{
    JUCE_ASSERT_MESSAGE_THREAD
    openLooks().push_back (&look);
    makeDefault (&look);
}

void remove (juce::LookAndFeel& look)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto& looks = openLooks();
    looks.erase (std::remove (looks.begin(), looks.end(), &look), looks.end());
    makeDefault (looks.empty() ? nullptr : looks.back());
}
} // namespace DefaultLooks
