/*
 * Starts from LookAndFeel_V2's layout, then insets the track by 5.6/55 of the slider width on each
 * side and extends it 3/55 lower; a 55-pixel slider loses 6 pixels per side and gains 3.
 */
#include "ui/looks/AdsrLookAndFeel.h"

juce::Slider::SliderLayout AdsrLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    auto layout = juce::LookAndFeel_V2::getSliderLayout (slider);
    const auto w = (double) slider.getWidth();
    const auto sideInset = juce::roundToInt (w / 55.0 * 5.6);
    const auto extension = juce::roundToInt (w / 55.0 * 3.0);

    auto& bounds = layout.sliderBounds;
    bounds.setX (bounds.getX() + sideInset);
    bounds.setWidth (juce::jmax (bounds.getWidth() - 2 * sideInset, 0));
    bounds.setHeight (juce::jmax (bounds.getHeight(), 0) + extension);
    return layout;
}
