#pragma once

#include "ui/controls/FocusDelegatingSlider.h"

// A matrix or level knob: a plain click (no drag, not the right button) toggles
// the value between 0 and 1; dragging works as on any slider.
class MatrixSlider : public quor::FocusDelegatingSlider
{
public:
    void mouseUp (const juce::MouseEvent& e) override;
};
