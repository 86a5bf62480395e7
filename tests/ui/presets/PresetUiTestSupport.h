/*
 * Helpers for preset-browser UI tests. They find a CategoryBrowser's category buttons and its
 * grid's preset buttons by component type, read their texts and colours, and build a left-button
 * mouse-down event at a point on a component. gridButtons goes through gridViewport, so the grid
 * must be the first Viewport under the browser and must have a viewed component.
 */
#pragma once

#include "tests/processor/presets/PresetTestSupport.h"
#include "ui/presets/CategoryBrowser.h"
#include "processor/presets/PresetCategories.h"
#include "ui/presets/PresetPanel.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/looks/InterfaceFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace PresetUi
{
using UiTest::findAll;
using UiTest::findButton;
using UiTest::pumpUntil;

// All text in the embedded Lato, so pictures are the same on every machine.
inline void useEmbeddedFont() { UiTest::useLatoEverywhere(); }

// The browser's direct children: its category buttons, in order.
inline std::vector<juce::TextButton*> categoryButtons (quor::CategoryBrowser& browser)
{
    return UiTest::childrenOfType<juce::TextButton> (browser);
}

inline juce::Viewport& gridViewport (quor::CategoryBrowser& browser)
{
    // The browser must hold at least one Viewport, since front() of an empty result is undefined.
    return *findAll<juce::Viewport> (browser).front();
}

// The preset buttons of the grid, in order.
inline std::vector<juce::TextButton*> gridButtons (quor::CategoryBrowser& browser)
{
    return findAll<juce::TextButton> (*gridViewport (browser).getViewedComponent());
}

inline juce::StringArray texts (const std::vector<juce::TextButton*>& buttons)
{
    juce::StringArray result;
    for (auto* button : buttons)
        result.add (button->getButtonText());
    return result;
}

inline juce::Colour buttonColour (const juce::TextButton& button)
{
    return button.findColour (juce::TextButton::buttonColourId);
}

inline juce::MouseEvent mouseDownAt (juce::Component& component, juce::Point<int> position)
{
    const auto point = position.toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The press position and time equal the event's, with one click and no drag, so the event
    // reads as a single left press at a point in the given component, which is both the event and
    // originating component.
    return { juce::Desktop::getInstance().getMainMouseSource(), point, juce::ModifierKeys::leftButtonModifier,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, point, now, 1, false };
}
} // namespace PresetUi
