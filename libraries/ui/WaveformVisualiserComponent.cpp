/*
 * Draws each channel of a WaveformVisualiser as a row of one-pixel-wide vertical bars, one bar per
 * column. The bars are read back from the channel's ring buffer, so the newest sample sits at the
 * right edge. The constructor activates the visualiser and starts a timer whose callback repaints,
 * and the destructor deactivates it. resized makes the visualiser's buffers as long as the
 * component is wide. paint drains the visualiser's queue before it reads any buffer, and channel
 * styles live in a map that gains a default entry the first time a channel is read.
 */
#include "libraries/ui/WaveformVisualiserComponent.h"

#include <cmath>

namespace quor
{
namespace
{
// Samples beyond the view's range draw as the full bar; non-finite ones draw as 0.
float drawable (float sample) noexcept
{
    return std::isfinite (sample) ? juce::jlimit (-1.0f, 1.0f, sample) : 0.0f;
}

// The bar of sample v at column x of a view h pixels high, empty when there is none.
juce::Rectangle<float> barFor (int mode, float v, float x, int height) noexcept
{
    const auto h = static_cast<float> (height);
    const float middle = h * 0.5f;
    switch (mode)
    {
        case WaveformVisualiserComponent::upFromMiddle:
        {
            // The centre is half the height in integer pixels. For a height of 100 and v 0.5, c is
            // 50 and top is 25, so the bar spans 25 to 50. For an odd height such as 101, c is 50
            // while middle is 50.5, so even v 0 draws a half-pixel bar.
            const auto c = static_cast<float> (height / 2);
            const float top = c - c * v;
            // Negative samples put top below the middle and draw nothing, so only the positive
            // half is shown.
            return middle > top ? juce::Rectangle<float> (x, top, 1.0f, middle - top) : juce::Rectangle<float>();
        }
        case WaveformVisualiserComponent::downFromMiddle:
        {
            // The mirror of upFromMiddle: for a height of 100 and v 0.5, end is 75 and the bar
            // spans 50 to 75. v at or below 0 draws nothing.
            const float end = middle * v + middle;
            return end > middle ? juce::Rectangle<float> (x, middle, 1.0f, end - middle) : juce::Rectangle<float>();
        }
        case WaveformVisualiserComponent::upFromBottom:
        {
            // For a height of 100 and v 0.25, top is 75 and the bar spans 75 to 100. v at or below
            // 0 puts top at or past the bottom, so the bar is empty.
            const float top = h - h * v;
            return h > top ? juce::Rectangle<float> (x, top, 1.0f, h - top) : juce::Rectangle<float>();
        }
        default:
            // An unknown mode value draws no bar.
            return {};
    }
}
} // namespace

WaveformVisualiserComponent::WaveformVisualiserComponent (WaveformVisualiser& shown, juce::Colour background, int refreshHz)
    : visualiser (shown), backgroundColour (background)
{
    // The component is marked opaque only when the background is fully opaque, because paint
    // covers every pixel with that colour.
    setOpaque (backgroundColour.isOpaque());
    // This pairs with deactivate in the destructor.
    visualiser.activate();
    startTimerHz (refreshHz);
}

WaveformVisualiserComponent::~WaveformVisualiserComponent()
{
    visualiser.deactivate();
    stopTimer();
}

void WaveformVisualiserComponent::setChannelStyle (size_t channel, ChannelStyle style)
{
    // operator[] inserts the channel's style or overwrites an existing one.
    channelStyles[channel] = style;
    repaint();
}

WaveformVisualiserComponent::ChannelStyle WaveformVisualiserComponent::getChannelStyle (size_t channel)
{
    // try_emplace inserts a default style (white, upFromBottom) only when the channel has none.
    // This write is why the method is not const.
    return channelStyles.try_emplace (channel).first->second;
}

void WaveformVisualiserComponent::setBackgroundColour (juce::Colour colour)
{
    backgroundColour = colour;
    setOpaque (backgroundColour.isOpaque());
    repaint();
}

void WaveformVisualiserComponent::resized()
{
    // A negative width is clamped to 0 before the conversion, since it would otherwise wrap to a
    // huge size_t.
    visualiser.setBufferSize (static_cast<size_t> (std::max (getWidth(), 0)));
}

void WaveformVisualiserComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
    visualiser.drainQueue();

    // Only channels that also have a buffer are drawn.
    const size_t channels = std::min (visualiser.getNumChannels(), visualiser.getNumBuffers());
    for (size_t i = 0; i < channels; ++i)
        paintChannel (g, visualiser.getBuffer (i), getChannelStyle (i));
}

void WaveformVisualiserComponent::paintChannel (juce::Graphics& g, const RingBuffer<float>& buffer, ChannelStyle style) const
{
    // An empty buffer is skipped before its mask is used.
    if (buffer.getSize() == 0)
        return;

    g.setColour (style.colour);
    const int width = getWidth();
    for (int x = 0; x < width; ++x)
    {
        // Column x reads the sample width - x places behind the write index. With a width of 4 and
        // write index 10, x 0 reads slot 6 and x 3 reads slot 9.
        const auto behind = static_cast<size_t> (width - x);
        // The unsigned subtraction may wrap, and the mask brings it back into range. For a size of
        // 8 (mask 7), write index 1 and behind 4, the slot is (1 - 4) & 7 = 5.
        const float v = buffer.getData()[(buffer.getWriteIndex() - behind) & buffer.getMask()];
        const auto bar = barFor (style.mode, drawable (v), static_cast<float> (x), getHeight());
        if (! bar.isEmpty())
            g.fillRect (bar);
    }
}
} // namespace quor
