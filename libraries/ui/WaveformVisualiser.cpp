/*
 * Carries audio to a waveform view through a lock-free queue between a capture thread and the
 * view's thread. pushBlock reduces each channel to one peak per samplesPerPixel samples, and
 * pushSample queues that peak as an entry. drainQueue copies the entries into per-channel ring
 * buffers on the view's thread. prepare and setBufferSize recompute samplesPerPixel and resize
 * every buffer.
 */
#include "libraries/ui/WaveformVisualiser.h"

#include <bit>
#include <limits>

namespace quor
{
WaveformVisualiser::WaveformVisualiser (float timeWindowSeconds, size_t queueCapacity)
    : buffers ([this] { return new RingBuffer<float> (bufferSize); }),
      entries (std::bit_ceil (std::max<size_t> (queueCapacity, 2))),
      queue (static_cast<int> (entries.size())),
      timeWindow (timeWindowSeconds)
{
    // The lowest float is the starting peak, so any sample, even a negative one, replaces it.
    for (auto& decimator : decimators)
        decimator = { std::numeric_limits<float>::lowest(), 0 };
}

void WaveformVisualiser::prepare (float newSampleRate, size_t channels)
{
    sampleRate = newSampleRate;
    numChannels = channels;
    buffers.resize (channels);
    updateSamplesPerPixel();
    resizeBuffers();
}

void WaveformVisualiser::setBufferSize (size_t size)
{
    bufferSize = size;
    updateSamplesPerPixel();
    resizeBuffers();
}

void WaveformVisualiser::updateSamplesPerPixel() noexcept
{
    const double span = static_cast<double> (sampleRate * timeWindow);
    const double perPixel = span / static_cast<double> (std::max<size_t> (bufferSize, 1));
    // For example, 44100 Hz over a 2 s window with a 400-sample buffer gives 88200 / 400 = 220.5,
    // stored as 220. Less than one sample per pixel, or a non-finite span, stores 1.
    samplesPerPixel.store (perPixel >= 1.0 && perPixel < 1.0e15 ? static_cast<size_t> (perPixel) : 1,
                           std::memory_order_relaxed);
}

void WaveformVisualiser::resizeBuffers()
{
    buffers.forEach ([this] (RingBuffer<float>& buffer) { buffer.resize (bufferSize); });
}

size_t WaveformVisualiser::drainQueue()
{
    // Takes only the entries ready now; entries pushed during the drain wait for the next call.
    const auto scope = queue.read (queue.getNumReady());
    scope.forEach ([this] (int index)
                   {
                       const Entry& entry = entries[static_cast<size_t> (index)];
                       if (entry.channel < buffers.size())
                           buffers[entry.channel].write (entry.sample);
                   });
    return static_cast<size_t> (scope.blockSize1 + scope.blockSize2);
}

bool WaveformVisualiser::pushSample (size_t channel, float sample) noexcept
{
    if (! isActive())
        return false;

    const auto scope = queue.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        // Each refused entry is counted, and getDroppedCount reports the total.
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }
    scope.forEach ([this, channel, sample] (int index) { entries[static_cast<size_t> (index)] = { channel, sample }; });
    return true;
}

void WaveformVisualiser::pushBlock (const juce::AudioBuffer<float>& block) noexcept
{
    if (! isActive())
        return;

    const size_t perPixel = getSamplesPerPixel();
    // Channels beyond maxDecimatedChannels are not captured.
    const auto channels = std::min (static_cast<size_t> (block.getNumChannels()), maxDecimatedChannels);
    for (int s = 0; s < block.getNumSamples(); ++s)
        for (size_t c = 0; c < channels; ++c)
        {
            Decimator& decimator = decimators[c];
            decimator.peak = std::max (decimator.peak, block.getSample (static_cast<int> (c), s));
            // For example, with 220 samples per pixel, every 220th sample of a channel pushes the
            // largest of those 220 and restarts the decimator.
            if (++decimator.count < perPixel)
                continue;
            pushSample (c, decimator.peak);
            decimator = { std::numeric_limits<float>::lowest(), 0 };
        }
}
} // namespace quor
