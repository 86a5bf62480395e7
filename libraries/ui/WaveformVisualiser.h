#pragma once

#include "libraries/dsp/ProcessorArray.h"
#include "libraries/dsp/RingBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <vector>

namespace quor
{
// Collects samples per channel for a waveform view. One capture thread (typically
// the audio thread) pushes {channel, sample} entries into a lock-free queue; the
// view's thread drains them into one ring buffer per channel, as wide as the view.
// Only the view's thread touches the ring buffers, so what it draws is never torn;
// capture never waits or allocates, and drops entries while the queue is full.
class WaveformVisualiser
{
public:
    static constexpr size_t defaultQueueCapacity = 8192;
    static constexpr size_t maxDecimatedChannels = 16;

    // queueCapacity is rounded up to a power of two; the queue holds one entry fewer.
    explicit WaveformVisualiser (float timeWindowSeconds, size_t queueCapacity = defaultQueueCapacity);

    // View side: sets the rate and channel count, and clears every channel buffer.
    void prepare (float sampleRate, size_t numChannels);
    // View side: samples kept per channel (the view's width); clears every buffer.
    void setBufferSize (size_t size);
    // View side: moves every pending entry into its channel's buffer, oldest first;
    // entries for channels that do not exist are dropped. Returns the entries taken.
    size_t drainQueue();

    // Capture side. False when the entry was dropped (queue full or view gone).
    bool pushSample (size_t channel, float sample) noexcept;
    // Capture side: one entry per samplesPerPixel samples and channel (the largest
    // of them), so that the view's width spans the time window.
    void pushBlock (const juce::AudioBuffer<float>& block) noexcept;

    // Capture stops when a view closes and runs again when a new view opens:
    // the view's destructor and constructor call these.
    void activate() noexcept { active.store (true, std::memory_order_release); }
    void deactivate() noexcept { active.store (false, std::memory_order_release); }
    bool isActive() const noexcept { return active.load (std::memory_order_acquire); }

    const RingBuffer<float>& getBuffer (size_t channel) const { return buffers[channel]; }
    size_t getNumBuffers() const noexcept { return buffers.size(); }
    size_t getNumChannels() const noexcept { return numChannels; }
    size_t getBufferSize() const noexcept { return bufferSize; }
    size_t getSamplesPerPixel() const noexcept { return samplesPerPixel.load (std::memory_order_relaxed); }
    size_t getQueueCapacity() const noexcept { return entries.size(); }
    size_t getDroppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    struct Entry
    {
        size_t channel;
        float sample;
    };

    struct Decimator
    {
        float peak;
        size_t count;
    };

    void updateSamplesPerPixel() noexcept;
    void resizeBuffers();

    size_t bufferSize = 0;
    std::atomic<bool> active { true };
    ProcessorArray<RingBuffer<float>> buffers;
    std::vector<Entry> entries;
    juce::AbstractFifo queue;
    float timeWindow;
    float sampleRate = 44100.0f;
    size_t numChannels = 0;
    std::atomic<size_t> samplesPerPixel { 1 };
    std::atomic<size_t> dropped { 0 };
    std::array<Decimator, maxDecimatedChannels> decimators {}; // capture side only

    JUCE_DECLARE_NON_COPYABLE (WaveformVisualiser)
};
} // namespace quor
