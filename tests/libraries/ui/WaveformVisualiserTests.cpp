/*
 * Tests the waveform capture pipeline. WaveformVisualiser takes samples or decimated blocks from
 * the audio side into a bounded queue. drainQueue moves them into one power-of-two ring per
 * channel, sized from the view width. WaveformVisualiserComponent draws each ring as one bar per
 * pixel, with the newest at the right. Capture runs only while a view is open: once the last view
 * closes, pushes are refused until another view opens.
 */
#include "tests/libraries/ui/UiTestSupport.h"
#include "libraries/ui/WaveformVisualiserComponent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <thread>

using quor::WaveformVisualiser;
using quor::WaveformVisualiserComponent;

namespace
{
// One letter per row of column 0: 'W' the bar's colour, '.' background, '~' partly covered.
std::string columnOf (const juce::Image& image, juce::Colour bar, juce::Colour background, int x = 0)
{
    std::string rows;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);
        // Colours must match exactly, so any antialiased blend of bar and background shows as '~'.
        rows += pixel == bar ? 'W' : pixel == background ? '.' : '~';
    }
    return rows;
}

// Reads the newest count samples of a ring, oldest first. The write index is one past the newest
// slot, and masking by size minus one wraps it. With write index 2 in a ring of 8, count 3 reads
// slots 7, 0 and 1.
std::vector<float> newestSamples (const quor::RingBuffer<float>& buffer, size_t count)
{
    std::vector<float> samples;
    for (size_t back = count; back > 0; --back)
        samples.push_back (buffer.getData()[(buffer.getWriteIndex() - back) & buffer.getMask()]);
    return samples;
}
} // namespace

TEST (WaveformVisualiser, TheViewWidthSetsTheSamplesKeptAndSamplesPerPixel)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 2);
    WaveformVisualiserComponent view (visualiser);
    // The view's width becomes the buffer size: 300 samples, kept in rings rounded up to 512, at
    // 48000 × 1.0 / 300 = 160 samples per pixel.
    view.setSize (300, 40);
    EXPECT_EQ (visualiser.getBufferSize(), 300u);
    EXPECT_EQ (visualiser.getBuffer (0).getSize(), 512u);
    EXPECT_EQ (visualiser.getBuffer (1).getSize(), 512u);
    EXPECT_EQ (visualiser.getSamplesPerPixel(), 160u);

    struct Case
    {
        float rate, window;
        size_t width, perPixel;
    };
    // Samples per pixel is rate × window / width, truncated and at least 1. So 96000 / 7 = 13714.3
    // gives 13714, and 1 / 300 gives 1. A width of 0 gives the whole window, 22050, and rings of
    // size 0.
    for (const auto c : { Case { 44100.0f, 0.5f, 0, 22050 }, Case { 44100.0f, 1.0f, 441, 100 },
                          Case { 100.0f, 0.01f, 300, 1 }, Case { 48000.0f, 2.0f, 7, 13714 } })
    {
        WaveformVisualiser v (c.window);
        v.prepare (c.rate, 1);
        v.setBufferSize (c.width);
        EXPECT_EQ (v.getSamplesPerPixel(), c.perPixel) << c.rate << " " << c.window << " " << c.width;
        EXPECT_EQ (v.getBuffer (0).getSize(), c.width == 0 ? 0u : std::bit_ceil (c.width));
    }
}

TEST (WaveformVisualiser, ResizingClearsEveryBuffer)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 2);
    visualiser.setBufferSize (4);
    for (float s : { 0.1f, 0.2f, 0.3f })
    {
        visualiser.pushSample (0, s);
        visualiser.pushSample (1, s);
    }
    // Three samples on each of two channels make six queue entries.
    EXPECT_EQ (visualiser.drainQueue(), 6u);
    EXPECT_EQ (newestSamples (visualiser.getBuffer (1), 3), (std::vector<float> { 0.1f, 0.2f, 0.3f }));

    // Resizing to 6 gives rings of 8 and zeroes them, so the earlier 0.1, 0.2 and 0.3 are gone.
    visualiser.setBufferSize (6);
    for (size_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ (visualiser.getBuffer (c).getSize(), 8u);
        EXPECT_EQ (newestSamples (visualiser.getBuffer (c), 8), std::vector<float> (8, 0.0f));
    }
}

