#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quor
{
// A component shown while at least one client wants it: clients call show when
// they appear and hide when they go; it stays visible until the last one hides.
class Overlay : public juce::Component
{
public:
    void show();
    void hide();
    // Makes the visibility follow the count again.
    void refresh();

    int showCount = 0;
};
} // namespace quor
