/*
 * On a click with no drag and no right button, flips the value between 0 and 1 before normal
 * slider handling.
 */
#include "ui/controls/MatrixSlider.h"

void MatrixSlider::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown() && ! e.mods.isRightButtonDown())
        setValue (getValue() == 0.0 ? 1.0 : 0.0, juce::sendNotificationSync);

    juce::Slider::mouseUp (e);
}