TEST (WaveformQueue, HoldsOneEntryLessThanItsPowerOfTwoCapacityAndDropsTheRest)
{
    // The requested queue size of 1000 is rounded up to a capacity of 1024. One slot stays empty,
    // so 1023 entries fit and 1100 − 1023 = 77 are dropped. The accepted values are 0 to 1022,
    // which makes 1021 and 1022 the newest.
    WaveformVisualiser visualiser (1.0f, 1000);
    visualiser.prepare (48000.0f, 1);
    visualiser.setBufferSize (2048);
    EXPECT_EQ (visualiser.getQueueCapacity(), 1024u);

    int accepted = 0;
    for (int i = 0; i < 1100; ++i)
        accepted += visualiser.pushSample (0, static_cast<float> (i)) ? 1 : 0;
    EXPECT_EQ (accepted, 1023);
    EXPECT_EQ (visualiser.getDroppedCount(), 77u);
    EXPECT_EQ (visualiser.drainQueue(), 1023u);
    EXPECT_EQ (newestSamples (visualiser.getBuffer (0), 2), (std::vector<float> { 1021.0f, 1022.0f }));
    EXPECT_EQ (visualiser.drainQueue(), 0u);
    EXPECT_TRUE (visualiser.pushSample (0, 5.0f)); // room again
}

TEST (WaveformQueue, EntriesForMissingChannelsAreDroppedAndAClosedViewStopsCapture)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 2);
    visualiser.setBufferSize (4);
    visualiser.pushSample (0, 0.5f);
    // Channel 5 does not exist: its entry is still taken from the queue and counted in the 3, but
    // it is written to no ring.
    visualiser.pushSample (5, 0.7f);
    visualiser.pushSample (1, 0.25f);
    EXPECT_EQ (visualiser.drainQueue(), 3u);
    EXPECT_EQ (newestSamples (visualiser.getBuffer (0), 1), std::vector<float> { 0.5f });
    EXPECT_EQ (newestSamples (visualiser.getBuffer (1), 1), std::vector<float> { 0.25f });

    {
        // The view is destroyed at the end of this scope, which deactivates capture. Single pushes
        // then return false, and blocks add nothing to the queue.
        WaveformVisualiserComponent view (visualiser);
    }
    EXPECT_FALSE (visualiser.isActive());
    EXPECT_FALSE (visualiser.pushSample (0, 1.0f));
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    visualiser.pushBlock (block);
    EXPECT_EQ (visualiser.drainQueue(), 0u);
}

// 400 Hz over 1 s across 100 pixels: 4 samples per entry, the largest of them,
// with the groups running on across blocks.
TEST (WaveformQueue, BlocksAreDecimatedToTheLargestSampleOfEachPixel)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (400.0f, 2);
    visualiser.setBufferSize (100);
    ASSERT_EQ (visualiser.getSamplesPerPixel(), 4u);

    const float left[] = { 0.1f, 0.5f, 0.2f, 0.3f, -0.9f, -0.1f };
    const float right[] = { -0.4f, -0.3f, -0.2f, -0.5f, 0.0f, 0.0f };
    const float* channels[] = { left, right };
    visualiser.pushBlock (juce::AudioBuffer<float> (const_cast<float**> (channels), 2, 6));
    const float left2[] = { 0.6f, -1.0f };
    const float right2[] = { 0.0f, 0.2f };
    const float* channels2[] = { left2, right2 };
    visualiser.pushBlock (juce::AudioBuffer<float> (const_cast<float**> (channels2), 2, 2));

    // Each channel gives one entry per group of 4 samples, the group running on into the next
    // block. The largest value is taken by sign, not magnitude. The left channel's second group,
    // −0.9, −0.1, 0.6, −1.0, yields 0.6. The right channel's groups yield −0.2 and 0.2. Two
    // channels × two groups make 4 entries.
    EXPECT_EQ (visualiser.drainQueue(), 4u);
    EXPECT_EQ (newestSamples (visualiser.getBuffer (0), 2), (std::vector<float> { 0.5f, 0.6f }));
    EXPECT_EQ (newestSamples (visualiser.getBuffer (1), 2), (std::vector<float> { -0.2f, 0.2f }));
}

