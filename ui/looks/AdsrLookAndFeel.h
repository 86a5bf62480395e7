#pragma once

#include "ui/looks/CustomLAF.h"

// The envelope sliders: the track narrowed at the sides and lengthened below.
class AdsrLookAndFeel : public CustomLAF
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};
