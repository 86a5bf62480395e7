#pragma once

#include "libraries/ui/WaveformVisualiser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace quor
{
// Draws a visualiser's channels as one-pixel bars, newest sample at the right,
// one channel over the other, repainted by a timer. Its width sets the number of
// samples the visualiser keeps.
class WaveformVisualiserComponent : public juce::Component, public juce::Timer
{
public:
    enum DrawMode
    {
        upFromMiddle = 0,
        downFromMiddle = 1,
        upFromBottom = 2
    };

    struct ChannelStyle
    {
        juce::Colour colour { 0xffffffff };
        int mode = upFromBottom;
    };

    explicit WaveformVisualiserComponent (WaveformVisualiser& visualiser,
                                          juce::Colour backgroundColour = juce::Colours::black,
                                          int refreshHz = 30);
    ~WaveformVisualiserComponent() override;

    void setChannelStyle (size_t channel, ChannelStyle style);
    // The channel's style; a channel without one gets the default, which is kept.
    ChannelStyle getChannelStyle (size_t channel);
    void setBackgroundColour (juce::Colour colour);

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override { repaint(); }

private:
    void paintChannel (juce::Graphics&, const RingBuffer<float>& buffer, ChannelStyle style) const;

    WaveformVisualiser& visualiser;
    juce::Colour backgroundColour;
    std::map<size_t, ChannelStyle> channelStyles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformVisualiserComponent)
};
} // namespace quor