// The capture thread pushes two interleaved counting sequences as fast as it can
// (retrying while the queue is full) while this thread drains: every sample must
// arrive, in order, in its own channel.
TEST (WaveformQueue, EverySampleArrivesInOrderWhileAnotherThreadPushes)
{
    constexpr size_t perChannel = 6'000'000;
    // Counts below 2^22 and their negated halves, −v − 0.5, both fit float's 24-bit significand,
    // so equality checks are exact.
    constexpr size_t period = size_t { 1 } << 22; // exact in float, halves too
    const auto valueOf = [] (size_t channel, size_t i)
    {
        const auto v = static_cast<float> (i % period);
        return channel == 0 ? v : -v - 0.5f;
    };

    WaveformVisualiser visualiser (1.0f, 1024);
    visualiser.prepare (48000.0f, 2);
    visualiser.setBufferSize (1024); // one drain (at most 1023 entries) never laps a ring

    std::thread capture ([&]
                         {
                             for (size_t i = 0; i < perChannel; ++i)
                                 for (size_t c = 0; c < 2; ++c)
                                     while (! visualiser.pushSample (c, valueOf (c, i)))
                                         std::this_thread::yield();
                         });

    size_t entries = 0, mismatches = 0;
    size_t received[2] = { 0, 0 };
    while (entries < 2 * perChannel)
    {
        const size_t taken = visualiser.drainQueue();
        if (taken == 0)
        {
            std::this_thread::yield();
            continue;
        }
        entries += taken;
        for (size_t c = 0; c < 2; ++c)
        {
            // The producer pushes channel 0 before channel 1 and retries each push, so queue
            // entries alternate strictly. After n entries, channel 0 has (n + 1) / 2 and channel 1
            // has n / 2: 5 entries give 3 and 2.
            const size_t nowReceived = (entries + (c == 0 ? 1 : 0)) / 2; // channels alternate, 0 first
            // Only the samples added since the last check are read. They sit just behind the write
            // index, because one drain of at most 1023 entries cannot wrap a ring of 1024.
            const auto fresh = newestSamples (visualiser.getBuffer (c), nowReceived - received[c]);
            for (size_t k = 0; k < fresh.size(); ++k)
                mismatches += fresh[k] == valueOf (c, received[c] + k) ? 0u : 1u;
            received[c] = nowReceived;
        }
    }
    capture.join();

    EXPECT_EQ (mismatches, 0u);
    EXPECT_EQ (received[0], perChannel);
    EXPECT_EQ (received[1], perChannel);
    EXPECT_EQ (visualiser.drainQueue(), 0u);
}

class WaveformViewTest : public ::testing::Test
{
protected:
    // Resizes the view, pushes one entry per sample without draining, and snapshots the view. The
    // pushed samples reach the image through the view alone.
    juce::Image render (int width, int height, std::initializer_list<float> samples)
    {
        view.setSize (width, height);
        for (float s : samples)
            visualiser.pushSample (0, s);
        return uitest::snapshot (view);
    }

    WaveformVisualiser visualiser { 1.0f };
    WaveformVisualiserComponent view { visualiser, juce::Colours::black, 1 };
    WaveformViewTest() { visualiser.prepare (48000.0f, 1); }
};

TEST_F (WaveformViewTest, AChannelWithoutAStyleDrawsWhiteBarsFromTheBottomNewestAtTheRight)
{
    // With 5 pixels, each pushed sample is one column, and its bar is value × height tall from the
    // bottom. So 0.5 fills 5 of 10 rows, and 0.2 fills 2. Zero and negative values draw nothing.
    const auto image = render (5, 10, { 1.0f, 0.5f, 0.0f, -0.5f, 0.2f });
    const auto white = juce::Colours::white, black = juce::Colours::black;
    EXPECT_EQ (columnOf (image, white, black, 0), "WWWWWWWWWW");
    EXPECT_EQ (columnOf (image, white, black, 1), ".....WWWWW");
    EXPECT_EQ (columnOf (image, white, black, 2), "..........");
    EXPECT_EQ (columnOf (image, white, black, 3), "..........");
    EXPECT_EQ (columnOf (image, white, black, 4), "........WW");
    EXPECT_EQ (view.getChannelStyle (0).colour, white);
    EXPECT_EQ (view.getChannelStyle (0).mode, WaveformVisualiserComponent::upFromBottom);
}

