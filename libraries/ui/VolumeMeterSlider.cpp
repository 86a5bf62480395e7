/*
 * Combines a slider with a meter child that reads levels from a shared, reference-counted array.
 * The slider creates one MeterLevels and hands its raw array to the meter. A level source keeps
 * the array alive through getLevels and writes channels with set, which ignores channels past the
 * end.
 */
#include "libraries/ui/VolumeMeterSlider.h"

namespace quor
{
MeterLevels::MeterLevels (size_t channels)
    : numChannels (channels), levels (std::make_unique<std::atomic<float>[]> (channels))
{
    // Each channel starts at silence before any source writes to it.
    for (size_t i = 0; i < numChannels; ++i)
        levels[i].store (0.0f, std::memory_order_relaxed);
}

void MeterLevels::set (size_t channel, float linearLevel) noexcept
{
    if (channel < numChannels)
        levels[channel].store (linearLevel, std::memory_order_relaxed);
}

namespace
{
bool isVerticalStyle (juce::Slider::SliderStyle style) noexcept
{
    using S = juce::Slider;
    return style == S::LinearVertical || style == S::LinearBarVertical || style == S::TwoValueVertical
           || style == S::ThreeValueVertical;
}
} // namespace

VolumeMeterSlider::VolumeMeterSlider (size_t numChannels, SliderStyle style)
    : juce::Slider (style, NoTextBox),
      levels (new MeterLevels (numChannels)),
      meter (numChannels, isVerticalStyle (style))
{
    // The slider draws with its own LookAndFeel_V4. The destructor detaches it before that member
    // is destroyed.
    setLookAndFeel (&lookAndFeel);
    meter.setLevels (levels->data());
    // Mouse events pass through the meter to the slider beneath it.
    meter.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (meter);
}

VolumeMeterSlider::~VolumeMeterSlider()
{
    setLookAndFeel (nullptr);
}

void VolumeMeterSlider::resized()
{
    juce::Slider::resized();
    const int w = getWidth();
    const int h = getHeight();
    // For example, height 120 puts the meter at 20 with a height of 80, leaving a sixth free at
    // the top and bottom.
    meter.setBounds (0, h / 6, std::max (w, 0), std::max (h - 2 * (h / 6), 0));
}

void VolumeMeterSlider::paintOverChildren (juce::Graphics& g)
{
    const auto style = getSliderStyle();
    if (style != LinearHorizontal && style != LinearVertical)
        return;

    // Painted after the meter child, so the 2-pixel value line stays visible on top of the bars.
    const auto position = getPositionOfValue (getValue());
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    g.setColour (findColour (thumbColourId));
    g.fillRect (style == LinearHorizontal ? juce::Rectangle<float> (position - 1.0f, 0.0f, 2.0f, h)
                                          : juce::Rectangle<float> (0.0f, position - 1.0f, w, 2.0f));
}
} // namespace quor
