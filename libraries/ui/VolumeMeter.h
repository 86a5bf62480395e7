#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

namespace quor
{
// A multichannel peak meter: every timer tick reads the linear level of each
// channel, draws one bar per channel over -60 to +6 dB, and keeps a channel red for
// a while after it reached 0 dB. +Inf shows as a full clipping bar, -Inf as
// silence; NaN leaves the channel as it was.
class VolumeMeter : public juce::Component, public juce::Timer
{
public:
    static constexpr float floorDb = -60.0f;
    static constexpr float ceilingDb = 6.0f;

    explicit VolumeMeter (size_t numChannels = 2, bool vertical = true, float holdTicks = 30.0f, int refreshHz = 30);
    ~VolumeMeter() override;

    // The owner's per-channel levels (numChannels of them), written by the level
    // source at any time; nullptr stops updates. Not owned.
    void setLevels (const std::atomic<float>* channelLevels) noexcept { levels = channelLevels; }

    size_t getNumChannels() const noexcept { return numChannels; }
    float getLevelDb (size_t channel) const noexcept { return levelsDb[channel]; }
    // The linear level last taken from the owner's array.
    float getLastLevel (size_t channel) const noexcept { return previousLevels[channel]; }
    bool isClipping (size_t channel) const noexcept { return clipCounters[channel] > 0; }
    bool isVertical() const noexcept { return vertical; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    bool takeLevels();
    bool runClipCounters();

    const std::atomic<float>* levels = nullptr;
    float holdTicks;
    std::vector<float> previousLevels;
    std::vector<float> levelsDb;
    std::vector<int> clipCounters;
    bool vertical;
    size_t numChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeMeter)
};
} // namespace quor
