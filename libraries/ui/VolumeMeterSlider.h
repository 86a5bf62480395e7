#pragma once

#include "libraries/ui/VolumeMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace quor
{
// Per-channel linear levels shared between a level source and a meter; either side
// keeps them alive. set never waits or allocates.
class MeterLevels : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<MeterLevels>;

    explicit MeterLevels (size_t numChannels);

    void set (size_t channel, float linearLevel) noexcept;
    size_t size() const noexcept { return numChannels; }
    const std::atomic<float>* data() const noexcept { return levels.get(); }

private:
    size_t numChannels;
    std::unique_ptr<std::atomic<float>[]> levels;
};

// A slider with a level meter laid over its middle third; the meter lets mouse
// events through to the slider, and a linear slider marks its position across the
// meter in its thumb colour. The levels come from getLevels().
class VolumeMeterSlider : public juce::Slider
{
public:
    explicit VolumeMeterSlider (size_t numChannels = 2, SliderStyle style = LinearHorizontal);
    ~VolumeMeterSlider() override;

    MeterLevels::Ptr getLevels() const noexcept { return levels; }
    VolumeMeter& getMeter() noexcept { return meter; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    juce::LookAndFeel_V4 lookAndFeel;
    MeterLevels::Ptr levels; // destroyed after the meter that reads it
    VolumeMeter meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeMeterSlider)
};
} // namespace quor