TEST_F (WaveformViewTest, EachModeDrawsItsBar)
{
    struct Case
    {
        int mode;
        float sample;
        int height;
        const char* column;
    };
    // Mode 2 grows from the bottom. Mode 0 grows up from the middle by value × half the height:
    // 0.5 at height 10 covers rows 2.5 to 5, so row 2 is partly covered. Mode 1 grows down from
    // the middle. Negative values draw nothing in any mode.
    const Case cases[] = {
        { 2, 1.0f, 10, "WWWWWWWWWW" }, { 2, 0.5f, 10, ".....WWWWW" }, { 2, -1.0f, 10, ".........." },
        { 0, 1.0f, 10, "WWWWW....." }, { 0, 0.5f, 10, "..~WW....." }, { 0, 0.0f, 10, ".........." },
        { 0, 0.0f, 11, ".....~....." }, // the integer half leaves a half-pixel sliver
        { 1, 1.0f, 10, ".....WWWWW" }, { 1, 0.4f, 10, ".....WW..." }, { 1, -0.4f, 10, ".........." },
    };
    for (const auto c : cases)
    {
        view.setChannelStyle (0, { juce::Colours::yellow, c.mode });
        const auto image = render (1, c.height, { c.sample });
        EXPECT_EQ (columnOf (image, juce::Colours::yellow, juce::Colours::black), c.column)
            << "mode " << c.mode << ", sample " << c.sample << ", height " << c.height;
    }
}

TEST_F (WaveformViewTest, NonFiniteSamplesDrawNothingAndHugeOnesTheFullBar)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // NaN and both infinities are skipped rather than clamped, while 1.0e30 is clamped to a full
    // bar.
    const auto image = render (4, 6, { std::nanf (""), inf, -inf, 1.0e30f });
    const auto white = juce::Colours::white, black = juce::Colours::black;
    EXPECT_EQ (columnOf (image, white, black, 0), "......");
    EXPECT_EQ (columnOf (image, white, black, 1), "......");
    EXPECT_EQ (columnOf (image, white, black, 2), "......");
    EXPECT_EQ (columnOf (image, white, black, 3), "WWWWWW");
}

TEST (WaveformView, ChannelsAreDrawnOverOneAnotherInIndexOrder)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 2);
    WaveformVisualiserComponent view (visualiser, juce::Colours::darkgrey);
    view.setChannelStyle (0, { juce::Colours::red, WaveformVisualiserComponent::upFromBottom });
    view.setChannelStyle (1, { juce::Colours::blue, WaveformVisualiserComponent::upFromMiddle });
    view.setSize (1, 8);
    visualiser.pushSample (0, 1.0f);
    visualiser.pushSample (1, 1.0f);

    const auto image = uitest::snapshot (view);
    // Channel 0 fills the whole column red, and channel 1, drawn after it, covers the top half
    // blue.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (0, 3), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (0, 4), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (0, 7), juce::Colours::red);
}

// The same editor opened again: its new view shows what comes after the first closed.
TEST (WaveformView, ANewViewCapturesAndShowsSamplesOnceAnEarlierViewHasClosed)
{
    WaveformVisualiser visualiser (1.0f);
    visualiser.prepare (48000.0f, 1);
    {
        WaveformVisualiserComponent first (visualiser);
        first.setSize (3, 4);
    }
    // With no view open, capture is off and the push is refused, so this sample never appears.
    ASSERT_FALSE (visualiser.pushSample (0, 1.0f));

    WaveformVisualiserComponent second (visualiser);
    second.setSize (3, 4);
    EXPECT_TRUE (visualiser.isActive());
    EXPECT_TRUE (visualiser.pushSample (0, 1.0f));
    EXPECT_TRUE (visualiser.pushSample (0, 0.5f));

    const auto image = uitest::snapshot (second);
    const auto white = juce::Colours::white, black = juce::Colours::black;
    // Width 3 with two samples: the empty column 0 is the oldest, 1.0 fills column 1, and the
    // newest, 0.5, fills the lower half of column 2.
    EXPECT_EQ (columnOf (image, white, black, 0), "....");
    EXPECT_EQ (columnOf (image, white, black, 1), "WWWW");
    EXPECT_EQ (columnOf (image, white, black, 2), "..WW");
}
